// SPDX-License-Identifier: MIT
// What Brask moves to the trash, the desktop's own tools list and restore: GLib's gio (through
// gvfs, on a session bus of its own) and trash-cli, with the trash in the test's folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/support/trashtestbase.h"
#include "trash/trashcan.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The program on PATH, or "" when there is none.
std::string FindProgram(const std::string& strName) {
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "");
    std::string strFolder;
    while (std::getline(path, strFolder, ':')) {
        const std::string strProgram = strFolder + "/" + strName;
        if (!strFolder.empty() && ::access(strProgram.c_str(), X_OK) == 0) {
            return strProgram;
        }
    }
    return {};
}

// Runs args (the program searched on PATH) with strInput on its standard input; its standard
// output when it exits with 0, else nothing. The environment is the test's.
std::optional<std::string> RunTool(const std::vector<std::string>& args,
                                   const std::string& strInput = "") {
    int input[2], output[2];
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<char*> argv;
    for (const std::string& strArg : args) {
        argv.push_back(const_cast<char*>(strArg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t nChild = 0;
    const int nSpawn = posix_spawnp(&nChild, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    // The input is a line or two: the pipe takes it without waiting for the reader.
    const bool bWritten = ::write(input[1], strInput.data(), strInput.size()) ==
                          static_cast<ssize_t>(strInput.size());
    ::close(input[1]);
    std::string strOutput;
    char buffer[4096];
    for (ssize_t nRead; (nRead = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        strOutput.append(buffer, static_cast<std::size_t>(nRead));
    }
    ::close(output[0]);
    int nStatus = 0;
    if (nSpawn != 0 || ::waitpid(nChild, &nStatus, 0) != nChild || !bWritten) {
        return std::nullopt;
    }
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0 ? std::optional(strOutput)
                                                           : std::nullopt;
}

std::vector<std::string> Lines(const std::string& strText) {
    std::vector<std::string> lines;
    std::istringstream text(strText);
    for (std::string strLine; std::getline(text, strLine);) {
        lines.push_back(strLine);
    }
    return lines;
}

// gio's text for a byte string: bytes outside printable ASCII, and "\\", as "\\xNN".
std::string UnescapeBytes(const std::string& strText) {
    std::string strBytes;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        if (strText.compare(i, 2, "\\x") == 0 && i + 4 <= strText.size()) {
            strBytes += static_cast<char>(std::stoi(strText.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            strBytes += strText[i];
        }
    }
    return strBytes;
}

class TrashToolsTest : public CTrashTestBase {
protected:
    void SetUp() override {
        CTrashTestBase::SetUp();
        std::string strDays;
        for (int n = 0; n < 20; ++n) {
            strDays += "\xE6\x97\xA5";
        }
        m_trashed = {{"report 1.txt", "twelve bytes"},
                     {std::string(250, 'n'), "long name"},
                     {strDays + ".txt", "days"},
                     {"photos", ""}};
        for (const auto& [strName, strBytes] : m_trashed) {
            if (strBytes.empty()) {
                WriteText(m_items / strName / "a.jpg", std::string(5000, 'a'));
            } else {
                WriteText(m_items / strName, strBytes);
            }
            const fs::path item = m_items / strName;
            const auto nBytes =
                strBytes.empty() ? std::optional<std::uint64_t>(5000) : std::nullopt;
            ASSERT_EQ(CTrashCan::MoveToTrash(item.string(), nBytes).m_nError, 0) << strName;
            m_paths.insert(item.string());
        }
    }

    // The item is back where it was, with its bytes, and gone from the trash.
    void ExpectRestored(const std::string& strName) {
        const auto it = std::find_if(m_trashed.begin(), m_trashed.end(),
                                     [&](const auto& item) { return item.first == strName; });
        ASSERT_NE(it, m_trashed.end());
        const fs::path item = m_items / strName;
        EXPECT_EQ(ReadText(it->second.empty() ? item / "a.jpg" : item),
                  it->second.empty() ? std::string(5000, 'a') : it->second);
        EXPECT_EQ(std::distance(fs::directory_iterator(m_trash / "files"), {}), 3);
        EXPECT_EQ(std::distance(fs::directory_iterator(m_trash / "info"), {}), 3);
    }

    // Adds strPath when it lies in the test's folder: the tools list every trash they find, and
    // another mount of the machine may hold one.
    void InsertOurs(std::set<std::string>& paths, const std::string& strPath) const {
        if (strPath.starts_with(m_base.string() + "/")) {
            paths.insert(strPath);
        }
    }

    std::vector<std::pair<std::string, std::string>> m_trashed;  // name and bytes ("" a folder)
    std::set<std::string> m_paths;                               // where they were
};

TEST_F(TrashToolsTest, GioListsAndRestoresThem) {
    if (FindProgram("gio").empty() || FindProgram("dbus-run-session").empty()) {
        GTEST_SKIP() << "gio or dbus-run-session is missing (packages libglib2.0-bin, dbus)";
    }
    if (!fs::exists("/usr/libexec/gvfsd-trash")) {
        GTEST_SKIP() << "gio reaches the trash through gvfs, which is missing (package gvfs)";
    }
    // gvfs starts on the session bus; a bus of its own keeps it to this test's environment.
    const auto list = RunTool({"dbus-run-session", "--", "gio", "trash", "--list"});
    ASSERT_TRUE(list.has_value());
    std::set<std::string> paths;
    std::string strLongUri;
    for (const std::string& strLine : Lines(*list)) {  // "trash:///name\t/original/path"
        const std::size_t nTab = strLine.find('\t');
        ASSERT_NE(nTab, std::string::npos) << strLine;
        InsertOurs(paths, UnescapeBytes(strLine.substr(nTab + 1)));
        if (strLine.ends_with(std::string(250, 'n'))) {
            strLongUri = strLine.substr(0, nTab);
        }
    }
    EXPECT_EQ(paths, m_paths);
    ASSERT_FALSE(strLongUri.empty());
    ASSERT_TRUE(RunTool({"dbus-run-session", "--", "gio", "trash", "--restore", strLongUri}));
    ExpectRestored(std::string(250, 'n'));
}

TEST_F(TrashToolsTest, TrashCliListsAndRestoresThem) {
    if (FindProgram("trash-list").empty() || FindProgram("trash-restore").empty()) {
        GTEST_SKIP() << "trash-list or trash-restore is missing (package trash-cli)";
    }
    const auto list = RunTool({"trash-list"});
    ASSERT_TRUE(list.has_value());
    std::set<std::string> paths;
    for (const std::string& strLine : Lines(*list)) {  // "2024-01-02 03:04:05 /original/path"
        ASSERT_GT(strLine.size(), 20u) << strLine;
        InsertOurs(paths, strLine.substr(20));
    }
    EXPECT_EQ(paths, m_paths);
    // It lists what was trashed from the path given and asks which one to restore.
    const fs::path folder = m_items / "photos";
    ASSERT_TRUE(RunTool({"trash-restore", folder.string()}, "0\n"));
    ExpectRestored("photos");
}

// The trash at the top of another file system, as trash-cli finds it through the mount table.
TEST_F(TrashToolsTest, TrashCliListsAndRestoresFromTheTopOfAMount) {
    if (FindProgram("trash-list").empty() || FindProgram("trash-restore").empty()) {
        GTEST_SKIP() << "trash-list or trash-restore is missing (package trash-cli)";
    }
    const fs::path top = m_base / "volume";
    if (!MountTmpfs(top)) {
        GTEST_SKIP() << m_strNoMount;
    }
    WriteText(top / "sub/on volume", "volume bytes");
    const CTrashResult result = CTrashCan::MoveToTrash((top / "sub/on volume").string());
    ASSERT_EQ(result.m_nError, 0);
    ASSERT_EQ(result.m_strTrashed, (top / ".Trash-0/files/on volume").string());
    const auto list = RunTool({"trash-list"});
    ASSERT_TRUE(list.has_value());
    const std::vector<std::string> lines = Lines(*list);
    const std::string strPath = (top / "sub/on volume").string();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& strLine) { return strLine.ends_with(strPath); }),
              1);
    ASSERT_TRUE(RunTool({"trash-restore", (top / "sub").string()}, "0\n"));
    EXPECT_EQ(ReadText(top / "sub/on volume"), "volume bytes");
    EXPECT_TRUE(fs::is_empty(top / ".Trash-0/info"));
}

}  // namespace
