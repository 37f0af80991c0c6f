// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "base/bytecount.h"
#include "overview/largestfiles.h"

// The largest files anywhere below the folder shown, a flat row each: the path below the
// folder, the size and the share of the folder's total. Its owner feeds it; it reads neither
// the document nor the disk, and tells what the user does with a row through its events.
class CLargestFilesTable : public QTreeWidget {
public:
    enum EColumn { kNameColumn, kSizeColumn, kShareColumn, kColumns };

    // What the user does with a row; an event left empty is not asked for.
    struct CEvents {
        // Enter on the current row, or a double click on a row: the row's path below the
        // folder.
        std::function<void(const std::string& strPath)> m_activate{};
        // A right click on a row (which is selected first), or the context-menu key for the
        // current row: its path, and where the menu goes in screen coordinates.
        std::function<void(const std::string& strPath, const QPoint& ptScreen)> m_showMenu{};
    };

    explicit CLargestFilesTable(QWidget* pParent = nullptr);
    explicit CLargestFilesTable(CEvents events, QWidget* pParent = nullptr);

    // Shows files (their m_pFolder is not used) with their shares of nFolderBytes, sizes in
    // binary units with bUnits. The sort, the selected and the current row (by path, while
    // the path is still there) and the scroll position stay as they were.
    void SetFiles(const std::vector<CLargeFile>& files, ByteCount nFolderBytes, bool bUnits);
    // The current row's path below the folder; empty when there is no current row.
    std::string GetCurrentPath() const;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void contextMenuEvent(QContextMenuEvent* pEvent) override;

private:
    void SetUpColumns();
    void Refill();
    QTreeWidgetItem* MakeRow(const CLargeFile& file) const;
    static std::string PathOf(const QTreeWidgetItem& item);
    std::string SelectedPath() const;
    QTreeWidgetItem* FindRow(const std::string& strPath) const;
    void Activate(const QTreeWidgetItem* pItem);
    void ShowMenuForCurrent();

    const CEvents m_events;
    std::vector<CLargeFile> m_files;  // in the rows' order
    ByteCount m_nFolderBytes = 0;
    bool m_bUnits = false;
};
