// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

// Goes into a new temporary folder and back to the one before at its end, whatever the
// checks found; the folder goes too, with what a test left in it.
class CTemporaryWorkingFolder {
public:
    CTemporaryWorkingFolder() {
        m_bMade =
            getcwd(m_szBefore, sizeof m_szBefore) != nullptr && mkdtemp(m_szFolder) != nullptr;
        m_bEntered = m_bMade && chdir(m_szFolder) == 0;
    }
    ~CTemporaryWorkingFolder() {
        if (m_bEntered) {
            EXPECT_EQ(chdir(m_szBefore), 0);
        }
        if (m_bMade) {
            std::error_code error;
            std::filesystem::remove_all(m_szFolder, error);
        }
    }
    CTemporaryWorkingFolder(const CTemporaryWorkingFolder&) = delete;
    CTemporaryWorkingFolder& operator=(const CTemporaryWorkingFolder&) = delete;

    bool IsEntered() const { return m_bEntered; }
    std::string GetPath() const { return m_szFolder; }

private:
    char m_szBefore[PATH_MAX] = {};
    char m_szFolder[32] = "/tmp/brask-cwd-XXXXXX";
    bool m_bMade = false;
    bool m_bEntered = false;
};
