/*
 * Tests CXmlDocument, a cursor-based reader and writer. FindElement moves over the elements of the
 * current level, FindChild over the direct children of the found element, and EnterElement and
 * LeaveElement step a level down and back up. Parsing refuses malformed, too deeply nested and too
 * long input, and it expands no entity declared in a document type definition. Writing puts each
 * element on its own CR LF line, with no declaration.
 */
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Passes the length without the terminating null, cast to the int that Parse takes.
bool Parse(CXmlDocument& document, const std::wstring& text)
{
    return document.Parse(text.c_str(), static_cast<int>(text.size()));
}

TEST(XmlDocument, WalksElementsChildrenAndLevels)
{
    CXmlDocument document;
    // A declaration, a comment, an entity and a CDATA section are mixed in. The expected text of
    // the second item shows &amp; decoded and the CDATA content left out of the child text.
    ASSERT_TRUE(Parse(document, L"<?xml version=\"1.0\"?>\r\n<!-- c --><root a=\"1\">"
                                L"<item name=\"x\">first</item><other/>"
                                L"<group><item>inner</item></group>"
                                L"<item name=\"y\"> second &amp; <![CDATA[<raw>]]></item></root>"));

    ASSERT_TRUE(document.FindElement(L"root"));
    EXPECT_EQ(CString(L"1"), document.GetAttribute(L"a"));
    EXPECT_FALSE(document.FindElement(L"root")); // one root only

    // Children below the found element, skipping other names and not
    // descending into groups.
    ASSERT_TRUE(document.FindChild(L"item"));
    EXPECT_EQ(CString(L"first"), document.GetChildText());
    EXPECT_EQ(CString(L"x"), document.GetChildAttribute(L"name"));
    ASSERT_TRUE(document.FindChild(L"item"));
    EXPECT_EQ(CString(L" second & "), document.GetChildText());
    // A missing attribute gives an empty string rather than a failure.
    EXPECT_EQ(CString(), document.GetChildAttribute(L"missing"));
    EXPECT_FALSE(document.FindChild(L"item"));

    // Into the root: the level's elements, in order, and back out again.
    document.ResetChildPosition();
    // EnterElement steps into the found root. Each LeaveElement then returns to the element that
    // was entered, which is why the tag names below show the current level.
    ASSERT_TRUE(document.EnterElement());
    ASSERT_TRUE(document.FindElement(L"group"));
    ASSERT_TRUE(document.EnterElement());
    // Without a name, FindElement takes the next element whatever its tag.
    ASSERT_TRUE(document.FindElement());
    EXPECT_EQ(CString(L"item"), document.GetTagName());
    EXPECT_EQ(CString(L"inner"), document.GetText());
    ASSERT_TRUE(document.LeaveElement());
    EXPECT_EQ(CString(L"group"), document.GetTagName());
    // After leaving group, the search goes on from group's place in root's level, so it finds the
    // later item named y, not the first one.
    ASSERT_TRUE(document.FindElement(L"item"));
    EXPECT_EQ(CString(L"y"), document.GetAttribute(L"name"));
    ASSERT_TRUE(document.LeaveElement());
    EXPECT_EQ(CString(L"root"), document.GetTagName());
    // At the top level there is no enclosing element to return to.
    EXPECT_FALSE(document.LeaveElement());
}

TEST(XmlDocument, NamesMatchExactlyUnlessAskedToIgnoreCase)
{
    const std::wstring text = L"<ASX Version=\"3\"><Entry><REF HREF=\"a\"/></Entry></ASX>";
    CXmlDocument exact;
    ASSERT_TRUE(Parse(exact, text));
    EXPECT_FALSE(exact.FindElement(L"asx"));
    EXPECT_TRUE(exact.FindElement(L"ASX"));

    // IgnoreCase applies to element and attribute names alike, as the lower-case lookups against
    // the upper-case document show.
    CXmlDocument anyCase(CXmlDocument::NameMatch::IgnoreCase);
    ASSERT_TRUE(Parse(anyCase, text));
    ASSERT_TRUE(anyCase.FindElement(L"asx"));
    EXPECT_EQ(CString(L"3"), anyCase.GetAttribute(L"version"));
    ASSERT_TRUE(anyCase.EnterElement());
    ASSERT_TRUE(anyCase.FindElement(L"entry"));
    ASSERT_TRUE(anyCase.FindChild(L"ref"));
    EXPECT_EQ(CString(L"a"), anyCase.GetChildAttribute(L"href"));
}

