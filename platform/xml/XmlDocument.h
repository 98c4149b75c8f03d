#pragma once

#include "platform/framework/String.h"

#include <memory>

namespace pugi
{
class xml_document;
class xml_node;
} // namespace pugi

// A small XML reader and writer with a cursor, over pugixml.
//
// Reading walks levels: FindElement looks for the next element of the current
// level, and below the found element FindChild walks its child elements, whose
// text and attributes GetChildText and GetChildAttribute give. EnterElement
// makes the found element's children the current level (the found child
// becoming the found element there); LeaveElement goes back up, the element
// left becoming the found child again.
//
// Writing appends at the same cursor: AddElement adds an element after the
// current level's last one, SetAttribute sets one of its attributes, AddChild
// appends a child element below it.
//
// Documents come from outside (lists fetched from the web): a DTD is skipped
// and never processed, so no entity other than the five built-in ones and
// character references is ever expanded, and text size and element depth are
// bounded.
class CXmlDocument
{
public:
    enum class NameMatch
    {
        Exact,
        IgnoreCase, // for formats that define their names without case
    };

    static constexpr int kMaxTextLength = 64 * 1024 * 1024; // characters
    static constexpr int kMaxDepth = 64;

    explicit CXmlDocument(NameMatch match = NameMatch::Exact);
    ~CXmlDocument();
    CXmlDocument(const CXmlDocument&) = delete;
    CXmlDocument& operator=(const CXmlDocument&) = delete;

    // Replaces the document; false (and an empty document) when the text does
    // not parse, is too long or nests too deep. The cursor goes to the top.
    bool Parse(const wchar_t* text, int length);

    // Reading (XmlDocument.cpp). An empty name matches any element.
    bool FindElement(const CString& name = CString());
    CString GetTagName() const;
    CString GetText() const;
    CString GetAttribute(const CString& name) const;
    bool EnterElement();
    bool LeaveElement();
    bool FindChild(const CString& name = CString());
    CString GetChildText() const;
    CString GetChildAttribute(const CString& name) const;
    void ResetChildPosition();

    // Writing (XmlDocument.cpp).
    bool AddElement(const CString& name, const CString& text = CString());
    bool SetAttribute(const CString& name, const CString& value);
    bool AddChild(const CString& name, const CString& text = CString());

    // Elements one per line, CR LF line ends, no indentation, no declaration.
    CString GetDocumentText() const;

private:
    struct Cursor;

    bool NameMatches(const wchar_t* actual, const CString& wanted) const;
    // The first element named `name` from `node` on among its siblings.
    pugi::xml_node FindFrom(pugi::xml_node node, const CString& name) const;
    CString AttributeOf(const pugi::xml_node& node, const CString& name) const;

    NameMatch m_match;
    std::unique_ptr<pugi::xml_document> m_pDocument;
    std::unique_ptr<Cursor> m_pCursor;
};
