/* Fault injection for file system calls, loaded with LD_PRELOAD into the fault driver.
 *
 * Counts the calls that touch a path under FAULT_ROOT, or a descriptor opened there, from the moment
 * the driver calls fault_shim_begin, and makes call number FAULT_AT fail with FAULT_ERRNO (ENOSPC,
 * EIO or EACCES) or kills the process before it runs (FAULT_ERRNO=kill). With FAULT_KIND (open,
 * read, write, fsync, close, ftruncate, stat, unlink, rename, mkdir, rmdir, link, truncate) only
 * calls of that kind are counted; with FAULT_PERSIST=1 every counted call from FAULT_AT on fails
 * (a disk that stays broken). FAULT_AT=0 only counts. At exit FAULT_REPORT receives the number of
 * counted calls, then one line "KIND COUNT" per kind.
 *
 * With FAULT_LOG, every call that changes something under FAULT_ROOT, from the start of the process,
 * is appended to that file once it has succeeded, for the power-loss suite to replay: one line of
 * tab-separated fields per call, paths relative to the root, a write followed by its bytes.
 *   O fd flags path      an open (any mode; the descriptor names the file for the calls below)
 *   W fd offset size     a write of `size` bytes at `offset`, then the bytes and a newline
 *   T fd size            ftruncate
 *   S fd                 fsync or fdatasync (of a file or a folder)
 *   R from to | U path | M path | D path    rename, unlink, mkdir, rmdir
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static const char* root;
static size_t rootLength;
static long faultAt;
static int faultErrno; /* 0: kill */
static long counted;
static const char* onlyKind; /* count only this kind of call */
static int persist;          /* fail every counted call from faultAt on */
static const char* const kKinds[] = {"open",   "read",   "write", "fsync", "close", "ftruncate", "stat",
                                     "unlink", "rename", "mkdir", "rmdir", "link",  "truncate"};
enum { kKindCount = sizeof kKinds / sizeof kKinds[0] };
static long perKind[kKindCount];
static int armed;          /* calls count from fault_shim_begin on: the operation, not its preparation */
static char tracked[4096]; /* descriptors opened under the root */
static long logFd = -1;    /* FAULT_LOG, written with raw system calls */

__attribute__((constructor)) static void Setup(void)
{
    root = getenv("FAULT_ROOT");
    rootLength = root ? strlen(root) : 0;
    const char* at = getenv("FAULT_AT");
    faultAt = at ? atol(at) : 0;
    const char* kind = getenv("FAULT_ERRNO");
    faultErrno = !kind || !strcmp(kind, "kill") ? 0
                 : !strcmp(kind, "ENOSPC")      ? ENOSPC
                 : !strcmp(kind, "EIO")         ? EIO
                                                : EACCES;
    onlyKind = getenv("FAULT_KIND");
    if (onlyKind && !*onlyKind) onlyKind = NULL;
    const char* p = getenv("FAULT_PERSIST");
    persist = p && !strcmp(p, "1");
    const char* log = getenv("FAULT_LOG");
    if (log && *log)
        logFd = syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}

/* A run forked from a waiting driver ("fault_driver serve") starts here as a new process starts:
 * the settings from the environment again, nothing counted, no descriptor tracked. */
void fault_shim_reset(void)
{
    if (logFd >= 0) syscall(SYS_close, logFd);
    logFd = -1;
    counted = 0;
    armed = 0;
    memset(perKind, 0, sizeof perKind);
    memset(tracked, 0, sizeof tracked);
    Setup();
}

static void LogBytes(const void* bytes, size_t size)
{
    const char* at = bytes;
    while (size > 0) {
        const long done = syscall(SYS_write, logFd, at, size);
        if (done <= 0) return;
        at += done;
        size -= (size_t)done;
    }
}