TEST(XmlDocument, WritesOneElementPerLineWithCrLfAndNoDeclaration)
{
    CXmlDocument document;
    ASSERT_TRUE(document.AddElement(L"lumetra"));
    // The value holds a non-ASCII character and quotes. The expected text shows the quotes written
    // as &quot; and the character written unchanged.
    ASSERT_TRUE(document.SetAttribute(L"build", L"1.2\x03B1 \"q\""));
    ASSERT_TRUE(document.AddChild(L"playlist"));
    // Entering playlist right after adding it makes it the level that the following AddChild calls
    // add to, which gives the nesting in the expected text.
    ASSERT_TRUE(document.EnterElement());
    ASSERT_TRUE(document.AddChild(L"media", L"a & <b>.mp3"));
    ASSERT_TRUE(document.AddChild(L"media", L"C:\\x.mp3"));
    const CString text = document.GetDocumentText();
    EXPECT_EQ(CString(L"<lumetra build=\"1.2\x03B1 &quot;q&quot;\">\r\n"
                      L"<playlist>\r\n"
                      L"<media>a &amp; &lt;b&gt;.mp3</media>\r\n"
                      L"<media>C:\\x.mp3</media>\r\n"
                      L"</playlist>\r\n"
                      L"</lumetra>\r\n"),
              text);

    // Reading the written text back checks that the escaping of & < > round-trips.
    CXmlDocument reread;
    ASSERT_TRUE(reread.Parse(text, text.GetLength()));
    ASSERT_TRUE(reread.FindElement(L"lumetra"));
    ASSERT_TRUE(reread.FindChild(L"playlist"));
    ASSERT_TRUE(reread.EnterElement());
    ASSERT_TRUE(reread.FindChild(L"media"));
    EXPECT_EQ(CString(L"a & <b>.mp3"), reread.GetChildText());
}

TEST(XmlDocument, RefusesBrokenDeepAndOversizedDocuments)
{
    // nested is kMaxDepth + 1 levels deep, one more than allowed, while allowed is exactly
    // kMaxDepth deep. With a limit of 3, nested would be four <a> elements and allowed three.
    std::wstring nested;
    for (int i = 0; i <= CXmlDocument::kMaxDepth; ++i)
        nested += L"<a>";
    for (int i = 0; i <= CXmlDocument::kMaxDepth; ++i)
        nested += L"</a>";
    std::wstring allowed;
    for (int i = 0; i < CXmlDocument::kMaxDepth; ++i)
        allowed = L"<a>" + allowed + L"</a>";

    CXmlDocument document;
    // Empty text, text without markup, mismatched tags, a lone declaration and over-deep nesting
    // all fail. After each failed parse no element can be found.
    for (const std::wstring& broken : {std::wstring(), std::wstring(L"no xml"), std::wstring(L"<a><b></a>"),
                                       std::wstring(L"<?xml version=\"1.0\"?>"), nested})
    {
        EXPECT_FALSE(Parse(document, broken)) << std::string(broken.begin(), broken.end()).substr(0, 40);
        EXPECT_FALSE(document.FindElement());
    }
    EXPECT_TRUE(Parse(document, allowed));

    // The length is refused before a single character is read.
    const wchar_t tiny[] = L"<a/>";
    EXPECT_FALSE(document.Parse(tiny, CXmlDocument::kMaxTextLength + 1));
    // A null buffer with zero length fails as well.
    EXPECT_FALSE(document.Parse(nullptr, 0));
}

TEST(XmlDocument, ExpandsNoEntityOfADocumentTypeDefinition)
{
    // Exponential expansion and an external file, both declared in a DTD.
    std::wstring text = L"<!DOCTYPE lol [<!ENTITY a \"aaaaaaaaaa\">"
                        L"<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                        L"<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                        L"<!ENTITY file SYSTEM \"file:///C:/windows/win.ini\">]>"
                        L"<lol><m>&c;</m><m>&file;</m><m>&lt;&#65;&#x42;</m></lol>";
    CXmlDocument document;
    ASSERT_TRUE(Parse(document, text));
    ASSERT_TRUE(document.FindElement(L"lol"));
    ASSERT_TRUE(document.FindChild(L"m"));
    // References to entities declared in the DTD stay as literal text. The predefined &lt; and the
    // decimal and hex character references are decoded, as the third m shows.
    EXPECT_EQ(CString(L"&c;"), document.GetChildText());
    ASSERT_TRUE(document.FindChild(L"m"));
    EXPECT_EQ(CString(L"&file;"), document.GetChildText());
    ASSERT_TRUE(document.FindChild(L"m"));
    EXPECT_EQ(CString(L"<AB"), document.GetChildText());
}

} // namespace
