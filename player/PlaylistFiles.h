#pragma once

#include "platform/framework/String.h"

#include <functional>

class CPlaylist;
enum class WebListResult;

// Reads a list file (m3u, ram, pls, asx or our own lmp), local or from an
// http/https address, into the playlist. 1 when at least one entry was added:
// the first entry is then current and the list view refilled. 0 for anything
// that is no list or gives no entry; the playlist then keeps its entries,
// except that a line list that was read is always cleared first; a local file
// above 16 MiB, or a list of more entries than kMaxPlaylistEntries, is not
// read. Only an lmp leaves its full path as the playlist's file name; any
// other list clears it, so a later Save cannot overwrite an unrelated lmp.
// pFetchResult, when given, receives how the fetch of a web list went, or
// the read of a local one: TimedOut when its disk did not answer within the
// bound of a local media file (or has too many reads stuck already); giveUp,
// when given, is asked while either waits and ends it at once with Cancelled.
int LoadPlaylist(CPlaylist& playlist, CString path, WebListResult* pFetchResult = nullptr,
                 const std::function<bool()>& giveUp = nullptr);

// Writes the playlist to its file name as an lmp. 0 when there is no file name
// or the file could not be written (the old file is then left as it was);
// 1 when written. Never throws.
int SavePlaylist(CPlaylist& playlist);
