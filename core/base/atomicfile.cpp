// SPDX-License-Identifier: MIT
#include "base/atomicfile.h"

#include "base/filedescriptor.h"
#include "base/filetarget.h"

int WriteFileAtomically(const std::string& strPath, std::string_view bytes) {
    CFileTarget target;
    if (!target.Open(strPath).empty()) {
        return target.GetError();
    }
    // The target drops what was written unless the commit goes through.
    if (const int nError = CFileDescriptor::WriteAll(target.GetDescriptor(), bytes); nError != 0) {
        return nError;
    }
    return target.Commit().empty() ? 0 : target.GetError();
}
