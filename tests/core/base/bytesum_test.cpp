// SPDX-License-Identifier: MIT
#include "base/bytesum.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Sizes of 2^63 and more carry into the high word on almost every add; the sum must come
// out exact whichever thread's add carries.
TEST(ByteSumTest, ThreadsAddingHugeCountsGetTheExactSum) {
    const ByteCount nHuge = (ByteCount(1) << 63) + 12345;
    const ByteCount nWide = (ByteCount(3) << 64) + 7;  // a batch's own sum may pass 64 bits
    constexpr int kThreads = 4;
    constexpr int kAdds = 20000;
    CByteSum sum;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kAdds; ++i) {
                sum.Add(t % 2 == 0 ? nHuge : nWide);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(sum.Get(), (nHuge + nWide) * (kThreads / 2) * kAdds);
    sum.Reset();
    EXPECT_EQ(sum.Get(), 0u);
}

}  // namespace
