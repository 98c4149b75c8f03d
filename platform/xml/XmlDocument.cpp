/*
 * Parses wide text into a pugixml document and walks or extends it through one shared cursor of
 * three nodes: the current level, the element found or added on it, and the child found or added
 * below that element. Parse resets both the document and the cursor. FindElement and AddElement
 * move the element and clear the child, while FindChild and AddChild move only the child.
 * EnterElement and LeaveElement shift all three nodes one level down or up. GetDocumentText
 * serializes the whole tree with CR LF line ends.
 */
#include "platform/xml/XmlDocument.h"

#include <pugixml.hpp>

#include <string>

struct CXmlDocument::Cursor
{
    pugi::xml_node level;   // parent of the current level; the document at the top
    // A null node means nothing has been found yet, so the next FindElement starts at the level's
    // first child.
    pugi::xml_node element; // found or added at the current level
    pugi::xml_node child;   // found or added below the element
};

namespace
{

// Deepest element nesting, walked without recursion so that a hostile
// document cannot exhaust the stack here either.
int ElementDepth(const pugi::xml_node& root)
{
    // For <a><b/></a> under the document, a counts 1 and b counts 2, then the climb reaches the
    // document and stops, giving 2. Text and comment nodes are walked, but only elements raise the
    // depth.
    int deepest = 0;
    int depth = 0;
    pugi::xml_node node = root.first_child();
    while (node)
    {
        if (node.type() == pugi::node_element && depth + 1 > deepest)
            deepest = depth + 1;
        if (node.first_child())
        {
            node = node.first_child();
            ++depth;
            continue;
        }
        // Climbs until it reaches a node with a next sibling; reaching root ends the walk, so
        // nothing outside root is visited.
        while (node && !node.next_sibling() && node != root)
        {
            node = node.parent();
            --depth;
        }
        if (!node || node == root)
            break;
        node = node.next_sibling();
    }
    return deepest;
}

class CWideWriter : public pugi::xml_writer
{
public:
    // pugixml may call write several times, and size is in bytes, so each chunk adds size /
    // sizeof(wchar_t) characters.
    void write(const void* data, size_t size) override
    {
        m_text.append(static_cast<const wchar_t*>(data), size / sizeof(wchar_t));
    }

