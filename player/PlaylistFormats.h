#pragma once

#include "platform/framework/String.h"

#include <windows.h>

#include <vector>

// The list formats the player reads, apart from files and the network: they
// take the raw bytes of a list and give its entries.

enum class PlaylistKind
{
    None,  // no list: the extension is none of ours
    Lines, // m3u, ram: every line that is no comment
    Pls,   // only the FileN= lines
    Asx,   // href of the first ref of every entry
    Lmp,   // our own XML list
};

// Where a list came from decides which entries it may give.
enum class PlaylistOrigin
{
    Local, // any entry; relative ones are completed by the list's folder
    Web,   // only absolute addresses of streaming protocols
};

// By the text after the last dot, in any case; ".m3u8" or "list.m3u?x=1" are
// no list.
PlaylistKind GetPlaylistKind(const CString& path);

// More entries than a user's list holds: such a "list" is some other file,
// and its entries would take many times its size in memory.
constexpr size_t kMaxPlaylistEntries = 250000;

struct PlaylistContent
{
    // The list replaces the playlist: a line list that was read, an XML list
    // with the right root. False leaves the playlist as it was, also for a
    // list of more than kMaxPlaylistEntries entries.
    bool bReplaces = false;
    std::vector<CString> entries;
};

PlaylistContent ParsePlaylist(PlaylistKind kind, const BYTE* bytes, size_t byteCount, const CString& folder,
                              PlaylistOrigin origin);

// No ':' and no leading backslash: relative to the list's folder. UNC paths
// (\\server\share) and root paths (\dir\x.mp3) are absolute.
bool IsRelativeEntry(const CString& entry);

// An address of a protocol the engine streams from, with a host. Local,
// UNC, file: and pseudo-protocol paths (concat:, pipe:...) are not.
bool IsWebEntry(const CString& entry);
