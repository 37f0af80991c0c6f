// SPDX-License-Identifier: MIT
#include "fw/cmdtarget.h"

#include "fw/winapp.h"

bool CCmdTarget::OnCmdMsg(UINT nID, CCmdUI* pCmdUI) {
    const auto it = m_commands.find(nID);
    if (it == m_commands.end() || (!it->second.m_handler && !it->second.m_update)) {
        return false;
    }
    // What runs out in a handler is caught before it could unwind through Qt's frames.
    if (pCmdUI == nullptr) {
        if (it->second.m_handler) {
            AfxGuardResources([&] { it->second.m_handler(nID); });
        }
    } else if (it->second.m_update) {
        AfxGuardResources([&] { it->second.m_update(pCmdUI); });
    }
    return true;
}

void CCmdTarget::OnCommand(UINT nID, std::function<void()> handler) {
    m_commands[nID].m_handler = [handler = std::move(handler)](UINT) { handler(); };
}

void CCmdTarget::OnCommandRange(UINT nFirstID, UINT nLastID, std::function<void(UINT)> handler) {
    for (UINT nID = nFirstID; nID <= nLastID; ++nID) {
        m_commands[nID].m_handler = handler;
    }
}

void CCmdTarget::OnUpdateCommand(UINT nID, std::function<void(CCmdUI*)> handler) {
    m_commands[nID].m_update = std::move(handler);
}
