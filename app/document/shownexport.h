// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "files/ncduimport.h"
#include "model/keptfolderrows.h"

// An export being shown, and the file it came from.
struct CShownExport {
    CNcduImport::CExport m_export;
    std::string m_strFile;  // absolute
    // Its folder is here, with the device and inode it had where it was made: the item
    // commands may act on what is shown.
    bool m_bOnDisk = false;
    CKeptFolderRows m_rows;
};
