// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "files/importfailure.h"

// Why an export cannot be read, in the report's English, with the byte where it stopped.
std::string ImportFailureEnglish(const CImportFailure& failure);
