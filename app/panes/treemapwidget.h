// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class COverview;

// The treemap of the shown folder, as the last overview painted it: the tile under the
// pointer says what it is, a click picks the child of the shown folder that holds it, and
// the child picked in the list is outlined.
class CTreemapWidget : public QWidget {
public:
    // What the user does with the treemap, and when it wants a new picture; an event left
    // empty is not asked for.
    struct CEvents {
        // A click on a tile, and a double-click: the shown folder's child that holds it.
        std::function<void(const std::string& strChild)> m_pickChild{};
        std::function<void(const std::string& strChild)> m_enterChild{};
        // The widget's size changed, or it is shown again: a picture of the new size is
        // wanted.
        std::function<void()> m_resized{};
    };

    CTreemapWidget(CEvents events, QWidget* pParent);

    // Shown until the next; a picture of another size is stretched until then.
    void SetOverview(std::shared_ptr<const COverview> pOverview);
    // The child of the shown folder to outline (its path), or empty for none.
    void SetSelectedChild(const std::string& strPath);
    // The size in device pixels that a picture should have.
    QSize PictureSize() const;

    // The tile at point in this widget's coordinates, or -1.
    int TileAt(const QPoint& point) const;
    // Where tile nTile lies, in this widget's coordinates.
    QRectF TileRect(int nTile) const;
    // The text a tile's tooltip gives: its path and size.
    QString TileTip(int nTile) const;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    // The shown folder's child that holds the tile at point, or empty.
    std::string ChildAt(const QPoint& point) const;
    // The tile drawn for strPath among the shown folder's children, or -1.
    int TopTileOf(const std::string& strPath) const;
    // Device pixels of the picture per unit of this widget, along each axis.
    QPointF Scale() const;
    void DescribeSelection();

    const CEvents m_events;
    std::shared_ptr<const COverview> m_pOverview;
    std::string m_strSelected;
};
