// SPDX-License-Identifier: MIT
#include "base/filetarget.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

namespace {

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;
constexpr int kNameTries = 100;
constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The folder and the last component of strPath: "a/b" gives "a" and "b", "b" gives "." and
// "b", "/b" gives "/" and "b".
std::pair<std::string, std::string> SplitPath(const std::string& strPath) {
    const std::size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos) {
        return {".", strPath};
    }
    return {nSlash == 0 ? "/" : strPath.substr(0, nSlash), strPath.substr(nSlash + 1)};
}

// Where the link strLink points, read as the kernel would from the link's folder.
std::optional<std::string> LinkTarget(const std::string& strLink) {
    std::string strTarget(PATH_MAX, '\0');
    const ssize_t nLength = readlink(strLink.c_str(), strTarget.data(), strTarget.size());
    if (nLength < 0 || static_cast<std::size_t>(nLength) >= strTarget.size()) {
        if (nLength >= 0) {
            errno = ENAMETOOLONG;
        }
        return std::nullopt;
    }
    strTarget.resize(static_cast<std::size_t>(nLength));
    if (strTarget.starts_with('/')) {
        return strTarget;
    }
    return SplitPath(strLink).first + '/' + strTarget;
}

// N when strLink is one of this process's descriptor links (/proc/self/fd/N, reached from
// /dev/stdout or /dev/fd/N): what it leads to may be a pipe, a socket or a deleted file, and
// only the descriptor itself writes where the caller's redirection meant.
int OwnDescriptorNamed(const std::string& strLink) {
    const auto [strFolder, strName] = SplitPath(strLink);
    if (strName.empty() || strName.size() > 9 ||
        !std::all_of(strName.begin(), strName.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    char* pszFolder = realpath(strFolder.c_str(), nullptr);
    if (pszFolder == nullptr) {
        return -1;
    }
    const bool bOwn = std::string(pszFolder) == "/proc/" + std::to_string(getpid()) + "/fd";
    free(pszFolder);
    return bOwn ? std::stoi(strName) : -1;
}

// strName with random letters after it, short enough for a name.
std::string TemporaryName(const std::string& strName) {
    static thread_local std::minstd_rand s_random{std::random_device{}()};
    std::string strTemporary = strName.substr(0, NAME_MAX - 8) + '.';
    std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
    for (int i = 0; i < 6; ++i) {
        strTemporary += kNameCharacters[pick(s_random)];
    }
    return strTemporary;
}

// The existing file's permissions, owner and group on nFile. A group that cannot be kept takes
// the group's bits with it: they would go to this process's group instead.
int KeepModeAndOwner(int nFile, const struct stat& existing) {
    struct stat made;
    if (fstat(nFile, &made) != 0) {
        return errno;
    }
    const bool bOwnerKept = (made.st_uid == existing.st_uid && made.st_gid == existing.st_gid) ||
                            fchown(nFile, existing.st_uid, existing.st_gid) == 0;
    const bool bGroupKept = bOwnerKept || made.st_gid == existing.st_gid ||
                            fchown(nFile, static_cast<uid_t>(-1), existing.st_gid) == 0;
    const mode_t nMode = existing.st_mode & (bGroupKept ? 0777 : 0707);
    return fchmod(nFile, nMode) == 0 ? 0 : errno;
}

}  // namespace

std::string CFileTarget::Fail(int nError) {
    m_nError = nError;
    return std::strerror(nError);
}

CFileTarget::~CFileTarget() {
    Abandon();
}

std::string CFileTarget::Open(const std::string& strPath) {
    if (strPath.empty()) {
        return Fail(ENOENT);
    }
    std::string strTarget = strPath;
    for (int nLinks = 0;; ++nLinks) {
        struct stat st;
        if (lstat(strTarget.c_str(), &st) != 0) {
            return errno == ENOENT ? OpenReplacement(strTarget, nullptr) : Fail(errno);
        }
        if (!S_ISLNK(st.st_mode)) {
            return OpenKind(strTarget, st);
        }
        if (const int nFile = OwnDescriptorNamed(strTarget); nFile >= 0) {
            return OpenDuplicate(nFile);
        }
        if (nLinks == kMaxLinks) {
            return Fail(ELOOP);
        }
        std::optional<std::string> strNext = LinkTarget(strTarget);
        if (!strNext) {
            return Fail(errno);
        }
        strTarget = std::move(*strNext);
    }
}

std::string CFileTarget::OpenKind(const std::string& strPath, const struct stat& st) {
    if (S_ISREG(st.st_mode)) {
        return OpenReplacement(strPath, &st);
    }
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
        return OpenDirect(strPath);
    }
    if (S_ISDIR(st.st_mode)) {
        return Fail(EISDIR);
    }
    // A block device or a socket: neither is written into, nor replaced by a file.
    m_nError = EINVAL;
    return "neither a file, a FIFO nor a character device";
}