    std::wstring m_text;
};

pugi::xml_node NextElement(pugi::xml_node node)
{
    // Skips text, comment and other non-element nodes; gives a null node when no element is left.
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

// Null when pugixml refuses the name.
pugi::xml_node AppendElement(pugi::xml_node parent, const CString& name, const CString& text)
{
    pugi::xml_node node = parent.append_child(name.GetString());
    // With empty text no text is set, so the element is written empty.
    if (node && !text.IsEmpty())
        node.text().set(text.GetString());
    return node;
}

} // namespace

CXmlDocument::CXmlDocument(NameMatch match)
    : m_match(match),
      m_pDocument(std::make_unique<pugi::xml_document>()),
      m_pCursor(std::make_unique<Cursor>())
{
    m_pCursor->level = *m_pDocument;
}

CXmlDocument::~CXmlDocument() = default;

bool CXmlDocument::Parse(const wchar_t* text, int length)
{
    // The reset comes before the argument checks, so every false result leaves an empty document
    // and the cursor at the top.
    m_pDocument->reset();
    *m_pCursor = Cursor{*m_pDocument, {}, {}};
    if (text == nullptr || length < 0 || length > kMaxTextLength)
        return false;

    // Without parse_doctype the DTD is skipped unread: no entity it declares
    // is ever expanded.
    const unsigned int options = pugi::parse_default & ~pugi::parse_doctype;
    const pugi::xml_parse_result result =
        m_pDocument->load_buffer(text, static_cast<size_t>(length) * sizeof(wchar_t), options, pugi::encoding_wchar);
    // Also rejected: text with no root element, such as a lone comment, and a tree deeper than
    // kMaxDepth, so 65 nested elements fail.
    if (!result || !m_pDocument->document_element() || ElementDepth(*m_pDocument) > kMaxDepth)
    {
        m_pDocument->reset();
        return false;
    }
    return true;
}

bool CXmlDocument::NameMatches(const wchar_t* actual, const CString& wanted) const
{
    // An empty wanted name matches any name; the readers' default arguments rely on this to find
    // any element.
    if (wanted.IsEmpty())
        return true;
    return m_match == NameMatch::IgnoreCase ? wanted.CompareNoCase(actual) == 0 : wanted.Compare(actual) == 0;
}

pugi::xml_node CXmlDocument::FindFrom(pugi::xml_node node, const CString& name) const
{
    for (node = NextElement(node); node; node = NextElement(node.next_sibling()))
    {
        if (NameMatches(node.name(), name))
            return node;
    }
    return pugi::xml_node();
}

CString CXmlDocument::AttributeOf(const pugi::xml_node& node, const CString& name) const
{
    for (const pugi::xml_attribute& attribute : node.attributes())
    {
        if (NameMatches(attribute.name(), name))
            return attribute.value();
    }
    return CString();
}

bool CXmlDocument::FindElement(const CString& name)
{
    Cursor& cursor = *m_pCursor;
    // Continues after the previously found element, so repeated calls visit each matching element
    // in order. On failure the cursor stays put, and the next call searches from the same place.
    const pugi::xml_node node =
        FindFrom(cursor.element ? cursor.element.next_sibling() : cursor.level.first_child(), name);
    if (!node)
        return false;
    cursor.element = node;
    cursor.child = pugi::xml_node();
    return true;
}

CString CXmlDocument::GetTagName() const
{
    // On a null element pugixml gives empty text, so these getters return an empty string until
    // something is found.
    return m_pCursor->element.name();
}

CString CXmlDocument::GetText() const
{
    return m_pCursor->element.text().get();
}

CString CXmlDocument::GetAttribute(const CString& name) const
{
    return AttributeOf(m_pCursor->element, name);
}

bool CXmlDocument::EnterElement()
{
    Cursor& cursor = *m_pCursor;
    if (!cursor.element)
        return false;
    // The found child, if any, becomes the found element of the new level.
    cursor = Cursor{cursor.element, cursor.child, {}};
    return true;
}

bool CXmlDocument::LeaveElement()
{
    Cursor& cursor = *m_pCursor;
    if (cursor.level == *m_pDocument)
        return false;
    // Reverses EnterElement: after FindElement("a"), FindChild("b"), EnterElement and then
    // LeaveElement, a is again the found element and b the found child.
    cursor = Cursor{cursor.level.parent(), cursor.level, cursor.element};
    return true;
}

bool CXmlDocument::FindChild(const CString& name)
{
    Cursor& cursor = *m_pCursor;
    if (!cursor.element)
        return false;
    const pugi::xml_node node =
        FindFrom(cursor.child ? cursor.child.next_sibling() : cursor.element.first_child(), name);
    if (!node)
        return false;
    cursor.child = node;
    return true;
}

CString CXmlDocument::GetChildText() const
{
    return m_pCursor->child.text().get();
}

CString CXmlDocument::GetChildAttribute(const CString& name) const
{
    return AttributeOf(m_pCursor->child, name);
}

void CXmlDocument::ResetChildPosition()
{
    m_pCursor->child = pugi::xml_node();
}

bool CXmlDocument::AddElement(const CString& name, const CString& text)
{
    Cursor& cursor = *m_pCursor;
    // Appends after the current level's last child, whatever element was found, and the new
    // element becomes the found one.
    const pugi::xml_node node = AppendElement(cursor.level, name, text);
    if (!node)
        return false;
    cursor.element = node;
    cursor.child = pugi::xml_node();
    return true;
}

bool CXmlDocument::SetAttribute(const CString& name, const CString& value)
{
    pugi::xml_node& element = m_pCursor->element;
    if (!element)
        return false;
    // The attribute is looked up by exact name whatever m_match says, and an existing one is
    // overwritten rather than added twice.
    pugi::xml_attribute attribute = element.attribute(name.GetString());
    if (!attribute)
        attribute = element.append_attribute(name.GetString());
    return attribute.set_value(value.GetString());
}

bool CXmlDocument::AddChild(const CString& name, const CString& text)
{
    Cursor& cursor = *m_pCursor;
    if (!cursor.element)
        return false;
    const pugi::xml_node node = AppendElement(cursor.element, name, text);
    if (!node)
        return false;
    cursor.child = node;
    return true;
}

CString CXmlDocument::GetDocumentText() const
{
    CWideWriter writer;
    // An empty indent string together with format_indent puts each element on its own line without
    // leading spaces.
    m_pDocument->save(writer, L"", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_wchar);
    // pugixml ends lines with LF alone; the files we write use CR LF.
    std::wstring text;
    // The extra sixteenth leaves room for the inserted CRs, and the string still grows if more are
    // needed; each LF comes out as CR LF.
    text.reserve(writer.m_text.size() + writer.m_text.size() / 16);
    for (const wchar_t ch : writer.m_text)
    {
        if (ch == L'\n')
            text += L'\r';
        text += ch;
    }
    return CString(text);
}
