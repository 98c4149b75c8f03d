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
 * Usage: deadfs [--share] MOUNTPOINT   (runs in the foreground)
 *
 * With --slow it is a drive reading a scratched disc instead (see slow_main
 * below): deadfs --slow SOURCE MOUNTPOINT */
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

/* Answers a listing of the mount's own folder: its count files, at inodes
 * 2 on, from off on, as many as size holds. */
static void reply_listing(fuse_req_t req, size_t size, off_t off, int count, const char *(*name_of)(int),
                          int (*stat_of)(fuse_ino_t, struct stat *))
{
    char *buffer = calloc(1, size);
    if (!buffer) {
        fuse_reply_err(req, ENOMEM);
        return;
    }
    size_t used = 0;
    for (off_t i = off; i < count; ++i) {
        struct stat st;
        stat_of(2 + i, &st);
        const size_t entry = fuse_add_direntry(req, buffer + used, size - used, name_of(i), &st, i + 1);
        if (entry > size - used)
            break;
        used += entry;
    }
    fuse_reply_buf(req, buffer, used);
    free(buffer);
}

static const char *dead_name(int i)
{
    return kNames[i];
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
    reply_listing(req, size, off, kFileCount, dead_name, fill_stat);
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

/* --- A slowly failing drive ---------------------------------------------------
 * The regular files of the folder SOURCE (a disc's VIDEO_TS, say), served as
 * they are. Looking up the name "damage FILE FIRST LAST MS" damages FILE:
 * from then on a read of it touching its sectors FIRST to LAST (2048 bytes
 * each) waits MS milliseconds, then fails, as a scratched disc's in a drive
 * that tries hard. The file ".reads" says how the drive fared since: a line
 * "STARTED FINISHED" counting the failing reads begun and answered, then a
 * line "FIRST LAST" for each failing read, the sectors of FILE it asked for. */

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <time.h>
#include <unistd.h>

enum { kSlowMaxFiles = 64, kSlowSector = 2048, kSlowStatusIno = 1000, kSlowStatusRoom = 1 << 16 };

static const char *g_slowSource;
static char g_slowNames[kSlowMaxFiles][256];
static int g_slowFileCount;
static int g_slowDamaged = -1; /* index of FILE, -1 none */
static long long g_slowFirst, g_slowLast;
static long g_slowMs;
static atomic_int g_slowStarted, g_slowFinished;
static pthread_mutex_t g_slowLock = PTHREAD_MUTEX_INITIALIZER;
static char g_slowLog[kSlowStatusRoom];
static size_t g_slowLogUsed;

static int slow_stat(fuse_ino_t ino, struct stat *st)
{
    memset(st, 0, sizeof *st);
    st->st_ino = ino;
    if (ino == FUSE_ROOT_ID) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (ino == kSlowStatusIno) {
        st->st_mode = S_IFREG | 0444;
        st->st_nlink = 1;
        st->st_size = kSlowStatusRoom;
        return 0;
    }
    if (ino < 2 || ino >= 2 + (fuse_ino_t)g_slowFileCount)
        return -1;
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", g_slowSource, g_slowNames[ino - 2]);
    struct stat real;
    if (stat(path, &real) != 0)
        return -1;
    st->st_mode = S_IFREG | 0444;
    st->st_nlink = 1;
    st->st_size = real.st_size;
    return 0;
}

static void slow_damage(const char *what)
{
    char file[256];
    long long first = 0, last = -1;
    long ms = 0;
    if (sscanf(what, "damage %255s %lld %lld %ld", file, &first, &last, &ms) != 4)
        return;
    pthread_mutex_lock(&g_slowLock);
    g_slowDamaged = -1;
    for (int i = 0; i < g_slowFileCount; ++i)
        if (strcmp(file, g_slowNames[i]) == 0)
            g_slowDamaged = i;
    g_slowFirst = first;
    g_slowLast = last;
    g_slowMs = ms;
    g_slowLogUsed = 0;
    atomic_store(&g_slowStarted, 0);
    atomic_store(&g_slowFinished, 0);
    pthread_mutex_unlock(&g_slowLock);
}

static void slow_lookup(fuse_req_t req, fuse_ino_t parent, const char *name)
{
    fuse_ino_t ino = 0;
    if (parent == FUSE_ROOT_ID && strncmp(name, "damage ", 7) == 0)
        slow_damage(name);
    if (parent == FUSE_ROOT_ID && strcmp(name, ".reads") == 0)
        ino = kSlowStatusIno;
    for (int i = 0; parent == FUSE_ROOT_ID && !ino && i < g_slowFileCount; ++i)
        if (strcmp(name, g_slowNames[i]) == 0)
            ino = 2 + i;
    struct fuse_entry_param e;
    memset(&e, 0, sizeof e);
    if (!ino || slow_stat(ino, &e.attr) != 0) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    e.ino = ino;
    e.attr_timeout = 60;
    e.entry_timeout = 60;
    fuse_reply_entry(req, &e);
}

static void slow_getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *fi)
{
    (void)fi;
    struct stat st;
    if (slow_stat(ino, &st) != 0)
        fuse_reply_err(req, ENOENT);
    else
        fuse_reply_attr(req, &st, 60);
}

static const char *slow_name(int i)
{
    return g_slowNames[i];
}

static void slow_readdir(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info *fi)
{
    (void)fi;
    if (ino != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOTDIR);
        return;
    }
    reply_listing(req, size, off, g_slowFileCount, slow_name, slow_stat);
}

