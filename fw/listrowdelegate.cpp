// SPDX-License-Identifier: MIT
#include "fw/listrowdelegate.h"

#include <QApplication>
#include <QStyle>

namespace {

// A line in the scripts that a file name most often mixes: the tallest font among the ones
// that draw it sets the line's height.
const QString s_strSample = QStringLiteral("Ag\u65E5\u672C\uFF76\U0001F600");

}  // namespace

QSize CListRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem sample = option;
    initStyleOption(&sample, index);
    sample.text = s_strSample;
    sample.features |= QStyleOptionViewItem::HasDisplay;
    const QWidget* pWidget = option.widget;
    const QStyle* pStyle = pWidget != nullptr ? pWidget->style() : QApplication::style();
    size.setHeight(
        pStyle->sizeFromContents(QStyle::CT_ItemViewItem, &sample, QSize(), pWidget).height());
    return size;
}
