// SPDX-License-Identifier: MIT
#include "panes/filekindstable.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "fw/contrast.h"
#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "res/resource.h"
#include "text/formatbytecount.h"
#include "text/usagebar.h"
#include "texts/entrytext.h"

namespace {

// By the kind's number: the ids of the kinds added later do not follow the first ones.
constexpr UINT kKindNames[] = {
    IDS_KIND_PICTURE, IDS_KIND_VIDEO,    IDS_KIND_AUDIO, IDS_KIND_ARCHIVE,     IDS_KIND_DOCUMENT,
    IDS_KIND_CODE,    IDS_KIND_BINARY,   IDS_KIND_FONT,  IDS_KIND_TRANSLATION, IDS_KIND_DISK_IMAGE,
    IDS_KIND_PACKAGE, IDS_KIND_DATABASE, IDS_KIND_OTHER,
};
// KindName indexes the table by the enum's value, so a kind without a name here must stop the
// build. Only the count is checked: the order has to follow EFileKind by hand.
static_assert(std::size(kKindNames) == CFileKind::kCount);

constexpr Qt::Alignment kNumberAlignment = Qt::AlignRight | Qt::AlignVCenter;
// The name column's: the kind, and the extension's bytes as they are.
constexpr int kKindRole = Qt::UserRole;
// Kept beside the shown text, which cannot be turned back into the extension: it gains a dot, or
// is a loaded text when there is no extension.
constexpr int kExtensionRole = Qt::UserRole + 1;
// The graph column's: the row's bytes and the largest kind's.
constexpr int kBarBytesRole = Qt::UserRole;
// Each row carries both numbers, so that BarWidth can work from the index alone, without the
// table.
constexpr int kBarMaxRole = Qt::UserRole + 1;
// A bar stands out from its row's fill as the main list's bar outlines do.
constexpr double kBarContrast = 3.0;
constexpr int kBarMargin = 2;  // pixels above and below, so that the bars of rows stay apart

using CTotal = CFileKindTotals::CTotal;
using CExtension = CFileKindTotals::CExtension;

QString KindName(EFileKind eKind) {
    return CResString::Load(kKindNames[static_cast<std::size_t>(eKind)]);
}

// Extensions are held without their dot: "txt" is shown as ".txt".
QString ExtensionName(const std::string& strExtension) {
    return strExtension.empty() ? CResString::Load(IDS_NO_EXTENSION)
                                : ShownPath("." + strExtension);
}

QString CountText(std::uint64_t nCount) {
    return QString::fromLatin1(FormatByteCount(nCount).c_str());
}

template <typename T>
int Compare(const T& a, const T& b) {
    // Uses < alone, since subtracting unsigned counts would wrap where a is the smaller.
    return a < b ? -1 : b < a ? 1 : 0;
}

// The size and graph columns both go by the bytes, as the bar is drawn from them. SortRows deals
// with the name column before it gets here.
int CompareTotals(const CTotal& a, const CTotal& b, int nColumn) {
    return nColumn == CFileKindsTable::kFilesColumn ? Compare(a.m_nFiles, b.m_nFiles)
                                                    : Compare(a.m_nBytes, b.m_nBytes);
}

// Sorts kinds or extensions by column nColumn. Rows of equal numbers go by name, which
// compareNames orders, whichever way the numbers go, so that a tie never swaps rows from one
// update to the next.
template <typename Row, typename NameOrder>
void SortRows(std::vector<Row>& rows, int nColumn, Qt::SortOrder eOrder, NameOrder compareNames) {
    // Turns the comparison round for a descending sort. With 5 and 9 bytes CompareTotals gives -1,
    // times -1 is 1, which is not below 0, so the row of 5 does not go before the row of 9.
    const int nSign = eOrder == Qt::AscendingOrder ? 1 : -1;
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const int nByName = compareNames(a, b);
        if (nColumn == CFileKindsTable::kNameColumn) {
            return nSign * nByName < 0;
        }
        const int nByTotal = CompareTotals(a.m_total, b.m_total, nColumn);
        // Only the numbers take the sign. Two kinds of 5 bytes each stay in name order even when
        // the largest come first.
        return nByTotal != 0 ? nSign * nByTotal < 0 : nByName < 0;
    });
}