static void slow_open(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *fi)
{
    if (ino == FUSE_ROOT_ID) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    /* Every read reaches us, as a drive sees it: no page cache. */
    fi->direct_io = 1;
    fuse_reply_open(req, fi);
}

static void *slow_fail_later(void *arg)
{
    fuse_req_t req = arg;
    struct timespec wait = {g_slowMs / 1000, (g_slowMs % 1000) * 1000000L};
    nanosleep(&wait, NULL);
    atomic_fetch_add(&g_slowFinished, 1);
    fuse_reply_err(req, EIO);
    return NULL;
}

static void slow_read(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info *fi)
{
    (void)fi;
    if (ino == kSlowStatusIno) {
        char status[kSlowStatusRoom];
        pthread_mutex_lock(&g_slowLock);
        int head = snprintf(status, sizeof status, "%d %d\n", atomic_load(&g_slowStarted), atomic_load(&g_slowFinished));
        size_t length = (size_t)head;
        const size_t room = sizeof status - length;
        const size_t log = g_slowLogUsed < room ? g_slowLogUsed : room;
        memcpy(status + length, g_slowLog, log);
        length += log;
        pthread_mutex_unlock(&g_slowLock);
        fuse_reply_buf(req, status + (off < (off_t)length ? off : (off_t)length),
                       off < (off_t)length ? (length - off < size ? length - off : size) : 0);
        return;
    }
    if (ino < 2 || ino >= 2 + (fuse_ino_t)g_slowFileCount) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    const long long first = off / kSlowSector, last = (off + (off_t)size - 1) / kSlowSector;
    pthread_mutex_lock(&g_slowLock);
    const int damaged = (int)(ino - 2) == g_slowDamaged && size > 0 && first <= g_slowLast && last >= g_slowFirst;
    if (damaged) {
        if (g_slowLogUsed + 48 < sizeof g_slowLog)
            g_slowLogUsed += (size_t)snprintf(g_slowLog + g_slowLogUsed, sizeof g_slowLog - g_slowLogUsed,
                                              "%lld %lld\n", first, last);
        atomic_fetch_add(&g_slowStarted, 1);
    }
    pthread_mutex_unlock(&g_slowLock);
    if (damaged) {
        pthread_t thread;
        if (pthread_create(&thread, NULL, slow_fail_later, req) == 0)
            pthread_detach(thread);
        else
            slow_fail_later(req);
        return;
    }
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", g_slowSource, g_slowNames[ino - 2]);
    char *buffer = malloc(size ? size : 1);
    const int fd = open(path, O_RDONLY);
    const ssize_t got = buffer && fd >= 0 ? pread(fd, buffer, size, off) : -1;
    if (fd >= 0)
        close(fd);
    if (got < 0)
        fuse_reply_err(req, EIO);
    else
        fuse_reply_buf(req, buffer, (size_t)got);
    free(buffer);
}

/* A read ahead of a megabyte is one request, as a drive gets it. */
static void slow_init(void *userdata, struct fuse_conn_info *conn)
{
    (void)userdata;
    conn->max_read = 1 << 20;
}

static const struct fuse_lowlevel_ops kSlowOps = {
    .init = slow_init,
    .lookup = slow_lookup,
    .getattr = slow_getattr,
    .readdir = slow_readdir,
    .open = slow_open,
    .read = slow_read,
    .release = dead_release,
    .statfs = dead_statfs,
};

/* Mounts the file system at mountPoint and answers it until it is unmounted
 * or we are told to end. */
static int serve(const struct fuse_lowlevel_ops *ops, size_t opsSize, struct fuse_args *args, const char *mountPoint)
{
    struct fuse_session *session = fuse_session_new(args, ops, opsSize, NULL);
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

static int slow_main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: deadfs --slow SOURCE MOUNTPOINT\n");
        return 2;
    }
    g_slowSource = argv[2];
    DIR *dir = opendir(g_slowSource);
    if (!dir) {
        perror(g_slowSource);
        return 1;
    }
    for (struct dirent *entry; (entry = readdir(dir)) && g_slowFileCount < kSlowMaxFiles;) {
        if (entry->d_type != DT_REG || strlen(entry->d_name) >= sizeof g_slowNames[0])
            continue;
        strcpy(g_slowNames[g_slowFileCount++], entry->d_name);
    }
    closedir(dir);
    char maxRead[32];
    snprintf(maxRead, sizeof maxRead, "max_read=%d", 1 << 20);
    char *args[] = {argv[0], "-o", "fsname=slowfs,default_permissions", "-o", maxRead, NULL};
    struct fuse_args fuseArgs = FUSE_ARGS_INIT(5, args);
    return serve(&kSlowOps, sizeof kSlowOps, &fuseArgs, argv[3]);
}

int main(int argc, char **argv)
{
    if (argc > 1 && strcmp(argv[1], "--slow") == 0)
        return slow_main(argc, argv);
    g_share = argc == 3 && strcmp(argv[1], "--share") == 0;
    if (argc != 2 + g_share) {
        fprintf(stderr, "usage: deadfs [--share] MOUNTPOINT | --slow SOURCE MOUNTPOINT\n");
        return 2;
    }
    const char *mountPoint = argv[argc - 1];
    char *args[] = {argv[0], "-o", "fsname=deadfs,default_permissions", NULL};
    struct fuse_args fuseArgs = FUSE_ARGS_INIT(3, args);
    return serve(&kOps, sizeof kOps, &fuseArgs, mountPoint);
}
