// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeWidget>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "overview/filekind.h"
#include "overview/filekindtotals.h"

// What kinds of files fill the folder shown: a row for each kind that has files, with its
// extensions as child rows, each with its bytes, its files and a bar. Its owner feeds it; it
// reads neither the document nor the disk, and tells which row the user chose through its
// events.
class CFileKindsTable : public QTreeWidget {
public:
    enum EColumn { kNameColumn, kSizeColumn, kFilesColumn, kGraphColumn, kColumns };

    // What the user chooses; an event left empty is not asked for.
    struct CEvents {
        // The selection changed: a kind's row gives its kind and an empty extension, an
        // extension's row its kind and the extension (lower case, no dot), no selection
        // nullopt and "".
        std::function<void(std::optional<EFileKind> eKind, const std::string& strExtension)>
            m_select{};
    };

    explicit CFileKindsTable(QWidget* pParent = nullptr);
    explicit CFileKindsTable(CEvents events, QWidget* pParent = nullptr);

    // Shows totals, sizes in binary units with bUnits. The sort, the expanded kinds, the
    // selected and the current row (while still there) and the scroll position stay.
    void SetTotals(const CFileKindTotals& totals, bool bUnits);

    // Pixel width of the bar that the graph column's cell index draws in a cell cxCell wide:
    // its row's bytes over those of the largest kind.
    static int BarWidth(const QModelIndex& index, int cxCell);

private:
    struct CGroup {
        EFileKind m_eKind;
        QString m_strName;
        CFileKindTotals::CTotal m_total;
        std::vector<CFileKindTotals::CExtension> m_extensions;
    };
    // A row by what it shows: a kind, or one of its extensions.
    struct CRowKey {
        EFileKind m_eKind;
        bool m_bExtension;
        std::string m_strExtension;
        bool operator==(const CRowKey&) const = default;
    };

    void SetUpColumns();
    void GatherGroups(const CFileKindTotals& totals);
    void Refill();
    void AddRows();
    QTreeWidgetItem* MakeRow(const QString& strName, const CFileKindTotals::CTotal& total,
                             EFileKind eKind, const std::string& strExtension) const;
    static std::optional<CRowKey> KeyOf(const QTreeWidgetItem* pItem);
    std::optional<CRowKey> SelectedKey() const;
    QTreeWidgetItem* FindRow(const std::optional<CRowKey>& key) const;
    std::set<EFileKind> ExpandedKinds() const;
    void ReportSelection();

    const CEvents m_events;
    std::vector<CGroup> m_groups;  // in the rows' order
    ByteCount m_nMaxBytes = 0;     // of the largest kind
    bool m_bUnits = false;
    bool m_bRefilling = false;  // the rows are being made again: no selection to report yet
};
