// SPDX-License-Identifier: MIT
#include "fw/startresources.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>

#include <system_error>
#include <thread>

#include "fw/memoryreserve.h"

namespace {

// The soft limit of address space, or RLIM_INFINITY.
rlim_t AddressSpaceLimit() {
    rlimit limit{};
    return getrlimit(RLIMIT_AS, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

}  // namespace

void CStartResources::Prepare() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    if (AddressSpaceLimit() == RLIM_INFINITY) {
        return;  // without a limit, address space that is only reserved costs nothing
    }
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) == 0) {
        pthread_attr_setstacksize(&attr, kThreadStackBytes);
        pthread_setattr_default_np(&attr);
        pthread_attr_destroy(&attr);
    }
}

std::string CStartResources::FindShortage() {
    std::string strShortage = FindDescriptorShortage();
    if (strShortage.empty()) {
        strShortage = FindAddressSpaceShortage();
    }
    if (strShortage.empty()) {
        strShortage = FindThreadShortage();
    }
    return strShortage;
}

std::string CStartResources::FindDescriptorShortage() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= rlim_t{kMinDescriptors}) {
        return {};
    }
    return "too few file descriptors for the window (ulimit -n " + std::to_string(files.rlim_cur) +
           "; it needs " + std::to_string(kMinDescriptors) + ")";
}

// Reserving the toolkit's share, without touching it, tells whether the limit leaves it.
std::string CStartResources::FindAddressSpaceShortage() {
    const rlim_t nLimit = AddressSpaceLimit();
    if (nLimit == RLIM_INFINITY) {
        return {};
    }
    if (CMemoryReserve::IsAvailable(kToolkitBytes)) {
        return {};
    }
    return "too little address space for the window (ulimit -v " + std::to_string(nLimit / 1024) +
           " leaves less than the " + std::to_string(kToolkitBytes / 1024) +
           " KiB that the toolkit takes to start)";
}

std::string CStartResources::FindThreadShortage() {
    try {
        std::thread([] {}).join();
    } catch (const std::system_error& e) {
        return std::string("cannot start a thread for the window (") + e.code().message() + ")";
    }
    return {};
}
