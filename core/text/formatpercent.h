// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "base/bytecount.h"

// nPart's share of nWhole in per mille; 0.0 when nWhole is 0, not 0/0.
double SharePermille(ByteCount nPart, ByteCount nWhole);

// A share in per mille as per cent with one decimal, a blank and "%": 250.0 -> "25.0 %".
// The decimal point is "." whatever the locale.
std::string FormatPercent(double dPermille);
