// SPDX-License-Identifier: MIT
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtTest>
#include <string>

// Files and scripts that stand in for the desktop's helper programs in the shell tests.

// Creates a file with exactly these name bytes (QFile would go through a QString).
inline void MakeFile(const std::string& strPath, const std::string& strContent = {}) {
    const int fd = ::open(strPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, strPath.c_str());
    QCOMPARE(::write(fd, strContent.data(), strContent.size()),
             static_cast<ssize_t>(strContent.size()));
    ::close(fd);
}

inline void MakeExecutable(const std::string& strPath, const std::string& strScript) {
    MakeFile(strPath, strScript);
    QCOMPARE(::chmod(strPath.c_str(), 0755), 0);
}
