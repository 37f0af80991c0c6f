// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "files/importfailure.h"

// Why an export cannot be read, as the window says it, with the byte where reading stopped.
QString ImportFailureText(const CImportFailure& failure);
