// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <streambuf>

// An output buffer over a file descriptor that it does not own, for writing a stream into a
// pipe, a device or a file made without a name, where a file stream cannot go. The first
// failed write ends the writing; GetError gives its errno value.
class CDescriptorWriter : public std::streambuf {
public:
    explicit CDescriptorWriter(int nFile);
    ~CDescriptorWriter() override;
    CDescriptorWriter(const CDescriptorWriter&) = delete;
    CDescriptorWriter& operator=(const CDescriptorWriter&) = delete;

    // 0 while every write went through; else the errno value of the one that failed.
    int GetError() const { return m_nError; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes out what is buffered; false once a write has failed.
    bool Drain();

    int m_nFile;
    int m_nError = 0;
    std::array<char, 64 * 1024> m_buffer{};
};
