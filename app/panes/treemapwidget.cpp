// SPDX-License-Identifier: MIT
#include "panes/treemapwidget.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "panes/overview.h"
#include "res/stringtable.h"
#include "text/formatbytecount.h"
#include "text/formatpercent.h"
#include "texts/entrytext.h"

// Draws the treemap picture stretched over the widget and turns mouse positions into paths of the
// shown folder's children. The picture and tiles are in device pixels and may lag behind the
// widget's size, so hit tests and outlines go through Scale. SetOverview and SetSelectedChild each
// refresh the accessible description and repaint; the selection is kept as a path and looked up
// again in whichever overview is current. Resizing or showing the widget raises an event through
// which its owner can supply a fitting picture.
CTreemapWidget::CTreemapWidget(CEvents events, QWidget* pParent)
    : QWidget(pParent), m_events(std::move(events)) {
    setAccessibleName(CResString::Load(IDS_ACC_TREEMAP));
    setMinimumHeight(48);
    // Qt then does not clear the background, so paintEvent has to fill the whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CTreemapWidget::SetOverview(std::shared_ptr<const COverview> pOverview) {
    m_pOverview = std::move(pOverview);
    // Comes after the new overview is stored, because the same path may have another tile, size or
    // share there, or none.
    DescribeSelection();
    update();
}

void CTreemapWidget::SetSelectedChild(const std::string& strPath) {
    if (m_strSelected != strPath) {
        m_strSelected = strPath;
        DescribeSelection();
        update();
    }
}

QSize CTreemapWidget::PictureSize() const {
    // In device pixels: 400 by 300 at a ratio of 1.5 asks for 600 by 450.
    return size() * devicePixelRatioF();
}

QPointF CTreemapWidget::Scale() const {
    // Measured from the picture itself, not the screen's ratio, since after a resize the old
    // picture stays until the next. A picture 600 wide gives 1.5 in a widget of 400, and 1.2 once
    // that is 500.
    const QSize picture = m_pOverview ? m_pOverview->GetPicture().size() : QSize();
    if (picture.isEmpty() || width() <= 0 || height() <= 0) {
        // With no picture the factor is 1, which spares TileRect a division by zero.
        return {1, 1};
    }
    return {static_cast<double>(picture.width()) / width(),
            static_cast<double>(picture.height()) / height()};
}

int CTreemapWidget::TileAt(const QPoint& point) const {
    if (!m_pOverview) {
        return -1;
    }
    const QPointF scale = Scale();
    // Half a pixel is added to test the pixel's centre: at a scale of 1.5, x = 10 becomes 15.75.
    return m_pOverview->TileAt((point.x() + 0.5) * scale.x(), (point.y() + 0.5) * scale.y());
}

QRectF CTreemapWidget::TileRect(int nTile) const {
    // Needs an overview and a valid index; callers pass what TileAt or TopTileOf found, after
    // ruling out -1.
    const CTreemapRect& rect = m_pOverview->GetTiles()[static_cast<std::size_t>(nTile)].m_rect;
    const QPointF scale = Scale();
    return {rect.m_dLeft / scale.x(), rect.m_dTop / scale.y(), rect.m_dWidth / scale.x(),
            rect.m_dHeight / scale.y()};
}

std::string CTreemapWidget::ChildAt(const QPoint& point) const {
    const int nTile = TileAt(point);
    if (nTile < 0) {
        return {};
    }
    // However deep the tile hit, m_nTop leads to its ancestor directly below the shown folder, so
    // a click on a nested file picks the child that contains it.
    return m_pOverview->PathOf(
        static_cast<int>(m_pOverview->GetTiles()[static_cast<std::size_t>(nTile)].m_nTop));
}

