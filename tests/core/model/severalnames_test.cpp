// SPDX-License-Identifier: MIT
#include "model/severalnames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

// A name found: the inode (device 1 unless told), its space, and the child it lies below.
struct CName {
    std::uint64_t m_nInode;
    std::uint64_t m_nAllocated;
    std::size_t m_nChild;
    // Last, so that a case on device 1 can leave it out. The identity passed to CSeveralNames has
    // the device first.
    std::uint64_t m_nDevice = 1;
};

using CShares = std::map<std::size_t, std::uint64_t>;  // child -> disk bytes given to it

// Adds up instead of assigning, so a child holding several inodes gets their sum, and an inode
// handed out twice shows as too much. A share of 0 bytes still makes a key, which the empty file's
// case expects.
CShares TakeShares(CSeveralNames& names) {
    CShares shares;
    names.TakeAll(
        [&](std::size_t nChild, std::uint64_t nAllocated) { shares[nChild] += nAllocated; });
    return shares;
}

void AddAll(CSeveralNames& names, const std::vector<CName>& found) {
    for (const CName& name : found) {
        names.Add({name.m_nDevice, name.m_nInode}, name.m_nAllocated, name.m_nChild);
    }
}

struct CCase {
    const char* m_pszWhat;
    std::vector<CName> m_found;
    CShares m_expected;
};

// In "two inodes", inode 7 lies in children 4 and 2 and goes to 2, while inode 8 lies in 0 and 4
// and goes to 0. Child 4 gets nothing and must have no key at all.
std::vector<CCase> Cases() {
    return {
        {"met last in its first child", {{7, 4096, 3}, {7, 4096, 1}, {7, 4096, 2}}, {{1, 4096}}},
        {"two names in one child", {{7, 512, 2}, {7, 512, 2}}, {{2, 512}}},
        {"two inodes", {{7, 100, 4}, {8, 200, 0}, {7, 100, 2}, {8, 200, 4}}, {{0, 200}, {2, 100}}},
        {"one inode number on two devices", {{7, 10, 3}, {7, 20, 1, 2}}, {{1, 20}, {3, 10}}},
        {"an empty file", {{9, 0, 5}, {9, 0, 6}}, {{5, 0}}},
    };
}

}  // namespace

// The lowest child number wins, whatever the order of adding: met in children 3, 1 and 2, the 4096
// bytes go to 1.
TEST(SeveralNamesTest, EachInodeGoesOnceToTheFirstChildHoldingAName) {
    for (const CCase& c : Cases()) {
        CSeveralNames names;
        AddAll(names, c.m_found);
        EXPECT_EQ(TakeShares(names), c.m_expected) << c.m_pszWhat;
    }
}

// The rows of a kept folder meet the children in listing order, and ask as they go.
TEST(SeveralNamesTest, InListingOrderTheFirstNameMetTakesTheSpace) {
    for (CCase c : Cases()) {
        // IsFirstName says yes to whoever asks first, so the answer matches TakeAll only if lower
        // children ask earlier. Unsorted, the first case would give its space to child 3.
        std::stable_sort(c.m_found.begin(), c.m_found.end(),
                         [](const CName& a, const CName& b) { return a.m_nChild < b.m_nChild; });
        CSeveralNames names;
        CShares shares;
        for (const CName& name : c.m_found) {
            if (names.IsFirstName({name.m_nDevice, name.m_nInode})) {
                shares[name.m_nChild] += name.m_nAllocated;
            }
        }
        EXPECT_EQ(shares, c.m_expected) << c.m_pszWhat;
    }
}

TEST(SeveralNamesTest, TakingOrClearingForgetsEveryInode) {
    CSeveralNames names;
    AddAll(names, {{1, 10, 0}, {2, 20, 1}});
    EXPECT_EQ(TakeShares(names), (CShares{{0, 10}, {1, 20}}));
    // The first take emptied the collection; a second one must not hand out the same space again.
    EXPECT_TRUE(TakeShares(names).empty());
    AddAll(names, {{1, 10, 3}});
    // Adding a name does not count as asking: inode 1 was added just above and is still a first
    // name.
    EXPECT_TRUE(names.IsFirstName({1, 1}));
    names.Clear();
    // Had Clear kept the name in child 3, that lower number would win here instead of 5.
    AddAll(names, {{1, 10, 5}});  // a name of a later scan is not held back by one of before
    EXPECT_EQ(TakeShares(names), (CShares{{5, 10}}));
    EXPECT_TRUE(names.IsFirstName({1, 1}));
    // The question itself is remembered, so the same one asked again gets the opposite answer.
    EXPECT_FALSE(names.IsFirstName({1, 1}));
}

// The workers of a scan add names in whatever order they reach them.
TEST(SeveralNamesTest, NamesAddedFromManyThreadsInAnyOrderGiveTheSameShares) {
    std::vector<CName> found;
    for (std::uint64_t nInode = 0; nInode < 500; ++nInode) {
        // Each inode gets its own start and stride: inode 9 starts at child 2 and goes on in steps
        // of 7 to 9, 16, 23, 30 and 37.
        for (std::size_t nChild = nInode % 7; nChild < 40; nChild += 3 + nInode % 5) {
            found.push_back({nInode, 512 * (nInode + 1), nChild});
        }
    }
    // Works out the expected shares in one thread with a plain map, independently of the class
    // under test.
    std::map<std::uint64_t, CName> first;  // by inode: its name in the lowest child
    for (const CName& name : found) {
        const auto [it, bNew] = first.emplace(name.m_nInode, name);
        if (!bNew && name.m_nChild < it->second.m_nChild) {
            it->second = name;
        }
    }
    CShares expected;
    for (const auto& [nInode, name] : first) {
        expected[name.m_nChild] += name.m_nAllocated;
    }

    // A fixed seed, so a failure can be repeated with the same order of names.
    std::shuffle(found.begin(), found.end(), std::mt19937(26));
    CSeveralNames names;
    constexpr std::size_t kThreads = 8;
    std::vector<std::thread> threads;
    for (std::size_t nThread = 0; nThread < kThreads; ++nThread) {
        threads.emplace_back([&, nThread] {
            // Thread n takes names n, n + 8, n + 16 and so on, so each is added exactly once. The
            // vector is only read; names is the one object the threads change together.
            for (std::size_t i = nThread; i < found.size(); i += kThreads) {
                const CName& name = found[i];
                names.Add({name.m_nDevice, name.m_nInode}, name.m_nAllocated, name.m_nChild);
            }
        });
    }
    for (std::thread& thread : threads) {
        // All adding must be over before the shares are taken, and the threads use locals of this
        // test by reference.
        thread.join();
    }
    EXPECT_EQ(TakeShares(names), expected);
}

TEST(SeveralNamesTest, OnlyAFileOfMoreThanOneNameFallsUnderTheRule) {
    EXPECT_FALSE(CSeveralNames::Has(0));  // removed, still open
    EXPECT_FALSE(CSeveralNames::Has(1));
    EXPECT_TRUE(CSeveralNames::Has(2));
    EXPECT_TRUE(CSeveralNames::Has(UINT64_MAX));
}
