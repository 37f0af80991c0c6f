// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

// Owns one file descriptor and closes it at the end of its life; movable, not copyable.
class CFileDescriptor {
public:
    CFileDescriptor() = default;
    // Takes nFile (an open descriptor, or < 0 for none).
    explicit CFileDescriptor(int nFile) : m_nFile(nFile) {}
    CFileDescriptor(CFileDescriptor&& other) noexcept : m_nFile(std::exchange(other.m_nFile, -1)) {}
    CFileDescriptor& operator=(CFileDescriptor&& other) noexcept {
        std::swap(m_nFile, other.m_nFile);
        return *this;
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    ~CFileDescriptor() {
        if (m_nFile >= 0) {
            ::close(m_nFile);
        }
    }

    // The descriptor, still owned here; < 0 for none.
    int Get() const { return m_nFile; }
    bool IsOpen() const { return m_nFile >= 0; }
    // Closes the descriptor now, for a caller that needs to know how that went (a file system
    // that writes late says it there): 0 or the errno value. Closed either way.
    int Close() {
        const int nFile = std::exchange(m_nFile, -1);
        return nFile < 0 || ::close(nFile) == 0 || errno == EINTR ? 0 : errno;
    }

    // Writes the whole of text, going on after a short write or a signal; 0 or the errno value.
    int WriteAll(std::string_view text) const { return WriteAll(m_nFile, text); }
    // The same into nFile, a descriptor owned elsewhere.
    static int WriteAll(int nFile, std::string_view text) {
        while (!text.empty()) {
            const ssize_t nWritten = ::write(nFile, text.data(), text.size());
            if (nWritten < 0 && errno != EINTR) {
                return errno;
            }
            text.remove_prefix(nWritten > 0 ? static_cast<std::size_t>(nWritten) : 0);
        }
        return 0;
    }

private:
    int m_nFile = -1;
};
