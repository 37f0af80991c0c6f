// SPDX-License-Identifier: MIT
// Preloaded into brask by the export tests, to stand for what a test cannot choose:
// - BRASK_TEST_NO_TMPFILE=1: a file system without O_TMPFILE (NFS, vfat, many FUSE ones);
// - BRASK_TEST_STOP_AT_RENAME=1: the process stops itself (SIGSTOP) as it is about to give
//   a finished file its name, so that a signal can be sent at exactly that point.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

static int Wanted(const char* pszName) {
    const char* pszValue = getenv(pszName);
    return pszValue != NULL && strcmp(pszValue, "1") == 0;
}

static int OpenAt(const char* pszReal, int nFolder, const char* pszPath, int nFlags, mode_t nMode) {
    if ((nFlags & O_TMPFILE) == O_TMPFILE && Wanted("BRASK_TEST_NO_TMPFILE")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    int (*real)(int, const char*, int, ...) = dlsym(RTLD_NEXT, pszReal);
    return real(nFolder, pszPath, nFlags, nMode);
}

int openat(int nFolder, const char* pszPath, int nFlags, ...) {
    va_list args;
    va_start(args, nFlags);
    const mode_t nMode = (nFlags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
    va_end(args);
    return OpenAt("openat", nFolder, pszPath, nFlags, nMode);
}

int openat64(int nFolder, const char* pszPath, int nFlags, ...) {
    va_list args;
    va_start(args, nFlags);
    const mode_t nMode = (nFlags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
    va_end(args);
    return OpenAt("openat64", nFolder, pszPath, nFlags, nMode);
}

int renameat(int nFromFolder, const char* pszFrom, int nToFolder, const char* pszTo) {
    if (Wanted("BRASK_TEST_STOP_AT_RENAME")) {
        raise(SIGSTOP);
    }
    int (*real)(int, const char*, int, const char*) = dlsym(RTLD_NEXT, "renameat");
    return real(nFromFolder, pszFrom, nToFolder, pszTo);
}
