// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string_view>

#include "trash/trashcan.h"

// What the window says when a move of strPath to the trash failed: the item stays, and why.
// A trash that was refused is named with the reason ("the trash folder X is a link" and the
// like); any other failure gives the system's text for its errno value.
QString TrashFailureText(const CTrashResult& result, std::string_view strPath);
