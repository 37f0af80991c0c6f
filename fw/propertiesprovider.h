// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <string>

class QWidget;

// Shows an item's properties for the "properties" verb (see CShellExecute): what they are
// is the program's to say. The framework has checked that the item is there, and hands over
// what it read of it.
class CPropertiesProvider {
public:
    virtual ~CPropertiesProvider() = default;

    // The properties of the item at strPath, whose status is status (as lstat, or fstat of
    // nItem, gave it), in a dialog owned by pOwner. nItem is the item open (O_PATH will do),
    // to be read through instead of strPath, or -1.
    virtual void ShowProperties(const std::string& strPath, const struct stat& status,
                                QWidget* pOwner, int nItem) = 0;
};
