// SPDX-License-Identifier: MIT
#include "files/descriptorwriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <string>

#include "base/filedescriptor.h"

namespace {

// Bytes of every value, more than the buffer holds, so that they go out in several writes.
std::string Pattern(std::size_t nBytes) {
    std::string text(nBytes, '\0');
    for (std::size_t i = 0; i < nBytes; ++i) {
        text[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return text;
}

std::string ReadAll(int nFile) {
    std::string text;
    char buffer[4096];
    lseek(nFile, 0, SEEK_SET);
    for (ssize_t n; (n = read(nFile, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace

TEST(DescriptorWriterTest, WhatIsWrittenArrivesWholeAndInOrder) {
    char szPath[] = "/tmp/brask-writer-XXXXXX";
    const CFileDescriptor file(mkstemp(szPath));
    ASSERT_TRUE(file.IsOpen());
    unlink(szPath);
    const std::string text = Pattern(200'000);
    {
        CDescriptorWriter writer(file.Get());
        std::ostream out(&writer);
        out.write(text.data(), 70'000);
        out << text.substr(70'000);
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(writer.GetError(), 0);
    }
    EXPECT_EQ(ReadAll(file.Get()), text);
}

// The first failure is kept and fails the stream, however much is written after it.
TEST(DescriptorWriterTest, AFailedWriteFailsTheStreamWithItsError) {
    const CFileDescriptor full(open("/dev/full", O_WRONLY | O_CLOEXEC));
    if (!full.IsOpen()) {
        GTEST_SKIP() << "no /dev/full";
    }
    CDescriptorWriter writer(full.Get());
    std::ostream out(&writer);
    out << Pattern(100'000);
    out.flush();
    EXPECT_FALSE(out.good());
    EXPECT_EQ(writer.GetError(), ENOSPC);
}
