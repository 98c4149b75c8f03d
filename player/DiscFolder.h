#pragma once

#include "platform/framework/String.h"

#include <vector>

class CDriveSystem;
class CFileAssocs;

// What a chosen folder or drive holds, in the order it is recognised.
enum class DiscFolderKind
{
    DvdVideoSubfolder, // the folder holds a VIDEO_TS folder
    DvdVideo,          // the folder holds VIDEO_TS.IFO itself
    Media,             // anything else: its media files, maybe none
};

// folder ends in a backslash.
DiscFolderKind RecogniseDiscFolder(const CString& folder);

// The playlist a folder without DVD-Video becomes, unsorted: the Video CD
// tracks (MPEGAV\*.dat), else the Super Video CD tracks (MPEG2\*.mpg), else
// every file of a video, audio or playlist type of the list (pTypes, its
// head), type by type in list order. Entries are taken as the directory
// search gives them, sub-folders are not looked into. folder ends in a
// backslash.
std::vector<CString> ListDiscFolderMedia(const CString& folder, const CFileAssocs* pTypes);
// The same with the extensions of those types, in list order (a copy that
// a listing on another thread can keep).
std::vector<CString> DiscFolderMediaTypes(const CFileAssocs* pTypes);
std::vector<CString> ListDiscFolderMedia(const CString& folder, const std::vector<CString>& extensions);

// What a folder holds, read in one go: its kind and, without DVD-Video, its
// media files.
struct DiscFolderContent
{
    DiscFolderKind kind;
    std::vector<CString> media;
};
DiscFolderContent ReadDiscFolder(const CString& folder, const std::vector<CString>& extensions);

// The name a DVD path is shown under: the volume label for a drive root or a
// drive root's VIDEO_TS folder (the path itself when it has none), else the
// last part of the path, or, when that is the VIDEO_TS folder, the folder
// that holds it; a backslash at the end of a folder's path is left out.
// VIDEO_TS is recognised in any case, as Windows names folders.
CString GetDiscDisplayName(const CString& path, CDriveSystem& drives);