int CTreemapWidget::TopTileOf(const std::string& strPath) const {
    if (!m_pOverview || strPath.empty()) {
        return -1;
    }
    const std::vector<CTreemapTile>& tiles = m_pOverview->GetTiles();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // Merged tiles are passed over because their path is that of the folder they lie in. The
        // path is built last, as it costs more than the other tests.
        if (tiles[i].m_nDepth == 0 && tiles[i].m_eKind != CTreemapTile::EKind::kMerged &&
            m_pOverview->PathOf(static_cast<int>(i)) == strPath) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QString CTreemapWidget::TileTip(int nTile) const {
    const CTreemapTile& tile = m_pOverview->GetTiles()[static_cast<std::size_t>(nTile)];
    const QString strPath = ShownPath(m_pOverview->PathOf(nTile));
    // A merged tile has no name of its own, so its text is made around its folder's path.
    const QString strName = tile.m_eKind == CTreemapTile::EKind::kMerged
                                ? CResString::Load(IDS_TILE_MERGED).arg(strPath)
                                : strPath;
    return strName + QLatin1Char('\n') + SizeTip(tile.m_nBytes, m_pOverview->GetMeasure());
}

// The selected child reads like its row: folder or file, its name, bytes and share.
void CTreemapWidget::DescribeSelection() {
    const int nTile = TopTileOf(m_strSelected);
    // Nothing selected, no overview, or a child without a tile of its own: the old description
    // must not linger.
    if (nTile < 0) {
        setAccessibleDescription(QString());
        return;
    }
    const CTreemapTile& tile = m_pOverview->GetTiles()[static_cast<std::size_t>(nTile)];
    CUsageEntry entry;
    entry.m_strName = m_pOverview->PathOf(nTile);
    entry.m_bWholePath = true;
    entry.m_bFolder = tile.m_eKind == CTreemapTile::EKind::kFolder ? 1 : 0;
    // The tile has one size, in the overview's measure; filling both pairs of fields makes the
    // text right whichever it reads.
    entry.m_nBytes = entry.m_nDiskBytes = tile.m_nBytes;
    entry.m_dPermille = entry.m_dDiskPermille =
        SharePermille(tile.m_nBytes, m_pOverview->GetFolderBytes());
    setAccessibleDescription(EntryAccessibleText(entry, false, m_pOverview->GetMeasure()));
}

void CTreemapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // An overview made while this tab was hidden has no picture; the plain background stays.
    if (!m_pOverview || m_pOverview->GetPicture().isNull()) {
        return;
    }
    // Stretched to the widget, so an older picture still fills it until a new one comes.
    painter.drawImage(QRectF(rect()), m_pOverview->GetPicture());
    const int nSelected = TopTileOf(m_strSelected);
    if (nSelected >= 0) {
        // Drawn in by 1 because the pen is 2 wide and centred on the line: a tile from 10 to 30
        // gets lines at 11 and 29, covering 10 to 30.
        const QRectF rcTile = TileRect(nSelected).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(palette().highlight().color(), 2));
        painter.drawRect(rcTile);
    }
}

void CTreemapWidget::resizeEvent(QResizeEvent*) {
    if (m_events.m_resized) {
        m_events.m_resized();
    }
}

void CTreemapWidget::showEvent(QShowEvent*) {
    // A picture is not made while the widget is hidden, so becoming visible has to ask for one
    // even at an unchanged size.
    if (m_events.m_resized) {
        m_events.m_resized();
    }
}

void CTreemapWidget::mousePressEvent(QMouseEvent* pEvent) {
    const std::string strChild = ChildAt(pEvent->position().toPoint());
    // An empty path means that no tile was hit.
    if (pEvent->button() == Qt::LeftButton && !strChild.empty() && m_events.m_pickChild) {
        m_events.m_pickChild(strChild);
    }
}

void CTreemapWidget::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    // Qt has already delivered the first press of the pair, so the child is picked before it is
    // entered.
    const std::string strChild = ChildAt(pEvent->position().toPoint());
    if (pEvent->button() == Qt::LeftButton && !strChild.empty() && m_events.m_enterChild) {
        m_events.m_enterChild(strChild);
    }
}

bool CTreemapWidget::event(QEvent* pEvent) {
    if (pEvent->type() != QEvent::ToolTip) {
        return QWidget::event(pEvent);
    }
    const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
    const int nTile = TileAt(pHelp->pos());
    if (nTile < 0) {
        QToolTip::hideText();
        // Ignored to tell Qt that no tip was shown here; true still ends the handling in this
        // widget.
        pEvent->ignore();
        return true;
    }
    // The tile's rectangle makes Qt hide the tip once the mouse leaves it, so the next tile gets
    // its own text.
    QToolTip::showText(pHelp->globalPos(), TileTip(nTile), this, TileRect(nTile).toRect());
    return true;
}
