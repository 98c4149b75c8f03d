#pragma once

#include "platform/framework/String.h"

class CFileAssocs;
class CLanguageTables;

// Filter strings of the file dialogs, in the form "text|patterns|...||",
// built from the file-type list in its order. Each pattern list keeps its
// final ";"; a missing language gives empty display texts.
namespace FileFilters
{
// File > Open: media, video, audio, playlist, all.
CString ForOpenMedia(const CFileAssocs* pHead, const CLanguageTables* pLanguage);
// The playlist window's Add: media, video, audio, all.
CString ForAddMedia(const CFileAssocs* pHead, const CLanguageTables* pLanguage);
// The playlist window's Open: playlist, all.
CString ForOpenPlaylist(const CFileAssocs* pHead, const CLanguageTables* pLanguage);
// Save as of a playlist: our own list file, all.
CString ForSavePlaylist(const CLanguageTables* pLanguage);
// Any file.
CString ForAllFiles(const CLanguageTables* pLanguage);
} // namespace FileFilters