/* One line: the tag, then the fields, each after a tab; a path field is made relative to the root. */
static void LogLine(const char* tag, const char* text)
{
    if (logFd < 0) return;
    char line[8192];
    const int n = snprintf(line, sizeof line, "%s\t%s\n", tag, text);
    if (n > 0 && n < (int)sizeof line) LogBytes(line, (size_t)n);
}

static const char* Relative(const char* path)
{
    const char* rest = path + rootLength;
    return *rest == '/' ? rest + 1 : rest;
}

static void LogPath(const char* tag, const char* path)
{
    LogLine(tag, Relative(path));
}

/* At the end of the process, or called by a forked run that ends without the exit handlers. */
__attribute__((destructor)) void fault_shim_report(void)
{
    const char* report = getenv("FAULT_REPORT");
    if (!report) return;
    char text[1024];
    int n = snprintf(text, sizeof text, "%ld\n", counted);
    for (int k = 0; k < kKindCount; ++k)
        n += snprintf(text + n, sizeof text - (size_t)n, "%s %ld\n", kKinds[k], perKind[k]);
    /* Raw system calls: the report is not one of the counted calls. */
    const long fd = syscall(SYS_openat, AT_FDCWD, report, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) {
        syscall(SYS_write, fd, text, (size_t)n);
        syscall(SYS_close, fd);
    }
}

static int UnderRoot(const char* path)
{
    return root && path && rootLength && strncmp(path, root, rootLength) == 0;
}

static int Tracked(int fd)
{
    return fd >= 0 && fd < (int)sizeof tracked && tracked[fd];
}

/* Nonzero when this call is to fail (errno set); does not return when it is to be killed. */
void fault_shim_begin(void)
{
    armed = 1;
    counted = 0;
}

static int Inject(const char* kind)
{
    if (!armed) return 0;
    for (int k = 0; k < kKindCount; ++k)
        if (!strcmp(kKinds[k], kind)) ++perKind[k];
    if (onlyKind && strcmp(onlyKind, kind)) return 0;
    ++counted;
    if (faultAt <= 0 || (persist ? counted < faultAt : counted != faultAt)) return 0;
    if (!faultErrno) kill(getpid(), SIGKILL);
    errno = faultErrno;
    return 1;
}

/* The next definition of a function; copied through memcpy, as ISO C has no cast from an object
 * pointer to a function pointer. */
