// SPDX-License-Identifier: MIT
#include "base/longpath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

// Opens a folder by walking its path with openat: the descriptor in hand is the parent for the
// next component and is closed after that open, whether it worked or not, so the kernel gets one
// name at a time.
int OpenAtRetrying(int nParent, const char* pszName, int nFlags) {
    int nFolder;
    do {
        nFolder = openat(nParent, pszName, nFlags);
    } while (nFolder < 0 && errno == EINTR);
    return nFolder;
}

int OpenLongPath(std::string_view path, int nLastFlags) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    constexpr int kSearch = O_PATH | O_DIRECTORY | O_CLOEXEC;
    int nFolder = OpenAtRetrying(AT_FDCWD, path.front() == '/' ? "/" : ".", kSearch);
    while (nFolder >= 0 && !path.empty()) {
        const std::size_t nStart = path.find_first_not_of('/');
        if (nStart == std::string_view::npos) {
            break;
        }
        path.remove_prefix(nStart);
        const std::size_t nEnd = std::min(path.find('/'), path.size());
        const std::string strComponent(path.substr(0, nEnd));
        path.remove_prefix(nEnd);
        // In "a/b//" only slashes follow b, so b is the last component and gets nLastFlags.
        const bool bLast = path.find_first_not_of('/') == std::string_view::npos;
        const int nChild = OpenAtRetrying(nFolder, strComponent.c_str(),
                                          bLast ? nLastFlags | O_DIRECTORY | O_CLOEXEC : kSearch);
        // close may change errno, which must still say why openat failed.
        const int nError = errno;
        close(nFolder);
        errno = nError;
        nFolder = nChild;
    }
    return nFolder;
}
