// SPDX-License-Identifier: MIT
#include "res/brasktables.h"

#include "res/menus.h"
#include "res/stringtable.h"

// Answers the framework's table requests by forwarding each to a loader function of res/.
const char* CBraskTables::String(UINT nID) const {
    return LoadResString(nID);
}

const char* CBraskTables::WhatsThis(UINT nID) const {
    return LoadWhatsThisString(nID);
}

const std::vector<CMenuItemDef>& CBraskTables::Menu(UINT nID) const {
    return LoadMenuResource(nID);
}

const std::vector<CAcceleratorDef>& CBraskTables::Accelerators() const {
    return LoadAccelerators();
}

const std::vector<UINT>& CBraskTables::ToolBarButtons() const {
    return LoadToolBarButtons();
}

const std::vector<CIndicatorDef>& CBraskTables::StatusBarIndicators() const {
    // The leading :: picks the free function; without it the name finds this member, which would
    // call itself without end.
    return ::StatusBarIndicators();
}