#define REAL(name)                                  \
    static __typeof__(name)* real_##name;           \
    if (!real_##name) {                             \
        void* found = dlsym(RTLD_NEXT, #name);      \
        memcpy(&real_##name, &found, sizeof found); \
    }

static int TrackOpened(int fd)
{
    if (fd >= 0 && fd < (int)sizeof tracked) tracked[fd] = 1;
    return fd;
}

static int LogOpen(int fd, int flags, const char* path)
{
    if (fd >= 0 && logFd >= 0) {
        char text[4200];
        snprintf(text, sizeof text, "%d\t%d\t%s", fd, flags, Relative(path));
        LogLine("O", text);
    }
    return fd;
}

#define OPEN_LIKE(name, ...)                                                      \
    int name(const char* path, int flags, ...)                                    \
    {                                                                             \
        REAL(name);                                                               \
        mode_t mode = 0;                                                          \
        if (flags & (O_CREAT | __O_TMPFILE)) {                                    \
            va_list ap;                                                           \
            va_start(ap, flags);                                                  \
            mode = va_arg(ap, mode_t);                                            \
            va_end(ap);                                                           \
        }                                                                         \
        if (!UnderRoot(path)) return real_##name(path, flags, mode);              \
        if (Inject("open")) return -1;                                            \
        return LogOpen(TrackOpened(real_##name(path, flags, mode)), flags, path); \
    }
OPEN_LIKE(open)
OPEN_LIKE(open64)

#define OPENAT_LIKE(name)                                                                \
    int name(int dirfd, const char* path, int flags, ...)                                \
    {                                                                                    \
        REAL(name);                                                                      \
        mode_t mode = 0;                                                                 \
        if (flags & (O_CREAT | __O_TMPFILE)) {                                           \
            va_list ap;                                                                  \
            va_start(ap, flags);                                                         \
            mode = va_arg(ap, mode_t);                                                   \
            va_end(ap);                                                                  \
        }                                                                                \
        if (!UnderRoot(path)) return real_##name(dirfd, path, flags, mode);              \
        if (Inject("open")) return -1;                                                   \
        return LogOpen(TrackOpened(real_##name(dirfd, path, flags, mode)), flags, path); \
    }
OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

int close(int fd)
{
    REAL(close);
    if (!Tracked(fd)) return real_close(fd);
    tracked[fd] = 0;
    if (Inject("close")) {
        real_close(fd); /* a failed close still releases the descriptor */
        errno = faultErrno;
        return -1;
    }
    return real_close(fd);
}

#define FD_CALL(ret, name, kind, params, args)      \
    ret name params                                 \
    {                                               \
        REAL(name);                                 \
        if (Tracked(fd) && Inject(kind)) return -1; \
        return real_##name args;                    \
    }
FD_CALL(ssize_t, read, "read", (int fd, void* buf, size_t n), (fd, buf, n))
FD_CALL(ssize_t, pread, "read", (int fd, void* buf, size_t n, off_t o), (fd, buf, n, o))
FD_CALL(ssize_t, pread64, "read", (int fd, void* buf, size_t n, off64_t o), (fd, buf, n, o))

static void LogWrite(int fd, off64_t offset, const void* buf, ssize_t done)
{
    if (done <= 0 || logFd < 0) return;
    char text[128];
    snprintf(text, sizeof text, "%d\t%lld\t%zd", fd, (long long)offset, done);
    LogLine("W", text);
    LogBytes(buf, (size_t)done);
    LogBytes("\n", 1);
}

static void LogFd(const char* tag, int fd, long long value, int withValue)
{
    char text[64];
    if (withValue)
        snprintf(text, sizeof text, "%d\t%lld", fd, value);
    else
        snprintf(text, sizeof text, "%d", fd);
    LogLine(tag, text);
}

ssize_t write(int fd, const void* buf, size_t n)
{
    REAL(write);
    if (!Tracked(fd)) return real_write(fd, buf, n);
    if (Inject("write")) return -1;
    const off64_t at = lseek64(fd, 0, SEEK_CUR);
    const ssize_t done = real_write(fd, buf, n);
    LogWrite(fd, at, buf, done);
    return done;
}

#define PWRITE_LIKE(name, offset_type)                             \
    ssize_t name(int fd, const void* buf, size_t n, offset_type o) \
    {                                                              \
        REAL(name);                                                \
        if (!Tracked(fd)) return real_##name(fd, buf, n, o);       \
        if (Inject("write")) return -1;                            \
        const ssize_t done = real_##name(fd, buf, n, o);           \
        LogWrite(fd, o, buf, done);                                \
        return done;                                               \
    }
PWRITE_LIKE(pwrite, off_t)
PWRITE_LIKE(pwrite64, off64_t)
/* Syncs are counted and can fail, but are not carried out: the suite ends processes, it does not
 * cut the power, and real syncs would only make it slow. */
static int Synced(int fd)
{
    if (!Tracked(fd)) return 0;
    if (Inject("fsync")) return -1;
    if (logFd >= 0) LogFd("S", fd, 0, 0);
    return 0;
}
int fsync(int fd)
{
    return Synced(fd);
}
int fdatasync(int fd)
{
    return Synced(fd);
}
#define FTRUNCATE_LIKE(name, offset_type)               \
    int name(int fd, offset_type n)                     \
    {                                                   \
        REAL(name);                                     \
        if (!Tracked(fd)) return real_##name(fd, n);    \
        if (Inject("ftruncate")) return -1;             \
        const int done = real_##name(fd, n);            \
        if (done == 0) LogFd("T", fd, (long long)n, 1); \
        return done;                                    \
    }
FTRUNCATE_LIKE(ftruncate, off_t)
FTRUNCATE_LIKE(ftruncate64, off64_t)
FD_CALL(int, fstat, "stat", (int fd, struct stat* st), (fd, st))
FD_CALL(int, fstat64, "stat", (int fd, struct stat64* st), (fd, st))

#define PATH_CALL(ret, name, kind, params, path, args)  \
    ret name params                                     \
    {                                                   \
        REAL(name);                                     \
        if (UnderRoot(path) && Inject(kind)) return -1; \
        return real_##name args;                        \
    }
PATH_CALL(int, stat, "stat", (const char* p, struct stat* st), p, (p, st))
PATH_CALL(int, stat64, "stat", (const char* p, struct stat64* st), p, (p, st))
PATH_CALL(int, lstat, "stat", (const char* p, struct stat* st), p, (p, st))
PATH_CALL(int, lstat64, "stat", (const char* p, struct stat64* st), p, (p, st))
PATH_CALL(int, fstatat, "stat", (int d, const char* p, struct stat* st, int f), p, (d, p, st, f))
PATH_CALL(int, fstatat64, "stat", (int d, const char* p, struct stat64* st, int f), p, (d, p, st, f))
PATH_CALL(int, statx, "stat", (int d, const char* p, int f, unsigned m, struct statx* st), p,
          (d, p, f, m, st))
PATH_CALL(int, access, "stat", (const char* p, int m), p, (p, m))
PATH_CALL(int, faccessat, "stat", (int d, const char* p, int m, int f), p, (d, p, m, f))
/* The calls that change names are logged once they succeed; the program calls them with absolute
 * paths, so the "at" forms are logged only with an absolute path. */
#define LOGGED_PATH_CALL(name, kind, tag, params, path, args, unlinkFlags) \
    int name params                                                        \
    {                                                                      \
        REAL(name);                                                        \
        if (!UnderRoot(path)) return real_##name args;                     \
        if (Inject(kind)) return -1;                                       \
        const int done = real_##name args;                                 \
        if (done == 0) LogPath((unlinkFlags) ? "D" : tag, path);           \
        return done;                                                       \
    }
LOGGED_PATH_CALL(unlink, "unlink", "U", (const char* p), p, (p), 0)
LOGGED_PATH_CALL(unlinkat, "unlink", "U", (int d, const char* p, int f), p, (d, p, f), f& AT_REMOVEDIR)
LOGGED_PATH_CALL(mkdir, "mkdir", "M", (const char* p, mode_t m), p, (p, m), 0)
LOGGED_PATH_CALL(rmdir, "rmdir", "D", (const char* p), p, (p), 0)
PATH_CALL(int, truncate, "truncate", (const char* p, off_t n), p, (p, n))

static void LogRename(const char* from, const char* to)
{
    if (logFd < 0) return;
    char text[8192];
    snprintf(text, sizeof text, "%s\t%s", Relative(from), Relative(to));
    LogLine("R", text);
}
#define RENAME_LIKE(name, params, from, to, args)      \
    int name params                                    \
    {                                                  \
        REAL(name);                                    \
        if (!UnderRoot(from)) return real_##name args; \
        if (Inject("rename")) return -1;               \
        const int done = real_##name args;             \
        if (done == 0) LogRename(from, to);            \
        return done;                                   \
    }
RENAME_LIKE(rename, (const char* p, const char* q), p, q, (p, q))
RENAME_LIKE(renameat, (int d, const char* p, int e, const char* q), p, q, (d, p, e, q))
RENAME_LIKE(renameat2, (int d, const char* p, int e, const char* q, unsigned f), p, q, (d, p, e, q, f))
PATH_CALL(int, link, "link", (const char* p, const char* q), p, (p, q))
