// SPDX-License-Identifier: MIT
// Emptying frees what it says, measured by the file system itself: in a tmpfs of a private
// mount namespace, made by a child process, so that no mount of the machine is touched and
// nothing outside the child ever sees this one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/support/trashstatefixture.h"
#include "removal/posixremovalsystem.h"
#include "trash/trashcan.h"
#include "trash/trashemptier.h"
#include "trash/trashfolder.h"
#include "trash/trashledger.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileBytes = 16 << 20;

std::string Why(const char* pszWhat) {
    return std::string(pszWhat) + ": " + std::strerror(errno);
}

std::uint64_t FreeBytes(const fs::path& mount) {
    struct statvfs vfs {};
    return ::statvfs(mount.c_str(), &vfs) == 0
               ? static_cast<std::uint64_t>(vfs.f_bfree) * vfs.f_frsize
               : 0;
}

std::uint64_t BlocksOf(const fs::path& entry) {
    struct stat st {};
    return ::lstat(entry.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_blocks) * 512 : 0;
}

// Enters a mount namespace of its own: as root directly, else as root of a new user
// namespace. "" or why neither was granted.
std::string EnterPrivateMounts() {
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        return Why("unshare");
    }
    // Nothing mounted here may reach the namespace it came from.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return Why("make private");
    }
    return {};
}

// In the child: trash a 16 MiB file into a trash on the tmpfs at mount, empty Brask's items,
// and check the free blocks grew by exactly what the file and its information file held.
std::string TrashAndEmpty(const fs::path& mount) {
    if (std::string strWhy = EnterPrivateMounts(); !strWhy.empty()) {
        return strWhy;
    }
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64m,mode=0700") != 0) {
        return Why("mount tmpfs");
    }
    ::setenv("XDG_DATA_HOME", (mount / "data").c_str(), 1);
    fs::create_directories(mount / "data");
    fs::create_directories(mount / "items");
    const fs::path item = mount / "items/big";
    std::ofstream(item, std::ios::binary) << std::string(kFileBytes, 'b');
    const CTrashResult moved = CTrashCan::MoveToTrash(item.string());
    if (moved.m_nError != 0) {
        return std::string("move: ") + std::strerror(moved.m_nError);
    }
    const fs::path trash = mount / "data/Trash";
    const std::string strName = fs::path(moved.m_strTrashed).filename().string();
    const std::uint64_t nHeld =
        BlocksOf(trash / "files" / strName) + BlocksOf(trash / "info" / (strName + ".trashinfo"));
    if (BlocksOf(trash / "files" / strName) < kFileBytes) {
        return "the tmpfs gave the file fewer blocks than its bytes";
    }
    struct stat st {};
    ::lstat((trash / "files" / strName).c_str(), &st);
    const CTrashedItem trashed{
        trash.string(),
        strName,
        {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
        nHeld};
    const std::uint64_t nBefore = FreeBytes(mount);
    CPosixRemovalSystem system;
    CTrashEmptier emptier(system);
    const CTrashFolder folder(AT_FDCWD, trash.c_str(), trash.string());
    const CTrashEmptied emptied = emptier.EmptyOurs(folder, {trashed});
    const std::uint64_t nAfter = FreeBytes(mount);
    if (!emptied.IsWhole() || emptied.m_nItems != 1) {
        return "the emptying was not whole";
    }
    if (nAfter - nBefore != nHeld) {
        return "freed " + std::to_string(nAfter - nBefore) + " bytes, held " +
               std::to_string(nHeld);
    }
    return "ok";
}

class TrashFreedSpaceTest : public CTrashStateFixture {};

TEST_F(TrashFreedSpaceTest, EmptyingFreesExactlyWhatTheItemHeld) {
    const fs::path mount = m_base / "mount";
    fs::create_directories(mount);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t nChild = ::fork();
    ASSERT_GE(nChild, 0);
    if (nChild == 0) {
        ::close(pipeEnds[0]);
        const std::string strResult = TrashAndEmpty(mount);
        const ssize_t nWritten = ::write(pipeEnds[1], strResult.data(), strResult.size());
        ::_exit(nWritten == static_cast<ssize_t>(strResult.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string strResult;
    char buffer[256];
    ssize_t nRead = 0;
    while ((nRead = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        strResult.append(buffer, static_cast<std::size_t>(nRead));
    }
    ::close(pipeEnds[0]);
    int nStatus = 0;
    ASSERT_EQ(::waitpid(nChild, &nStatus, 0), nChild);
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    // A kernel that grants neither namespace fails here with its reason: CI runs as root.
    EXPECT_EQ(strResult, "ok");
    // The mount lived and died with the child.
    EXPECT_TRUE(fs::is_empty(mount));
}

}  // namespace
