// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string_view>

#include "items/itemresolver.h"

// What the window says when an item command did nothing to strPath because the resolution
// refused it: the item, then why (the folder read is elsewhere now, a link on the way, a kind
// or an object other than the row's...). eRow is what the row said the item was.
QString ItemRefusalText(const CResolvedItem& item, std::string_view strPath, EItemKind eRow);
// The same for a path too long to hand to a helper program.
QString PathTooLongText(std::string_view strPath);
