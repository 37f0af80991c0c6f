// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "fw/menudefs.h"
#include "res/resource.h"

// The menu resource nID (IDR_MAINFRAME or IDR_POPUP_ITEM): its top-level items.
const std::vector<CMenuItemDef>& LoadMenuResource(UINT nID);

// The accelerator table: every key and the command it gives.
const std::vector<CAcceleratorDef>& LoadAccelerators();

// The tool bar's buttons in order, ID_SEPARATOR for a gap; image i of the bitmap belongs
// to the i-th button that is not a separator.
const std::vector<UINT>& LoadToolBarButtons();

// The status bar's panes in order, each with its name for assistive technologies: the message
// pane, the result file compared with and the measure shown, then the lock indicators.
const std::vector<CIndicatorDef>& StatusBarIndicators();
