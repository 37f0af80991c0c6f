// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "engine/contentswalk.h"

class QFormLayout;
class QLabel;

// What the file system says about one item: its path, size, type, owner, group, permissions
// and times, as lstat gives them (a symbolic link is shown as itself, not as what it points
// to). A folder's size is what lies below it, summed as the list sums it, with the number of
// files and folders there; the dialog shows while they are counted, and they fill in when
// the count ends. The value labels are named "path", "size", "contents" (folders only),
// "type", "owner", "group", "permissions", "modified", "accessed" and "changed".
class CPropertiesDialog : public QDialog {
public:
    // Counts what lies below the folder: hands the figures to done, at once or later from
    // any thread, and returns what counts them meanwhile (nullptr when done has them), which
    // stops when it goes.
    using CCount = std::function<std::unique_ptr<CContentsWalk>(const CContentsWalk::CDone&)>;

    // count is asked only for a folder.
    CPropertiesDialog(const std::string& strPath, const struct stat& status, QWidget* pOwner,
                      const CCount& count);
    ~CPropertiesDialog() override;

    // Whether a folder's figures are still being counted.
    bool IsCounting() const { return m_bCounting; }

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
    void AddFolderRows(QFormLayout* pLayout, const CCount& count);
    void ShowContents(const CFolderContents& contents);
    QLabel* AddRow(QFormLayout* pLayout, const QString& strLabel, const char* pszName,
                   const QString& strValue);

    QLabel* m_pSize = nullptr;
    QLabel* m_pContents = nullptr;
    bool m_bCounting = false;
    // Last, so that it goes first: its end is never handed to a dialog on its way out.
    std::unique_ptr<CContentsWalk> m_pWalk;
};
