// SPDX-License-Identifier: MIT
#pragma once

#include <zlib.h>

#include <array>
#include <istream>
#include <streambuf>

// A gzip stream read as what it holds: an input buffer over another stream that inflates as
// it goes, so that a compressed file is never held whole. Several members in a row are read
// as one, as gzip -d does. A stream that is not gzip, or that is cut short or corrupt, ends
// there; GetFailure says why.
class CGunzipBuffer : public std::streambuf {
public:
    explicit CGunzipBuffer(std::istream& in);
    ~CGunzipBuffer() override;
    CGunzipBuffer(const CGunzipBuffer&) = delete;
    CGunzipBuffer& operator=(const CGunzipBuffer&) = delete;

    enum class EFailure { kNone, kCannotStart, kCutShort, kCorrupt };
    EFailure GetFailure() const { return m_eFailure; }
    // Whether bytes start as gzip does.
    static bool IsGzip(std::istream& in);

protected:
    int_type underflow() override;

private:
    std::istream& m_in;
    z_stream m_stream{};
    std::array<char, 64 * 1024> m_compressed{};
    std::array<char, 256 * 1024> m_plain{};
    EFailure m_eFailure = EFailure::kNone;
    bool m_bEnded = false;
};
