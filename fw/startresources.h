// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

// What the window needs of the process's limits before Qt starts. Qt does not survive the
// want of a descriptor, a thread or address space while it starts (GLib aborts, or a wait
// for a thread that never started blocks for good), so the window checks first and says
// what is missing.
class CStartResources {
public:
    // Descriptors a scan leaves free for the toolkit (see CFolderUsage::SetDescriptorReserve):
    // what it may open while the window waits for the scan (fonts, memory shared with the X
    // server, D-Bus, wake-ups of new threads).
    static constexpr int kToolkitReserve = 12;
    // Descriptors the window needs in all: those the toolkit holds once it is up (standard
    // streams, X connection, D-Bus, wake-ups, inotify; about 12), the reserve, and a few for
    // the scan.
    static constexpr int kMinDescriptors = 16 + kToolkitReserve + 4;
    // Address space the toolkit maps as it starts (its plugins, fonts, threads and first
    // window), in bytes.
    static constexpr std::size_t kToolkitBytes = std::size_t{64} << 20;
    // Stack of each thread other than the main one under a limit of address space, in bytes:
    // the default (ulimit -s, 8 MiB) takes several times what the program could use.
    static constexpr std::size_t kThreadStackBytes = std::size_t{1} << 20;

    // Raises the soft limit of open files to the hard one, and under a limit of address
    // space (ulimit -v) makes threads cheaper in it: smaller stacks, and one malloc arena
    // for all instead of 64 MiB reserved by each thread. Call before any thread starts.
    static void Prepare();
    // "" when the window can start; else what is missing, for a line "brask: ...".
    static std::string FindShortage();

private:
    static std::string FindDescriptorShortage();
    static std::string FindAddressSpaceShortage();
    static std::string FindThreadShortage();
};
