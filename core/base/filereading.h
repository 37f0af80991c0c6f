// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "base/scanprogress.h"

// A file read on a thread of its own, so that whoever waits for it (a window) goes on
// drawing, shows how far it got and may stop it. A regular file is read, and so is a pipe or
// FIFO, as it comes; a folder, a device or a socket is refused without waiting (ENOTSUP, or
// EISDIR for a folder). The progress counts the bytes taken from the file; its stop request
// ends the file early for the reader, between two chunks.
class CFileReading {
public:
    // What the thread does with the file: in holds it from its start; nSize is its size, for
    // a file that has one. It must own what it fills (a stopped reading may end after the
    // object is gone), and it is never called for a file that cannot be opened.
    using CRead = std::function<void(std::istream& in, std::optional<std::uint64_t> nSize)>;

    // Starts the thread on strPath; throws std::system_error when no thread can start.
    CFileReading(const std::string& strPath, CRead read);
    // Asks for a stop; a thread held in a call that the system does not cut short (a slow
    // network or FUSE file) is left to end by itself.
    ~CFileReading();
    CFileReading(const CFileReading&) = delete;
    CFileReading& operator=(const CFileReading&) = delete;

    // Waits up to timeout; true once the reading has ended, or a stop has been asked for
    // (what it read is then not to be used).
    bool WaitFor(std::chrono::milliseconds timeout);
    // Readable once the thread has ended, for an event loop to sleep on. A stop ends WaitFor
    // at once without it: whoever asks for a stop calls WaitFor again. Throws
    // std::system_error when no descriptor is left.
    int GetDoneDescriptor();
    // The bytes read so far, and the stop request.
    CScanProgress& GetProgress();
    // The file's size, once opened, when it has one.
    std::optional<std::uint64_t> GetSize() const;

    // Once WaitFor has returned true: whether it was stopped, and otherwise the errno of
    // opening or reading the file (0 when read to its end).
    bool IsStopped() const;
    int GetError() const;

private:
    struct CState;
    static void Run(const std::shared_ptr<CState>& pState, const std::string& strPath,
                    const CRead& read);

    std::shared_ptr<CState> m_pState;
};
