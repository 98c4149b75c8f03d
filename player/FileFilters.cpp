/*
 * Builds the file dialogs' filter strings by joining display texts from the language tables with
 * pattern lists taken from the file-type list. The media filters share one media, video and audio
 * group, and every filter ends with the all-files entry and its double bar.
 */
#include "player/FileFilters.h"

#include "core/FileAssocs.h"
#include "core/LanguageTables.h"

namespace
{

const int kAnyType = 0;

// "*.ext;" for every type carrying the flag (every type for kAnyType).
CString Patterns(const CFileAssocs* pHead, int nFlag)
{
    CString strPatterns;
    for (const CFileAssocs* pType = pHead; pType; pType = pType->m_pNext)
    {
        // For example, types mp4 (video) and mp3 (audio) give "*.mp4;*.mp3;" for kAnyType and
        // "*.mp4;" for FILEASSOC_VIDEO; a type that carries both flags appears in both lists.
        if (nFlag == kAnyType || (pType->m_nFlags & nFlag))
            strPatterns += L"*." + pType->m_strExtension + L";";
    }
    return strPatterns;
}

CString Text(const CLanguageTables* pLanguage, const wchar_t* pszKey)
{
    // With no language table the text is empty, but the bars and patterns stay in place.
    return pLanguage ? pLanguage->Code(pszKey) : CString();
}

CString AllFiles(const CLanguageTables* pLanguage)
{
    return Text(pLanguage, L"ALLFILES") + L" (*.*)|*.*||";
}

CString MediaVideoAudio(const CFileAssocs* pHead, const CLanguageTables* pLanguage)
{
    return Text(pLanguage, L"MEDIAFILES") + L"|" + Patterns(pHead, kAnyType) + L"|" + Text(pLanguage, L"VIDEOFILE") +
           L"|" + Patterns(pHead, FILEASSOC_VIDEO) + L"|" + Text(pLanguage, L"AUDIOFILE") + L"|" +
           Patterns(pHead, FILEASSOC_AUDIO) + L"|";
}

} // namespace

namespace FileFilters
{

CString ForOpenMedia(const CFileAssocs* pHead, const CLanguageTables* pLanguage)
{
    return MediaVideoAudio(pHead, pLanguage) + Text(pLanguage, L"PLAYLIST") + L"|" +
           Patterns(pHead, FILEASSOC_PLAYLIST) + L"|" + AllFiles(pLanguage);
}

CString ForAddMedia(const CFileAssocs* pHead, const CLanguageTables* pLanguage)
{
    return MediaVideoAudio(pHead, pLanguage) + AllFiles(pLanguage);
}

CString ForOpenPlaylist(const CFileAssocs* pHead, const CLanguageTables* pLanguage)
{
    return Text(pLanguage, L"PLAYLIST") + L"|" + Patterns(pHead, FILEASSOC_PLAYLIST) + L"|" + AllFiles(pLanguage);
}

CString ForSavePlaylist(const CLanguageTables* pLanguage)
{
    return Text(pLanguage, L"PLAYLIST") + L" (*.lmp)|*.lmp|" + AllFiles(pLanguage);
}

CString ForAllFiles(const CLanguageTables* pLanguage)
{
    return AllFiles(pLanguage);
}

} // namespace FileFilters
