// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <QDialog>
#include <optional>
#include <string>

#include "engine/foldercontents.h"

class QFormLayout;

// What the file system says about one item: its path, size, type, owner, group, permissions
// and times, as lstat gives them (a symbolic link is shown as itself, not as what it points
// to). A folder's size is what lies below it, summed as the list sums it, with the number of
// files and folders there. The value labels are named "path", "size", "contents" (folders
// only), "type", "owner", "group", "permissions", "modified", "accessed" and "changed".
class CPropertiesDialog : public QDialog {
public:
    // known, when given, is what lies below a folder as the caller knows it already (a kept
    // tree): the folder is then not walked on the window's thread. nItem, when given, is the
    // item open (O_PATH will do): a folder is then walked from it, not from strPath.
    CPropertiesDialog(const std::string& strPath, const struct stat& status, QWidget* pOwner,
                      const std::optional<CFolderContents>& known = std::nullopt, int nItem = -1);

    // The type shown for a status: "Folder", "File", "Symbolic link" or "Other".
    static QString TypeText(const struct stat& status);
    // A time as shown: local time, "yyyy-MM-dd HH:mm:ss".
    static QString TimeText(const struct timespec& time);
    // The permissions as ls and chmod write them: "drwxr-xr-x (0755)".
    static QString PermissionsText(mode_t nMode);
    // A user or group by name and number, "root (0)", or by number alone when it has no name.
    static QString OwnerText(uid_t nUser);
    static QString GroupText(gid_t nGroup);

private:
    // The size of what lies below the folder, and how many files and folders that is.
    void AddFolderRows(QFormLayout* pLayout, const std::string& strFolder,
                       const std::optional<CFolderContents>& known, int nFolder);
    void AddRow(QFormLayout* pLayout, const QString& strLabel, const char* pszName,
                const QString& strValue);
};
