// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <streambuf>

class CScanProgress;

// An input buffer over an open file descriptor that counts into a progress the bytes taken
// from the file (for a gzip file, the compressed ones) and ends the stream, as if the file
// ended there, once a stop is asked for: both the result file's reading and the export reader
// stop between two chunks. A pipe or FIFO is waited on in short polls, so that a stop also
// ends a wait for a writer that never comes. Seeking goes back within the chunk in hand,
// which is the file's start until that chunk is full: enough to look at a file's first bytes
// and read it again from its start.
class CFileReadBuffer : public std::streambuf {
public:
    // nFile stays the caller's; progress must outlive the buffer.
    CFileReadBuffer(int nFile, CScanProgress& progress, bool bPipe);

    // The errno of a read that failed, or 0.
    int GetError() const { return m_nError; }
    // Whether the stream ended because a stop was asked for.
    bool IsStopped() const { return m_bStopped; }

    static constexpr std::size_t kChunkBytes = 64 * 1024;

protected:
    int_type underflow() override;
    pos_type seekoff(off_type nOffset, std::ios_base::seekdir eDir,
                     std::ios_base::openmode eMode) override;
    pos_type seekpos(pos_type nPos, std::ios_base::openmode eMode) override;

private:
    // Waits until the pipe has bytes or its end, or a stop is asked for; false on a stop.
    bool WaitForPipe();
    bool IsStopAsked();

    int m_nFile;
    CScanProgress& m_progress;
    bool m_bPipe;
    int m_nError = 0;
    bool m_bStopped = false;
    std::uint64_t m_nChunkStart = 0;  // the file's offset of the chunk's first byte
    std::array<char, kChunkBytes> m_chunk{};
};
