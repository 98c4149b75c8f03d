#include "player/PlaylistFiles.h"

#include "player/Playlist.h"

int LoadPlaylist(CPlaylist& playlist, CString path)
{
    (void)playlist;
    (void)path;
    return 0;
}

int SavePlaylist(CPlaylist& playlist)
{
    (void)playlist;
    return 0;
}
