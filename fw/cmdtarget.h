// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>

#include "fw/fwids.h"

// The state of a command as its update handler sets it, for a menu item, a tool bar button
// or an accelerator.
class CCmdUI {
public:
    explicit CCmdUI(UINT nID) : m_nID(nID) {}
    void Enable(bool bOn = true) { m_bEnabled = bOn; }
    // 0 unchecked, 1 checked; never called leaves the item as it is.
    void SetCheck(int nCheck = 1) { m_nCheck = nCheck; }

    UINT m_nID;
    bool m_bEnabled = true;
    int m_nCheck = -1;
};

// Something that handles commands. Each target keeps a table from command id to handler
// and, optionally, to an update handler that sets the command's enabled state.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // With pCmdUI null, carries out nID; otherwise lets the update handler set pCmdUI (a
    // command without one is enabled). Returns whether this target has the command. A
    // window passes on to the targets behind it when it does not. Memory or a system
    // resource that runs out in a handler goes to AfxResourceFailure.
    virtual bool OnCmdMsg(UINT nID, CCmdUI* pCmdUI);

protected:
    void OnCommand(UINT nID, std::function<void()> handler);
    void OnCommandRange(UINT nFirstID, UINT nLastID, std::function<void(UINT)> handler);
    void OnUpdateCommand(UINT nID, std::function<void(CCmdUI*)> handler);

private:
    struct CCommandEntry {
        std::function<void(UINT)> m_handler;
        std::function<void(CCmdUI*)> m_update;
    };
    std::map<UINT, CCommandEntry> m_commands;
};
