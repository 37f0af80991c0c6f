// SPDX-License-Identifier: MIT
#include "document/folderhistory.h"

#include <utility>

// Moves places between two stacks that each keep their latest place at the back. Record pushes the
// place just left and empties the forward stack, while Back and Forward run the same Step with the
// stacks swapped. A stack that grows past 64 places drops its oldest from the front.
void CFolderHistory::Record(CHistoryPlace left) {
    if (left.m_strFolder.empty()) {
        return;  // nothing was shown yet
    }
    m_forward.clear();
    m_back.push_back(std::move(left));
    if (m_back.size() > s_nMaxBack) {
        m_back.pop_front();
    }
}

CFolderHistory::CStep CFolderHistory::Back(CHistoryPlace current, const CIsThere& isThere) {
    return Step(m_back, m_forward, std::move(current), isThere);
}

CFolderHistory::CStep CFolderHistory::Forward(CHistoryPlace current, const CIsThere& isThere) {
    return Step(m_forward, m_back, std::move(current), isThere);
}

CFolderHistory::CStep CFolderHistory::Step(std::deque<CHistoryPlace>& from,
                                           std::deque<CHistoryPlace>& to, CHistoryPlace current,
                                           const CIsThere& isThere) {
    CStep step;
    // With A, B, C in from and C gone, C goes to m_gone, B becomes m_place and A stays for the
    // next step.
    while (!from.empty()) {
        CHistoryPlace place = std::move(from.back());
        from.pop_back();
        if (isThere(place.m_strFolder)) {
            step.m_place = std::move(place);
            break;
        }
        step.m_gone.push_back(std::move(place.m_strFolder));
    }
    if (step.m_place) {
        to.push_back(std::move(current));
        if (to.size() > s_nMaxBack) {
            to.pop_front();
        }
    }
    return step;
}

void CFolderHistory::Clear() {
    m_back.clear();
    m_forward.clear();
}
