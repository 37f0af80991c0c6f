// SPDX-License-Identifier: MIT
#pragma once

#include "fw/resourcetables.h"

// The program's string table, menus, accelerators, tool bar and status bar, as the framework
// reads them. Holds nothing of its own: every table is static data of res/.
class CBraskTables : public CResourceTables {
public:
    const char* String(UINT nID) const override;
    const char* WhatsThis(UINT nID) const override;
    const std::vector<CMenuItemDef>& Menu(UINT nID) const override;
    const std::vector<CAcceleratorDef>& Accelerators() const override;
    const std::vector<UINT>& ToolBarButtons() const override;
    const std::vector<CIndicatorDef>& StatusBarIndicators() const override;
};