// Draws the graph column's bar over the cell's usual background, in the palette's highlight
// colour moved toward black or white where it would not stand out from the row's fill: a
// selected row is filled with that very colour.
class CKindBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base class goes first: it fills the cell's background, which would otherwise cover
        // the bar.
        QStyledItemDelegate::paint(pPainter, option, index);
        const QRect rcCell = option.rect.adjusted(0, kBarMargin, 0, -kBarMargin);
        const QSize size(CFileKindsTable::BarWidth(index, rcCell.width()), rcCell.height());
        pPainter->fillRect(QRect(rcCell.topLeft(), size), BarColor(option));
    }

private:
    static QColor BarColor(const QStyleOptionViewItem& option) {
        // Fill and bar are taken from the same colour group, so that the contrast is worked out
        // between colours that belong together, also in a disabled table or an inactive window.
        const QPalette::ColorGroup eGroup =
            !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
            : option.state & QStyle::State_Active   ? QPalette::Active
                                                    : QPalette::Inactive;
        const bool bSelected = option.state & QStyle::State_Selected;
        const QColor fill =
            option.palette.color(eGroup, bSelected ? QPalette::Highlight : QPalette::Base);
        return CContrast::Readable(option.palette.color(eGroup, QPalette::Highlight), fill,
                                   kBarContrast);
    }
};

}  // namespace

CFileKindsTable::CFileKindsTable(QWidget* pParent) : CFileKindsTable(CEvents(), pParent) {}

CFileKindsTable::CFileKindsTable(CEvents events, QWidget* pParent)
    : QTreeWidget(pParent), m_events(std::move(events)) {
    setAccessibleName(CResString::Load(IDS_ACC_FILE_KINDS));
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view does not take ownership of a delegate, so the table is made its parent and deletes
    // it.
    setItemDelegateForColumn(kGraphColumn, new CKindBarDelegate(this));
    // Comes before the connections below, so that setting the first sort indicator does not call
    // Refill on a table still being built.
    SetUpColumns();
    connect(header(), &QHeaderView::sortIndicatorChanged, this, [this] { Refill(); });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { ReportSelection(); });
}

// The rows are sorted here rather than by the view, which would compare the shown texts.
void CFileKindsTable::SetUpColumns() {
    setHeaderLabels({CResString::Load(IDS_COLUMN_KIND), CResString::Load(IDS_COLUMN_SIZE),
                     CResString::Load(IDS_COLUMN_FILES), CResString::Load(IDS_COLUMN_GRAPH)});
    QTreeWidgetItem* pHeader = headerItem();
    // The order a column gets when its header is first clicked: names from the start of the
    // alphabet, numbers from the largest.
    pHeader->setData(kNameColumn, Qt::InitialSortOrderRole, Qt::AscendingOrder);
    for (const int nColumn : {kSizeColumn, kFilesColumn, kGraphColumn}) {
        pHeader->setData(nColumn, Qt::InitialSortOrderRole, Qt::DescendingOrder);
    }
    pHeader->setTextAlignment(kSizeColumn, kNumberAlignment);
    pHeader->setTextAlignment(kFilesColumn, kNumberAlignment);
    // The graph column is left out: as the last section of a tree's header it takes the width that
    // the others leave.
    for (const int nColumn : {kNameColumn, kSizeColumn, kFilesColumn}) {
        header()->setSectionResizeMode(nColumn, QHeaderView::ResizeToContents);
    }
    // Switched on one by one, because setSortingEnabled, which would do both, also makes the view
    // sort the items itself.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(kSizeColumn, Qt::DescendingOrder);
}

void CFileKindsTable::SetTotals(const CFileKindTotals& totals, bool bUnits) {
    // The groups, the largest kind's bytes and m_bUnits must all be in place before Refill, whose
    // rows are made from them.
    GatherGroups(totals);
    m_bUnits = bUnits;
    Refill();
}

int CFileKindsTable::BarWidth(const QModelIndex& index, int cxCell) {
    return UsageBarWidth(cxCell, index.data(kBarBytesRole).toDouble(),
                         index.data(kBarMaxRole).toDouble());
}