std::string CFileTarget::OpenDirect(const std::string& strPath) {
    CFileDescriptor file(open(strPath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (!file.IsOpen() || fstat(file.Get(), &st) != 0) {
        return Fail(errno);
    }
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
        m_nError = ESTALE;
        return "it was replaced while it was opened";
    }
    m_file = std::move(file);
    m_eWay = EWay::kDirect;
    return {};
}

std::string CFileTarget::OpenDuplicate(int nFile) {
    CFileDescriptor file(fcntl(nFile, F_DUPFD_CLOEXEC, 0));
    if (!file.IsOpen()) {
        return Fail(errno);
    }
    m_file = std::move(file);
    m_eWay = EWay::kDirect;
    return {};
}

std::string CFileTarget::OpenReplacement(const std::string& strPath, const struct stat* pExisting) {
    auto [strFolder, strName] = SplitPath(strPath);
    if (strName.empty() || strName == "." || strName == "..") {
        return Fail(EISDIR);
    }
    m_folder = CFileDescriptor(open(strFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder.IsOpen()) {
        return Fail(errno);
    }
    m_strName = std::move(strName);
    m_bTargetExists = pExisting != nullptr;
    // The umask applies to a new file's mode; an existing file's is set as it was below.
    const mode_t nMode = 0666;
    int nFile = -1;
    if (m_bUnnamedFirst) {
        nFile = OpenUnnamed(nMode);
        if (nFile < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return Fail(errno);  // the folder refuses any new file
        }
    }
    if (nFile < 0) {
        nFile = OpenNamed(nMode);
    }
    if (nFile < 0) {
        return Fail(errno);
    }
    m_file = CFileDescriptor(nFile);
    if (pExisting != nullptr) {
        if (const int nError = KeepModeAndOwner(nFile, *pExisting); nError != 0) {
            Abandon();
            return Fail(nError);
        }
    }
    return {};
}

// -1 with errno EOPNOTSUPP, EISDIR or EINVAL where the file system or the kernel cannot make
// such a file, or it could not be given its name later.
int CFileTarget::OpenUnnamed(mode_t nMode) {
    const int nFile = openat(m_folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, nMode);
    if (nFile < 0) {
        return -1;
    }
    // Linking it in goes through /proc, or needs CAP_DAC_READ_SEARCH; without either only a
    // named file can be given its name.
    const std::string strLink = "/proc/self/fd/" + std::to_string(nFile);
    if (access(strLink.c_str(), F_OK) != 0 && geteuid() != 0) {
        close(nFile);
        errno = EOPNOTSUPP;
        return -1;
    }
    m_eWay = EWay::kUnnamed;
    return nFile;
}

int CFileTarget::OpenNamed(mode_t nMode) {
    for (int nTry = 0; nTry < kNameTries; ++nTry) {
        std::string strTemporary = TemporaryName(m_strName);
        const int nFile = openat(m_folder.Get(), strTemporary.c_str(),
                                 O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, nMode);
        if (nFile >= 0) {
            m_strTemporary = std::move(strTemporary);
            m_pendingRemoval.emplace(m_folder.Get(), m_strTemporary);
            m_eWay = EWay::kNamed;
            return nFile;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

int CFileTarget::LinkUnnamed(const std::string& strName) const {
    const std::string strLink = "/proc/self/fd/" + std::to_string(m_file.Get());
    if (linkat(AT_FDCWD, strLink.c_str(), m_folder.Get(), strName.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
        return 0;
    }
    const int nError = errno;
    if (nError == EEXIST) {
        return EEXIST;
    }
    if (linkat(m_file.Get(), "", m_folder.Get(), strName.c_str(), AT_EMPTY_PATH) == 0) {
        return 0;
    }
    return errno == EEXIST ? EEXIST : nError;
}

int CFileTarget::LinkUnnamedOver() {
    for (int nTry = 0; nTry < kNameTries; ++nTry) {
        std::string strTemporary = TemporaryName(m_strName);
        const int nError = LinkUnnamed(strTemporary);
        if (nError == EEXIST) {
            continue;
        }
        if (nError != 0) {
            return nError;
        }
        m_strTemporary = std::move(strTemporary);
        m_pendingRemoval.emplace(m_folder.Get(), m_strTemporary);
        if (renameat(m_folder.Get(), m_strTemporary.c_str(), m_folder.Get(), m_strName.c_str()) !=
            0) {
            return errno;
        }
        m_pendingRemoval.reset();
        m_strTemporary.clear();
        return 0;
    }
    return EEXIST;
}

std::string CFileTarget::Commit() {
    if (m_eWay == EWay::kNone) {
        return Fail(EBADF);
    }
    const EWay eWay = std::exchange(m_eWay, EWay::kNone);
    // Written out before it takes the name, so that a crash leaves the old file or the new
    // one, never an empty one.
    int nError = eWay != EWay::kDirect && fsync(m_file.Get()) != 0 ? errno : 0;
    if (nError == 0 && eWay == EWay::kUnnamed) {
        nError = m_bTargetExists ? EEXIST : LinkUnnamed(m_strName);
        nError = nError == EEXIST ? LinkUnnamedOver() : nError;
    }
    if (const int nCloseError = m_file.Close(); nError == 0) {
        nError = nCloseError;
    }
    if (nError == 0 && eWay == EWay::kNamed &&
        renameat(m_folder.Get(), m_strTemporary.c_str(), m_folder.Get(), m_strName.c_str()) != 0) {
        nError = errno;
    }
    if (nError != 0) {
        DropTemporaryName();
        return Fail(nError);
    }
    m_pendingRemoval.reset();
    m_strTemporary.clear();
    return {};
}

void CFileTarget::Abandon() {
    m_eWay = EWay::kNone;
    DropTemporaryName();
    m_file = CFileDescriptor();
}

void CFileTarget::DropTemporaryName() {
    if (!m_strTemporary.empty()) {
        unlinkat(m_folder.Get(), m_strTemporary.c_str(), 0);
        m_strTemporary.clear();
    }
    m_pendingRemoval.reset();
}
