// SPDX-License-Identifier: MIT
#pragma once

#include <QStyledItemDelegate>

// Gives every row of a list control one height, which the font decides and no row's text:
// as high as a line that mixes Latin, Japanese and emoji, so that the fallback fonts those
// need (taller than most Latin fonts) fit every row, and the rows do not change height when
// the list's first row, which a view of uniform rows measures, is of another script.
class CListRowDelegate : public QStyledItemDelegate {
public:
    explicit CListRowDelegate(QObject* pParent) : QStyledItemDelegate(pParent) {}

    // The base's size for the cell's text, with the row height of the sample line.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
