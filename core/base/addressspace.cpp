// SPDX-License-Identifier: MIT
#include "base/addressspace.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

// The room between what is held and the limit, or nothing without a limit.
std::optional<std::size_t> Room() {
    const std::optional<std::size_t> nLimit = CAddressSpace::Limit();
    if (!nLimit) {
        return std::nullopt;
    }
    const std::size_t nInUse = CAddressSpace::InUse();
    // Usage can exceed a limit that was lowered after the memory was mapped; the room is then 0,
    // where the unsigned subtraction would wrap to a huge value.
    return nInUse < *nLimit ? *nLimit - nInUse : 0;
}

}  // namespace

void CAddressSpace::CapMallocArenas() {
    if (std::getenv("MALLOC_ARENA_MAX") != nullptr) {
        return;
    }
    int nArenas = kArenas;
    if (const std::optional<std::size_t> nRoom = Room()) {
        // A room of 1 GiB gives 256 MiB / 64 MiB = 4 arenas. A room of 0 still enters this branch,
        // as the optional holds a value, and is raised to 1.
        nArenas = static_cast<int>(std::clamp<std::size_t>(*nRoom / 4 / kArenaBytes, 1, kArenas));
    }
    mallopt(M_ARENA_MAX, nArenas);
}

int CAddressSpace::AffordableWorkers(int nWanted) {
    const std::optional<std::size_t> nRoom = Room();
    // Zero or negative requests become one worker here, which also keeps the upper bound of the
    // clamp below from falling under its lower one.
    if (!nRoom || nWanted <= 1) {
        return std::max(1, nWanted);
    }
    // With 400 MiB of room and stacks of 8 MiB plus a 4 KiB guard, 200 MiB affords 24 workers.
    const std::size_t nAfforded = *nRoom / 2 / StackBytes();
    return static_cast<int>(
        std::clamp<std::size_t>(nAfforded, 1, static_cast<std::size_t>(nWanted)));
}

std::optional<std::size_t> CAddressSpace::Limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

// The first figure of /proc/self/statm: the pages mapped, reserved ones included, as the
// limit counts them.
std::size_t CAddressSpace::InUse() {
    std::ifstream statm("/proc/self/statm");
    // Stays 0 when the file cannot be read, and Room then counts the whole limit as free.
    std::size_t nPages = 0;
    statm >> nPages;
    return nPages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t CAddressSpace::StackBytes() {
    std::size_t nStack = 8u << 20;  // glibc's default under the usual ulimit -s
    std::size_t nGuard = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    pthread_attr_t attributes;
    // On failure the figures set above stand, and there is no attribute object to destroy.
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &nStack);
        pthread_attr_getguardsize(&attributes, &nGuard);
        pthread_attr_destroy(&attributes);
    }
    return nStack + nGuard;
}
