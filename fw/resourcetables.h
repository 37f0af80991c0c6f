// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "fw/menudefs.h"

// The program's tables as the framework reads them: the program implements this over its
// own data and hands it to the application object, so that the framework names no table of
// the program's. The returned pointers and references stay valid as long as the tables do.
class CResourceTables {
public:
    virtual ~CResourceTables() = default;

    // The text of string nID in UTF-8, or nullptr when the table has none. A command's
    // string is its status-bar prompt, then optionally "\n" and its tooltip.
    virtual const char* String(UINT nID) const = 0;
    // The What's This text of a command's button or of a window (by its id), or nullptr.
    virtual const char* WhatsThis(UINT nID) const = 0;
    // The top-level items of menu nID; empty for a menu that the program does not have.
    virtual const std::vector<CMenuItemDef>& Menu(UINT nID) const = 0;
    virtual const std::vector<CAcceleratorDef>& Accelerators() const = 0;
    // The tool bar's buttons in order, ID_SEPARATOR for a gap; image i of the bitmap belongs
    // to the i-th button that is not a separator.
    virtual const std::vector<UINT>& ToolBarButtons() const = 0;
    // The status bar's panes in order.
    virtual const std::vector<CIndicatorDef>& StatusBarIndicators() const = 0;

    // The tables in force: the running application's, else those a CScopedResourceTables
    // put in force, else empty ones (no strings, no menus).
    static const CResourceTables& InForce();
};

// Puts tables in force for code that runs without an application (a test of a widget),
// for as long as it lives; the one it replaced comes back after.
class CScopedResourceTables {
public:
    explicit CScopedResourceTables(const CResourceTables& tables);
    ~CScopedResourceTables();
    CScopedResourceTables(const CScopedResourceTables&) = delete;
    CScopedResourceTables& operator=(const CScopedResourceTables&) = delete;

private:
    const CResourceTables* m_pPrevious;
};
