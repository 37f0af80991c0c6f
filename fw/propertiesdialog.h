// SPDX-License-Identifier: MIT
#pragma once

#include <sys/stat.h>

#include <QDialog>
#include <string>

class QFormLayout;

// What the file system says about one item: its path, size, type and times, as lstat gives
// them (a symbolic link is shown as itself, not as what it points to). The value labels are
// named "path", "size", "type", "modified", "accessed" and "changed".
class CPropertiesDialog : public QDialog {
public:
    CPropertiesDialog(const std::string& strPath, const struct stat& status, QWidget* pOwner);

    // The type shown for a status: "Folder", "File", "Symbolic link" or "Other".
    static QString TypeText(const struct stat& status);
    // A time as shown: local time, "yyyy-MM-dd HH:mm:ss".
    static QString TimeText(const struct timespec& time);

private:
    void AddRow(QFormLayout* pLayout, const QString& strLabel, const char* pszName,
                const QString& strValue);
};
