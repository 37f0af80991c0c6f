// SPDX-License-Identifier: MIT
#include "toolbar.h"

#include <QAction>
#include <QEvent>
#include <QPixmap>
#include <QToolButton>

#include "framewnd.h"
#include "menus.h"
#include "resstring.h"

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
    int nImage = 0;
    for (UINT nID : LoadToolBarButtons()) {
        if (nID == ID_SEPARATOR) {
            addSeparator();
            continue;
        }
        QAction* pAction = m_pFrame->GetAction(nID);
        if (!bitmap.isNull()) {
            pAction->setIcon(
                QIcon(bitmap.copy(nImage * kImageWidth, 0, kImageWidth, kImageHeight)));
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
    return true;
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
