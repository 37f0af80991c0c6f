// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>
#include <vector>

class QSettings;

// The most recently opened or saved files, most recent first, kept in the settings store
// under a section with entries "File1" to "FileN".
class CRecentFileList {
public:
    CRecentFileList(int nSize, const QString& strSection, const QString& strEntryFormat);

    // Moves strPath to the front, dropping the oldest beyond the size.
    void Add(const std::string& strPath);
    void Remove(int nIndex);
    int GetSize() const { return static_cast<int>(m_paths.size()); }
    const std::string& operator[](int nIndex) const {
        return m_paths[static_cast<std::size_t>(nIndex)];
    }

    // The text of entry nIndex in the File menu: "&1 " and the path shortened to
    // nMaxChars characters ("/.../dir/file.bsk"), with "&" doubled. A path beyond
    // kMaxShownPathBytes loses its middle first, so a name of that size is cut too.
    QString GetMenuText(int nIndex, int nMaxChars) const;
    // A path shortened to nMaxChars by replacing leading folders with "...": the file
    // name always stays whole.
    static QString AbbreviateName(const QString& strPath, int nMaxChars);

    void ReadList(QSettings& settings);
    void WriteList(QSettings& settings) const;

private:
    std::vector<std::string> m_paths;
    int m_nSize;
    QString m_strSection;
    QString m_strEntryFormat;  // "File%1"
};
