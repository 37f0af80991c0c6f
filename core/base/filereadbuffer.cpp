// SPDX-License-Identifier: MIT
#include "base/filereadbuffer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "base/scanprogress.h"

namespace {

constexpr int kPollMs = 50;  // how soon a stop ends a wait on a pipe

}  // namespace

CFileReadBuffer::CFileReadBuffer(int nFile, CScanProgress& progress, bool bPipe)
    : m_nFile(nFile), m_progress(progress), m_bPipe(bPipe) {
    setg(m_chunk.data(), m_chunk.data(), m_chunk.data());
}

bool CFileReadBuffer::IsStopAsked() {
    m_bStopped = m_bStopped || m_progress.IsAbortRequested();
    return m_bStopped;
}

// A FIFO that no writer has opened yet polls as empty, not as ended, so this also waits for
// the first writer.
bool CFileReadBuffer::WaitForPipe() {
    pollfd waited{m_nFile, POLLIN, 0};
    while (!IsStopAsked()) {
        if (::poll(&waited, 1, kPollMs) != 0) {
            return true;  // bytes, the end, or an error that the read then says
        }
    }
    return false;
}

// The chunk fills up before it starts again, so that what was read of it can be read again.
CFileReadBuffer::int_type CFileReadBuffer::underflow() {
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (m_nError != 0 || IsStopAsked()) {
        return traits_type::eof();
    }
    if (egptr() == m_chunk.data() + m_chunk.size()) {
        m_nChunkStart += m_chunk.size();
        setg(m_chunk.data(), m_chunk.data(), m_chunk.data());
    }
    for (;;) {
        if (m_bPipe && !WaitForPipe()) {
            return traits_type::eof();
        }
        char* pEnd = egptr();
        const ssize_t nRead =
            ::read(m_nFile, pEnd, static_cast<std::size_t>(m_chunk.data() + m_chunk.size() - pEnd));
        if (nRead > 0) {
            m_progress.Add(0, static_cast<std::uint64_t>(nRead), 0);
            setg(eback(), gptr(), pEnd + nRead);
            return traits_type::to_int_type(*gptr());
        }
        if (nRead == 0) {
            return traits_type::eof();
        }
        if (errno != EINTR && errno != EAGAIN) {
            m_nError = errno;
            return traits_type::eof();
        }
    }
}

CFileReadBuffer::pos_type CFileReadBuffer::seekoff(off_type nOffset, std::ios_base::seekdir eDir,
                                                   std::ios_base::openmode eMode) {
    const auto nHere = static_cast<off_type>(m_nChunkStart) + (gptr() - eback());
    if (eDir == std::ios_base::cur) {
        return seekpos(pos_type(nHere + nOffset), eMode);
    }
    if (eDir == std::ios_base::beg) {
        return seekpos(pos_type(nOffset), eMode);
    }
    return pos_type(off_type(-1));
}

CFileReadBuffer::pos_type CFileReadBuffer::seekpos(pos_type nPos, std::ios_base::openmode eMode) {
    const auto nOffset = static_cast<off_type>(nPos) - static_cast<off_type>(m_nChunkStart);
    if ((eMode & std::ios_base::in) == 0 || nOffset < 0 || nOffset > egptr() - eback()) {
        return pos_type(off_type(-1));
    }
    setg(eback(), eback() + nOffset, egptr());
    return nPos;
}
