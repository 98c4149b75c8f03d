/* A file system whose files are listed and open, but whose reads never
 * answer: a sleeping network drive, a dropped share or VPN. Reads wait until
 * the file system goes away (its process ends or it is unmounted), or until
 * somebody looks up the name "release": from then on every read fails, the
 * waiting ones first, as on a drive that came back broken, until somebody
 * looks up "hang". A process cannot end while one of its threads waits for a
 * read that was handed to the file system.
 * With --share, the folder "share" is a share whose every call hangs, as a
 * dead SMB share's do: looking up a name in it and listing it never answer
 * either (only the folder itself still does), so that nothing is ever
 * opened there. The two names above stay in the mount's own folder, which
 * answers: the system looks up the names of one folder one at a time.
 * Usage: deadfs [--share] MOUNTPOINT   (runs in the foreground) */
#define FUSE_USE_VERSION 34
#include <fuse_lowlevel.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static const char *const kNames[] = {
    "hang.m3u", "hang1.mp4", "hang2.mp4", "hang3.mp4", "hang4.mp4", "hang5.mp4", "hang6.mp4",
};
enum { kFileCount = sizeof kNames / sizeof kNames[0], kFileSize = 1 << 20, kShareIno = 2 + kFileCount };

/* The requests waiting for an answer. */
static fuse_req_t *g_waiting;
static size_t g_waitingCount, g_waitingRoom;

static int g_broken;
static int g_share;

static void release_reads(void)
{
    for (size_t i = 0; i < g_waitingCount; ++i)
        fuse_reply_err(g_waiting[i], EIO);
    g_waitingCount = 0;
    g_broken = 1;
}

/* Keeps the request unanswered until a release or until we go; fails it
 * at once on a drive that came back broken. */
static void hold(fuse_req_t req)
{
    if (g_broken) {
        fuse_reply_err(req, EIO);
        return;
    }
    if (g_waitingCount == g_waitingRoom) {
        const size_t room = g_waitingRoom ? 2 * g_waitingRoom : 64;
        fuse_req_t *grown = realloc(g_waiting, room * sizeof *grown);
        if (!grown) {
            fuse_reply_err(req, ENOMEM);
            return;
        }
        g_waiting = grown;
        g_waitingRoom = room;
    }
    g_waiting[g_waitingCount++] = req;
}

static int fill_stat(fuse_ino_t ino, struct stat *st)
{
    memset(st, 0, sizeof *st);
    st->st_ino = ino;
    if (ino == FUSE_ROOT_ID || (g_share && ino == kShareIno)) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (ino < 2 || ino >= 2 + kFileCount)
        return -1;
    st->st_mode = S_IFREG | 0444;
    st->st_nlink = 1;
    st->st_size = kFileSize;
    return 0;
}

static void dead_lookup(fuse_req_t req, fuse_ino_t parent, const char *name)
{
    if (parent == FUSE_ROOT_ID && strcmp(name, "release") == 0)
        release_reads();
    if (parent == FUSE_ROOT_ID && strcmp(name, "hang") == 0)
        g_broken = 0;
    if (g_share && parent == kShareIno) {
        hold(req);
        return;
    }
    if (g_share && parent == FUSE_ROOT_ID && strcmp(name, "share") == 0) {
        struct fuse_entry_param e;
        memset(&e, 0, sizeof e);
        e.ino = kShareIno;
        e.attr_timeout = 60;
        e.entry_timeout = 60;
        fill_stat(e.ino, &e.attr);
        fuse_reply_entry(req, &e);
        return;
    }
    if (parent == FUSE_ROOT_ID && !g_share) {
        for (int i = 0; i < kFileCount; ++i) {
            if (strcmp(name, kNames[i]) == 0) {
                struct fuse_entry_param e;
                memset(&e, 0, sizeof e);
                e.ino = 2 + i;
                e.attr_timeout = 60;
                e.entry_timeout = 60;
                fill_stat(e.ino, &e.attr);
                fuse_reply_entry(req, &e);
                return;
            }
        }
    }
    fuse_reply_err(req, ENOENT);
}

static void dead_getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *fi)
{
    (void)fi;
    struct stat st;
    if (fill_stat(ino, &st) != 0)
        fuse_reply_err(req, ENOENT);
    else
        fuse_reply_attr(req, &st, 60);
}

static void dead_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info *fi)
{
    (void)fi;
    if (g_share && ino == kShareIno) {
        hold(req);
        return;
    }
    if (ino != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    char *buffer = calloc(1, size);
    if (!buffer) {
        fuse_reply_err(req, ENOMEM);
        return;
    }
    size_t used = 0;
    for (off_t i = off; i < kFileCount; ++i) {
        struct stat st;
        fill_stat(2 + i, &st);
        const size_t entry = fuse_add_direntry(req, buffer + used, size - used, kNames[i], &st, i + 1);
        if (entry > size - used)
            break;
        used += entry;
    }
    fuse_reply_buf(req, buffer, used);
    free(buffer);
}

static void dead_open(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *fi)
{
    if (ino == FUSE_ROOT_ID) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    fi->direct_io = 1;
    fuse_reply_open(req, fi);
}

/* Not answered: the request waits until a release or until we go. */
static void dead_read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info *fi)
{
    (void)ino, (void)size, (void)off, (void)fi;
    hold(req);
}

static void dead_release(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *fi)
{
    (void)ino, (void)fi;
    fuse_reply_err(req, 0);
}

static void dead_statfs(fuse_req_t req, fuse_ino_t ino)
{
    (void)ino;
    struct statvfs st;
    memset(&st, 0, sizeof st);
    st.f_bsize = 4096;
    st.f_frsize = 4096;
    st.f_blocks = 1024;
    st.f_namemax = 255;
    fuse_reply_statfs(req, &st);
}

static const struct fuse_lowlevel_ops kOps = {
    .lookup = dead_lookup,
    .getattr = dead_getattr,
    .readdir = dead_readdir,
    .open = dead_open,
    .read = dead_read,
    .release = dead_release,
    .statfs = dead_statfs,
};

int main(int argc, char **argv)
{
    g_share = argc == 3 && strcmp(argv[1], "--share") == 0;
    if (argc != 2 + g_share) {
        fprintf(stderr, "usage: deadfs [--share] MOUNTPOINT\n");
        return 2;
    }
    const char *mountPoint = argv[argc - 1];
    char *args[] = {argv[0], "-o", "fsname=deadfs,default_permissions", NULL};
    struct fuse_args fuseArgs = FUSE_ARGS_INIT(3, args);
    struct fuse_session *session = fuse_session_new(&fuseArgs, &kOps, sizeof kOps, NULL);
    if (!session)
        return 1;
    int status = 1;
    if (fuse_set_signal_handlers(session) == 0) {
        if (fuse_session_mount(session, mountPoint) == 0) {
            status = fuse_session_loop(session) == 0 ? 0 : 1;
            fuse_session_unmount(session);
        }
        fuse_remove_signal_handlers(session);
    }
    fuse_session_destroy(session);
    return status;
}
