// SPDX-License-Identifier: MIT
#include "fw/toolbar.h"

#include <QAction>
#include <QEvent>
#include <QPainter>
#include <QToolButton>

#include "fw/contrast.h"

#include "fw/framewnd.h"
#include "fw/resourcetables.h"
#include "fw/resstring.h"

namespace {

// Size of one button image in the tool bar bitmap.
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;

}  // namespace

bool CToolBar::CreateEx(CFrameWnd* pFrame, UINT nID) {
    m_pFrame = pFrame;
    setObjectName(QStringLiteral("ToolBar%1").arg(nID));
    setIconSize(QSize(kImageWidth, kImageHeight));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setMovable(true);
    setFloatable(true);
    setAllowedAreas(Qt::AllToolBarAreas);
    pFrame->addToolBar(Qt::TopToolBarArea, this);
    pFrame->AddControlBar(nID, this);
    // Named as its item in the View menu: "ツール バー".
    setWindowTitle(CResString::PlainMenuText(pFrame->GetAction(nID)->text()));
    setAccessibleName(windowTitle());
    // Qt's own button for the buttons that do not fit has no name of its own.
    if (auto* pMore = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        pMore->setAccessibleName(CResString::Load(IDS_ACC_MORE_BUTTONS));
    }
    return true;
}

bool CToolBar::LoadToolBar(UINT) {
    const QPixmap bitmap(QStringLiteral(":/images/toolbar.png"));
    m_bitmap = bitmap.toImage();
    int nImage = 0;
    for (UINT nID : CResourceTables::InForce().ToolBarButtons()) {
        if (nID == ID_SEPARATOR) {
            addSeparator();
            continue;
        }
        QAction* pAction = m_pFrame->GetAction(nID);
        if (!bitmap.isNull()) {
            m_images.emplace_back(pAction,
                                  bitmap.copy(nImage * kImageWidth, 0, kImageWidth, kImageHeight));
        }
        ++nImage;
        addAction(pAction);
        widgetForAction(pAction)->installEventFilter(this);
        // A button is named by its menu item's words, or by its tooltip where no menu has it.
        const QString strName = pAction->text().isEmpty()
                                    ? CResString::Tooltip(nID)
                                    : CResString::PlainMenuText(pAction->text());
        pAction->setIconText(strName);
        widgetForAction(pAction)->setAccessibleName(strName);
    }
    ShowImages();
    return true;
}

// An outline is an opaque pixel beside a transparent one, i.e. beside the bar.
bool CToolBar::NeedsTiles(const QImage& bitmap, const QColor& clrBar) {
    const QColor white(255, 255, 255);
    const auto isClear = [&bitmap](int x, int y) {
        return bitmap.rect().contains(x, y) && bitmap.pixelColor(x, y).alpha() == 0;
    };
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QColor pixel = bitmap.pixelColor(x, y);
            const bool bOutline = pixel.alpha() == 255 && (isClear(x - 1, y) || isClear(x + 1, y) ||
                                                           isClear(x, y - 1) || isClear(x, y + 1));
            if (bOutline && CContrast::Ratio(pixel, white) >= 3.0 &&
                CContrast::Ratio(pixel, clrBar) < 3.0) {
                return true;
            }
        }
    }
    return false;
}

QPixmap CToolBar::OnTile(const QPixmap& image) {
    QPixmap shown(image.size());
    shown.fill(QColor(240, 240, 240));
    QPainter(&shown).drawPixmap(0, 0, image);
    return shown;
}

void CToolBar::ShowImages() {
    const bool bTiles = NeedsTiles(m_bitmap, palette().color(backgroundRole()));
    for (const auto& [pAction, image] : m_images) {
        pAction->setIcon(QIcon(bTiles ? OnTile(image) : image));
    }
}

void CToolBar::changeEvent(QEvent* pEvent) {
    if (pEvent->type() == QEvent::PaletteChange) {
        ShowImages();
    }
    QToolBar::changeEvent(pEvent);
}

// Qt falls back to the button text when an action has no tooltip; a command without a
// tooltip shows nothing.
bool CToolBar::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() == QEvent::ToolTip) {
        auto* pButton = qobject_cast<QToolButton*>(pWatched);
        if (pButton && pButton->defaultAction() &&
            CResString::Tooltip(pButton->defaultAction()->data().toUInt()).isEmpty()) {
            return true;
        }
    }
    return QToolBar::eventFilter(pWatched, pEvent);
}
