#pragma once

#include "platform/framework/String.h"

#include <windows.h>

#include <cstddef>

// One key=value line of a language section; entries run from the line read
// last to the line read first.
class CLanguageEntry
{
public:
    CLanguageEntry* m_pNext = nullptr;
    CString m_strKey;
    CString m_strValue;
};

// One [section] of a language text. Sections of the same name may occur more
// than once; the list runs from the section read last to the first.
class CLanguageSection
{
public:
    CLanguageSection* m_pNext = nullptr;
    CLanguageEntry* m_pEntries = nullptr;
    CString m_strName;
};

// One line of the embedded resource-id header.
class CResourceDefine
{
public:
    CResourceDefine* m_pNext = nullptr;
    CString m_strName;
    int m_nNumber = 0;
};

// An item of the language page's list: a built-in resource (type 0, with its
// number) or a language file in the program folder (type 1, with its name).
class CLanguageListItem
{
public:
    CLanguageListItem(int resourceId, const CString& fileName, int type)
        : m_nResourceId(resourceId),
          m_strFileName(fileName),
          m_nType(type)
    {
    }

    CString GetFileName() const { return m_strFileName; }

    int m_nResourceId;
    CString m_strFileName;
    int m_nType;
    CLanguageListItem* m_pNext = nullptr;
};

// The resource-id table read from the program's own header, and the texts of
// the one language currently loaded.
class CLanguageTables
{
public:
    enum LanguageType
    {
        TypeNone = -1,
        TypeResource = 0,
        TypeFile = 1
    };

    CLanguageTables();
    virtual ~CLanguageTables();
    CLanguageTables(const CLanguageTables&) = delete;
    CLanguageTables& operator=(const CLanguageTables&) = delete;

    // Built-in language: resource of type "LNG". 0 or E_FAIL; a failed load
    // keeps the previous language.
    HRESULT LoadResource(int resourceId);
    // Language file; the name must be a plain file name in the program
    // folder. 0 or E_FAIL; a failed load keeps the previous language.
    HRESULT LoadFile(const CString& fileName);
    // Replaces the language text by the text in these bytes (any encoding the
    // text decoder knows). 0, or E_FAIL for no bytes.
    HRESULT LoadFromBuffer(const BYTE* data, size_t byteCount);

    // Section and key compare without regard to case; backslash-t and
    // backslash-n in the value become a tab and a line feed.
    CString GetString(const wchar_t* section, const wchar_t* key) const;
    CString Code(const wchar_t* key) const { return GetString(L"Code", key); }

    int FindDefine(const wchar_t* name) const; // -1 when not defined
    CString GetDefineName(int number) const;   // empty when not defined

    CString GetFileName() const { return m_strFileName; }
    const CLanguageSection* GetSections() const { return m_pSections; }

    // A name that LoadFile accepts: no folder part, no drive, no stream.
    static bool IsPlainFileName(const CString& fileName);

    int m_nLanguageType = TypeNone;
    int m_nResourceId = 0;
    CString m_strFileName;

private:
    void LoadDefines();
    void FreeSections();
    void FreeDefines();
    void ParseText(const wchar_t* text);
    void ParseLine(const CString& line);

    CLanguageSection* m_pSections = nullptr;
    CResourceDefine* m_pDefines = nullptr;
    CLanguageSection* m_pCurrentSection = nullptr; // parse state
};
