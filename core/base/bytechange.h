// SPDX-License-Identifier: MIT
#pragma once

#include "base/bytecount.h"

// The signed difference between two byte counts, as a size and a direction: a 128-bit count
// leaves no room for a sign.
struct CByteChange {
    ByteCount m_nBytes = 0;  // how much it grew or shrank
    bool m_bShrunk = false;  // the later count is the smaller; never set when m_nBytes is 0

    // What was nBefore and is now nAfter.
    static constexpr CByteChange Between(ByteCount nBefore, ByteCount nAfter) {
        return nAfter >= nBefore ? CByteChange{nAfter - nBefore, false}
                                 : CByteChange{nBefore - nAfter, true};
    }

    // By the signed value: the largest shrink first, the largest growth last.
    friend constexpr bool operator<(const CByteChange& a, const CByteChange& b) {
        if (a.m_bShrunk != b.m_bShrunk) {
            return a.m_bShrunk;
        }
        return a.m_bShrunk ? a.m_nBytes > b.m_nBytes : a.m_nBytes < b.m_nBytes;
    }
    friend constexpr bool operator==(const CByteChange&, const CByteChange&) = default;
};
