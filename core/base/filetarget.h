// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

#include "base/filedescriptor.h"
#include "base/pendingremoval.h"

// Where a file's bytes (an export, a saved result) are written, found from the path given as a
// shell's redirection would find it, but without ever leaving a half-written file in a good
// one's place:
// - a FIFO or a character device (a terminal, /dev/null) is written into as it is;
// - /dev/stdout, /dev/fd/N and /proc/self/fd/N write into this process's descriptor N, as
//   "-" does, whatever it leads to;
// - a symbolic link is followed to its target, which the export replaces; the link stays;
// - a file (new, or one that exists) is written beside its name first, without a name where
//   the file system allows it (O_TMPFILE), and given the name at once when complete. One that
//   exists keeps its permissions (never wider, and no set-ID bits) and its owner and group
//   where this process may give them; a new one gets what the umask leaves of 0666.
// A file written under a name of its own meanwhile is removed on every error, and should
// SIGINT, SIGTERM or SIGHUP end the process.
class CFileTarget {
public:
    // bUnnamedFirst false makes the file under a name of its own even where the file system
    // could make it without one (for tests of that way).
    explicit CFileTarget(bool bUnnamedFirst = true) : m_bUnnamedFirst(bUnnamedFirst) {}
    // Drops what was written unless Commit went through.
    ~CFileTarget();
    CFileTarget(const CFileTarget&) = delete;
    CFileTarget& operator=(const CFileTarget&) = delete;

    // Opens strPath for writing (a FIFO's opening waits for its reader). Returns why it could
    // not, or "".
    std::string Open(const std::string& strPath);
    // The descriptor to write into, owned here; < 0 before Open succeeded.
    int GetDescriptor() const { return m_file.Get(); }
    // Whether what is written goes straight to the path (a FIFO, a device, a descriptor).
    bool IsWrittenDirectly() const { return m_eWay == EWay::kDirect; }
    // Whether the file being written has a name of its own until Commit (none with O_TMPFILE).
    bool HasTemporaryName() const { return !m_strTemporary.empty(); }
    // Makes what was written the file at the path (for a direct target: closes it). Returns
    // why it could not, or "": after a failure nothing written is left on disk.
    std::string Commit();
    // Drops what was written, where that can be done.
    void Abandon();
    // The errno value of the last failure of Open or Commit (EINVAL for a kind of file that is
    // never written into), or 0.
    int GetError() const { return m_nError; }

private:
    enum class EWay { kNone, kDirect, kUnnamed, kNamed };

    // Keeps nError for GetError and gives its text.
    std::string Fail(int nError);
    std::string OpenKind(const std::string& strPath, const struct stat& st);
    std::string OpenDirect(const std::string& strPath);
    std::string OpenDuplicate(int nFile);
    // A file in strPath's folder to become strPath; pExisting is the file there now, if any.
    std::string OpenReplacement(const std::string& strPath, const struct stat* pExisting);
    int OpenUnnamed(mode_t nMode);
    int OpenNamed(mode_t nMode);
    // Gives the file being written the name strName in the folder; 0 or the errno value.
    int LinkUnnamed(const std::string& strName) const;
    // The file without a name, linked in under a name of its own and then renamed over the
    // target, which exists.
    int LinkUnnamedOver();
    void DropTemporaryName();

    bool m_bUnnamedFirst;
    EWay m_eWay = EWay::kNone;
    CFileDescriptor m_file;
    CFileDescriptor m_folder;    // where the file is made (O_PATH)
    std::string m_strName;       // the target's name in m_folder
    std::string m_strTemporary;  // the name that the file has there until it is the target's
    bool m_bTargetExists = false;
    int m_nError = 0;
    std::optional<CPendingRemoval> m_pendingRemoval;
};
