// SPDX-License-Identifier: MIT
#include "base/addressspace.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

// The exit status of check run in a child process.
int InChild(const std::function<bool()>& check) {
    const pid_t nChild = fork();
    if (nChild == 0) {
        _exit(check() ? 0 : 1);
    }
    int nStatus = 0;
    if (nChild < 0 || waitpid(nChild, &nStatus, 0) != nChild || !WIFEXITED(nStatus)) {
        return -1;
    }
    return WEXITSTATUS(nStatus);
}

bool LimitRoomTo(std::size_t nRoom) {
    const rlim_t nLimit = CAddressSpace::InUse() + nRoom;
    const rlimit limit{nLimit, nLimit};
    return setrlimit(RLIMIT_AS, &limit) == 0 && CAddressSpace::Limit() == nLimit;
}

TEST(AddressSpaceTest, WithoutALimitEveryWorkerWantedStarts) {
    if (CAddressSpace::Limit()) {
        GTEST_SKIP() << "this test runs under a limit on the address space";
    }
    EXPECT_EQ(CAddressSpace::AffordableWorkers(32), 32);
    EXPECT_EQ(CAddressSpace::AffordableWorkers(0), 1);
    EXPECT_GT(CAddressSpace::InUse(), 0u);
    EXPECT_GE(CAddressSpace::StackBytes(), 64u * 1024);
}

// Under a limit the workers' stacks take at most half of the room left, and one worker is
// always there.
TEST(AddressSpaceTest, UnderALimitTheStacksTakeAtMostHalfOfTheRoom) {
    const std::size_t nStack = CAddressSpace::StackBytes();
    struct CCase {
        std::size_t m_nRoom;
        int m_nWanted;
        int m_nAfforded;
    };
    const CCase cases[] = {
        {7 * nStack, 32, 3},  // half of 3.5 stacks' room again
        {7 * nStack, 2, 2},  {nStack, 32, 1}, {0, 32, 1}, {65 * nStack, 32, 32},
    };
    for (const CCase& test : cases) {
        SCOPED_TRACE(std::to_string(test.m_nRoom / nStack) + " stacks of room");
        EXPECT_EQ(InChild([&] {
                      return LimitRoomTo(test.m_nRoom) &&
                             CAddressSpace::AffordableWorkers(test.m_nWanted) == test.m_nAfforded;
                  }),
                  0);
    }
}

}  // namespace
