// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "res/resource.h"

// One item of a menu resource: a command, a separator (no text) or a sub-menu (items).
struct CMenuItemDef {
    UINT m_nID = 0;
    const char* m_pszText = nullptr;  // "&" marks the access key, "\t" precedes the shortcut
    bool m_bGrayed = false;
    std::vector<CMenuItemDef> m_items;
    // One of a group of choices: the radio items next to each other form the group.
    bool m_bRadio = false;

    bool IsSeparator() const { return m_pszText == nullptr; }
};

// The menu resource nID (IDR_MAINFRAME or IDR_POPUP_ITEM): its top-level items.
const std::vector<CMenuItemDef>& LoadMenuResource(UINT nID);

// One entry of the accelerator table: a key in the portable form of QKeySequence.
struct CAcceleratorDef {
    const char* m_pszKey;
    UINT m_nID;
};
const std::vector<CAcceleratorDef>& LoadAccelerators();

// The tool bar's buttons in order, ID_SEPARATOR for a gap; image i of the bitmap belongs
// to the i-th button that is not a separator.
const std::vector<UINT>& LoadToolBarButtons();

// The status bar's panes in order: the message pane, the result file compared with and the
// measure shown, then the lock indicators.
const std::vector<UINT>& StatusBarIndicators();