// Rebuilds m_groups from nothing, in two passes: first the kinds that have files, then the
// extensions, which addTo hangs under a kind already there. m_nMaxBytes comes from the kinds
// alone, so an extension's bar is on the same scale as its kind's.
void CFileKindsTable::GatherGroups(const CFileKindTotals& totals) {
    m_groups.clear();
    m_nMaxBytes = 0;
    for (int nKind = 0; nKind < CFileKind::kCount; ++nKind) {
        const auto eKind = static_cast<EFileKind>(nKind);
        const CTotal& total = totals.OfKind(eKind);
        if (total.m_nFiles > 0) {
            m_groups.push_back({eKind, KindName(eKind), total, {}});
            m_nMaxBytes = std::max(m_nMaxBytes, total.m_nBytes);
        }
    }
    const auto addTo = [this](EFileKind eKind, const std::string& strExtension,
                              const CTotal& total) {
        const auto it =
            std::find_if(m_groups.begin(), m_groups.end(),
                         [eKind](const CGroup& group) { return group.m_eKind == eKind; });
        // A share without files makes no row. An extension whose files are all programs thus
        // appears under the programs only.
        if (it != m_groups.end() && total.m_nFiles > 0) {
            it->m_extensions.push_back({strExtension, total, {}});
        }
    };
    // The executable files of an extension that tells nothing are a row of their own under
    // the programs, so that each kind's rows add up to it.
    for (const CExtension& extension : totals.GetExtensions()) {
        const CTotal& programs = extension.m_programs;
        // With 10 files of 900 bytes, 4 of them programs of 300 bytes, the extension's own kind
        // gets a row of 6 files and 600 bytes, and the programs one of 4 files and 300 bytes. The
        // subtraction relies on the programs being counted in the extension's total.
        addTo(CFileKind::OfLowerExtension(extension.m_strExtension), extension.m_strExtension,
              {extension.m_total.m_nBytes - programs.m_nBytes,
               extension.m_total.m_nFiles - programs.m_nFiles});
        addTo(EFileKind::kBinary, extension.m_strExtension, programs);
    }
}

void CFileKindsTable::Refill() {
    // What the user sees is noted as keys, not as item pointers, because clear() deletes the
    // items.
    const std::optional<CRowKey> selected = SelectedKey();
    const std::optional<CRowKey> current = KeyOf(currentItem());
    const std::set<EFileKind> expanded = ExpandedKinds();
    const int nScroll = verticalScrollBar()->value();

    // Clearing the rows and selecting one again both signal a changed selection. While this is set
    // ReportSelection ignores them, so the owner does not hear of a selection that goes and comes
    // straight back.
    m_bRefilling = true;
    clear();
    AddRows();
    if (QTreeWidgetItem* pCurrent = FindRow(current)) {
        // NoUpdate moves the current row without selecting it, as the current row need not be the
        // selected one.
        setCurrentItem(pCurrent, 0, QItemSelectionModel::NoUpdate);
    }
    if (QTreeWidgetItem* pSelected = FindRow(selected)) {
        pSelected->setSelected(true);
    }
    // After the current row, whose making current expands its kind.
    for (int nRow = 0; nRow < topLevelItemCount(); ++nRow) {
        QTreeWidgetItem* pGroup = topLevelItem(nRow);
        // Set to false as well as true, which closes a kind that the user had closed but that
        // setCurrentItem has just opened.
        pGroup->setExpanded(expanded.contains(KeyOf(pGroup)->m_eKind));
    }
    m_bRefilling = false;

    // The scroll bar takes its new range only with the layout.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(nScroll);
    // Runs after m_bRefilling is cleared, or ReportSelection would return at once. If the selected
    // extension has no files any more, its key has become nullopt and the owner is told; a
    // selection found again is not reported.
    if (SelectedKey() != selected) {
        ReportSelection();
    }
}

