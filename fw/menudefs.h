// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "fw/fwids.h"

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

// One entry of the accelerator table: a key in the portable form of QKeySequence.
struct CAcceleratorDef {
    const char* m_pszKey;
    UINT m_nID;
};

// One pane of the status bar: its id (ID_SEPARATOR for the message pane), and the string
// that names it for assistive technologies (the message pane's describes it instead, as its
// name is the text it shows).
struct CIndicatorDef {
    UINT m_nID;
    UINT m_nNameID;
};
