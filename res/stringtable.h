// SPDX-License-Identifier: MIT
#pragma once

#include "res/resource.h"

// The text of string nID in UTF-8, or nullptr when the table has none. A command's string
// is its status-bar prompt, then optionally "\n" and its tooltip.
const char* LoadResString(UINT nID);

// The What's This text of a command's button or of a window (by its id), or nullptr.
const char* LoadWhatsThisString(UINT nID);
