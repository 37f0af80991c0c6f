// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// A share in per mille as per cent with one decimal, a blank and "%": 250.0 -> "25.0 %".
// The decimal point is "." whatever the locale.
std::string FormatPercent(double dPermille);