void CFileKindsTable::AddRows() {
    // The header's indicator is the only record of the sort, so a click on a header and new totals
    // lead to the same order.
    const int nColumn = header()->sortIndicatorSection();
    const Qt::SortOrder eOrder = header()->sortIndicatorOrder();
    SortRows(m_groups, nColumn, eOrder,
             [](const CGroup& a, const CGroup& b) { return a.m_strName.compare(b.m_strName); });
    QList<QTreeWidgetItem*> rows;
    for (CGroup& group : m_groups) {
        // Extensions are compared by their bytes, not by the shown text, so in ascending order the
        // files without an extension come first.
        SortRows(group.m_extensions, nColumn, eOrder, [](const CExtension& a, const CExtension& b) {
            return a.m_strExtension.compare(b.m_strExtension);
        });
        QTreeWidgetItem* pGroup = MakeRow(group.m_strName, group.m_total, group.m_eKind, {});
        for (const CExtension& extension : group.m_extensions) {
            pGroup->addChild(MakeRow(ExtensionName(extension.m_strExtension), extension.m_total,
                                     group.m_eKind, extension.m_strExtension));
        }
        rows << pGroup;
    }
    // Until here the rows belong to no tree; the table takes them over, children included, in one
    // insertion.
    addTopLevelItems(rows);
}

// strName is the text to show, strExtension the bytes that KeyOf reads back, empty for a kind.
// m_nMaxBytes must already be that of the present totals, as it is copied into the row.
QTreeWidgetItem* CFileKindsTable::MakeRow(const QString& strName, const CTotal& total,
                                          EFileKind eKind, const std::string& strExtension) const {
    auto* pItem = new QTreeWidgetItem(
        {strName, SizeText(total.m_nBytes, m_bUnits), CountText(total.m_nFiles)});
    pItem->setTextAlignment(kSizeColumn, kNumberAlignment);
    pItem->setTextAlignment(kFilesColumn, kNumberAlignment);
    pItem->setData(kNameColumn, kKindRole, static_cast<int>(eKind));
    pItem->setData(kNameColumn, kExtensionRole, QByteArray::fromStdString(strExtension));
    pItem->setData(kGraphColumn, kBarBytesRole, static_cast<double>(total.m_nBytes));
    pItem->setData(kGraphColumn, kBarMaxRole, static_cast<double>(m_nMaxBytes));
    return pItem;
}

// Having a parent is what marks an extension's row. The stored extension cannot tell, being empty
// both for a kind and for the files without an extension.
std::optional<CFileKindsTable::CRowKey> CFileKindsTable::KeyOf(const QTreeWidgetItem* pItem) {
    if (pItem == nullptr) {
        return std::nullopt;
    }
    return CRowKey{static_cast<EFileKind>(pItem->data(kNameColumn, kKindRole).toInt()),
                   pItem->parent() != nullptr,
                   pItem->data(kNameColumn, kExtensionRole).toByteArray().toStdString()};
}

std::optional<CFileKindsTable::CRowKey> CFileKindsTable::SelectedKey() const {
    // value(0) gives a null pointer when nothing is selected, which KeyOf turns into nullopt.
    return KeyOf(selectedItems().value(0));
}

QTreeWidgetItem* CFileKindsTable::FindRow(const std::optional<CRowKey>& key) const {
    // A key of nullopt never enters the loop, so the result is null, as for a row that is gone.
    for (int nRow = 0; key && nRow < topLevelItemCount(); ++nRow) {
        QTreeWidgetItem* pGroup = topLevelItem(nRow);
        if (KeyOf(pGroup)->m_eKind != key->m_eKind) {
            continue;
        }
        if (!key->m_bExtension) {
            return pGroup;
        }
        for (int nChild = 0; nChild < pGroup->childCount(); ++nChild) {
            // The kind is part of the key, so an extension listed both under its own kind and
            // under the programs is found in the right place.
            if (KeyOf(pGroup->child(nChild)) == key) {
                return pGroup->child(nChild);
            }
        }
    }
    return nullptr;
}

// Read from the rows alone: a kind that drops out of the totals for one update is closed when it
// comes back.
std::set<EFileKind> CFileKindsTable::ExpandedKinds() const {
    std::set<EFileKind> expanded;
    for (int nRow = 0; nRow < topLevelItemCount(); ++nRow) {
        if (topLevelItem(nRow)->isExpanded()) {
            expanded.insert(KeyOf(topLevelItem(nRow))->m_eKind);
        }
    }
    return expanded;
}

void CFileKindsTable::ReportSelection() {
    // An event left empty must not be called, since an empty std::function throws.
    if (m_bRefilling || !m_events.m_select) {
        return;
    }
    if (const std::optional<CRowKey> key = SelectedKey()) {
        m_events.m_select(key->m_eKind, key->m_strExtension);
    } else {
        m_events.m_select(std::nullopt, std::string());
    }
}
