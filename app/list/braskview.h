// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/folderhistory.h"
#include "list/columnlayout.h"
#include "list/listvwex.h"
#include "list/roworder.h"
#include "list/usagerowlook.h"
#include "model/usageentry.h"

class CBraskDoc;
class CBraskSettings;
class CDiskFollower;
class CItemCommands;

// The one view: a row per child of the document's folder with its name, bytes and share.
// An update has the document bring its rows up to date (what the kept tree shows changed
// is read again, the rest is taken as kept) and rebuilds every row, keeping the sort, the
// selection and the scroll position when the folder stays the same.
class CBraskView : public CListViewEx {
public:
    // settings: the program's settings, which outlive the view.
    explicit CBraskView(CBraskSettings& settings);

    CBraskDoc* GetDocument() const;
    bool PreCreateWindow(CREATESTRUCT& cs) override;
    void OnInitialUpdate() override;
    // lHint: what the update is for (CBraskDoc::EUpdateHint).
    void OnUpdate(CView* pSender, long lHint, void* pHint) override;
    ~CBraskView() override;

    // The row as the base draws it, its texts black for a folder and blue for a file, then
    // the usage bar in the fourth column.
    void DrawItem(int nItem, CDC& dc, const QRect& rcItem) override;

    // Sorting by a header click: column 0 by path, the others by bytes; the same column
    // again reverses the order.
    void OnColumnClick(int nColumn) override;
    // The order of the rows: the column sorted by and its direction.
    const CRowOrder& GetRowOrder() const { return m_order; }

    void OnLButtonDown(const QPoint& point) override;
    void OnLButtonDblClk(const QPoint& point) override;
    // Selects the row under point, then shows its item menu.
    void OnRButtonDown(const QPoint& point) override;
    // Enter on the focused row does what a double-click does.
    bool OnKeyDown(const QKeyEvent& event) override;
    // The item menu of the focused row, below its name.
    void OnContextMenuKey() override;
    // A name cut short shows its full path; an incomplete figure says why.
    QString GetItemTip(int nItem, int nSubItem) const override;
    // A row says what it is, folder or file, with its bytes and share, not by colour alone.
    QString GetItemAccessibleText(int nItem, int nSubItem) const override;
    int GetColumnFitWidth(int nColumn) const override;
    // The column widths go to the settings store (the list reads them when it starts).
    void SaveColumnWidths() const { m_pColumns->Save(m_settings); }

    // What the item menu acts on, for the list and the views beside it; made with the
    // first update.
    CItemCommands* GetItemCommands() const { return m_pItems.get(); }
    // The item menu for entry at ptScreen; a command chosen acts on it.
    void TrackItemMenu(const CUsageEntry& entry, const QPoint& ptScreen);
    // The path of the selected row's entry, or empty for none.
    std::string GetSelectedPath() const;
    // Focuses and selects the row of strPath and scrolls it into view, if it has one.
    void FocusRowOf(const std::string& strPath);
    // Into the folder of the row of strPath, if it has one and it is a folder.
    void EnterChild(const std::string& strPath);
    // The folder holding strPath, at any depth below, with strPath's row selected.
    void ShowItem(const std::string& strPath);
    // Shows the figures by eMeasure from now on, in this window and the next ones.
    void SetMeasure(EMeasure eMeasure);
    // Shows the sizes in binary units (or exact bytes) from now on, here and in the next
    // windows; the title and sorting stay exact.
    void SetUnits(bool bUnits);
    bool GetUnits() const { return m_bUnits; }

protected:
    CListCtrl* CreateListCtrl(QWidget* pParent) override;
    void PrepareRowText(int nItem, LPARAM lParam, CDC& dc) override;
    void OnSize(int cx, int cy) override;

    void OnGoUp();
    void OnUpdateGoUp(CCmdUI* pCmdUI);
    // Back (bBack) or Forward: the folder of the history, its focused row and top row again.
    void GoThroughHistory(bool bBack);
    void OnItemOpen();
    // Prints the list as it stands to a printer or a PDF file the user chooses.
    void OnFilePrint();
    // After a confirmation, the item commands' entry to the trash; the rows and figures
    // follow.
    void OnItemTrash();

    CBraskSettings& m_settings;
    bool m_bColumnsInserted = false;
    std::unique_ptr<CDiskFollower> m_pFollower;  // made with the first update
    std::unique_ptr<CItemCommands> m_pItems;     // made with the first update
    std::unique_ptr<CColumnLayout> m_pColumns;   // made with the list
    bool m_bUnits = false;                       // sizes in KiB, MiB... rather than bytes
    CRowOrder m_order{CColumnLayout::kChangeColumn, RowOrderEvents()};

private:
    // Where the user is in the list, by path, so that it survives new rows.
    struct CRowPlace {
        std::unordered_map<std::string, int> m_rowOf;
        std::string m_strSelected;
        std::string m_strFocused;
        int m_nScroll = 0;
    };
    CRowPlace SavePlace() const;
    void RestorePlace(const CRowPlace& place);
    // What the row order reads of this view's rows, from the document at the time of each
    // sort.
    CRowOrder::CEvents RowOrderEvents() const;
    // Puts the rows in m_order, which the user has just changed, and keeps it for the next
    // runs when it is kept.
    void ApplyOrder();
    // The View menu's sort commands, each as its header click would do.
    void AddSortCommands();
    // Command nID runs pVerb on the item commands' entry.
    void AddItemVerb(UINT nID, void (CItemCommands::*pVerb)(const std::string&));
    void StartFollowingDisk();
    void SetFollowDisk(bool bFollow);

public:
    // Whether the user has the window follow the disk (on by default).
    bool IsFollowDiskChosen() const;

private:
    void FillRows();
    // The Bytes and share texts of every row by the document's measure, in the order shown.
    void RefreshFigures();
    // Focuses and selects row nItem, or the last row when there are fewer.
    void FocusRow(int nItem);
    void DrawUsageBar(int nItem, LPARAM lParam, CDC& dc);
    // The colours of row nItem on the fill it has now.
    CUsageRowLook::CColors RowColors(int nItem) const;
    // The row under point, or -1 for no row.
    int HitRow(const QPoint& point) const;
    // The entry of row nItem, or nullptr for none.
    const CUsageEntry* RowEntry(int nItem) const;
    // The entry of a row's item data: the document's, or a gone child's.
    static const CUsageEntry* FindEntry(const CBraskDoc& document, LPARAM lParam);
    // Whether entry is a child that the result file had and that is gone now.
    bool IsGone(const CUsageEntry& entry) const;
    // Where the user is: the folder shown, the focused row and the row at the top.
    CHistoryPlace CurrentPlace();
    // The rows of place focused and scrolled to, those of them still there.
    void ComeBackTo(const CHistoryPlace& place);
    // The folders of the history skipped because they are gone, said in the status bar.
    void SayGone(const std::vector<std::string>& gone);
    // Into a folder, or the file to its application.
    void OpenEntry(const CUsageEntry& entry);
    void EnterFolder(const std::string& strFolder);
};
