// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>

// What the scan's workers reserve of the address space, which a limit on it (ulimit -v,
// RLIMIT_AS) bounds: each thread's stack, and each of glibc's malloc arenas, 64 MiB a piece
// whether used or not. Left alone, 32 workers reserve over 2 GiB before the scan's data
// takes a byte, and a limit of a few hundred MiB ends the scan out of memory.
class CAddressSpace {
public:
    // The arenas that malloc may make: eight, which serve the workers as fast as one each
    // (see bench/README.md), and under a limit only as many as a quarter of the room left
    // holds (one at least: the main arena, which reserves nothing ahead). MALLOC_ARENA_MAX
    // in the environment wins. Call before any thread starts: arenas made stay.
    static void CapMallocArenas();
    // The workers that the room left under the limit affords, at most nWanted and one at
    // least: their stacks take at most half of it, the rest is for the scan's data.
    static int AffordableWorkers(int nWanted);

    // The limit on the address space, or nothing when there is none.
    static std::optional<std::size_t> Limit();
    // The address space that this process holds now.
    static std::size_t InUse();
    // What a thread's stack takes, its guard included.
    static std::size_t StackBytes();

    static constexpr int kArenas = 8;
    static constexpr std::size_t kArenaBytes = 64u << 20;  // glibc's HEAP_MAX_SIZE on 64 bits
};
