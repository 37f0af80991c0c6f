// SPDX-License-Identifier: MIT
#include "fw/statusbar.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QTimer>

#include "fw/framewnd.h"
#include "fw/keylockstate.h"
#include "fw/resstring.h"

namespace {

// How often the lock keys are read: often enough to follow a key press.
constexpr int kLockPollMs = 250;

bool IsLockIndicator(UINT nIndicator) {
    return nIndicator == ID_INDICATOR_CAPS || nIndicator == ID_INDICATOR_NUM ||
           nIndicator == ID_INDICATOR_SCRL;
}

}  // namespace

bool CStatusBar::Create(CFrameWnd* pParent, UINT nID) {
    setObjectName(QStringLiteral("StatusBar%1").arg(nID));
    pParent->setStatusBar(this);
    pParent->AddControlBar(nID, this);
    setAccessibleName(CResString::PlainMenuText(pParent->GetAction(nID)->text()));
    if (auto* pGrip = findChild<QSizeGrip*>()) {
        pGrip->setAccessibleName(CResString::Load(IDS_ACC_SIZE_GRIP));
    }
    return true;
}

bool CStatusBar::SetIndicators(const std::vector<CIndicatorDef>& indicators) {
    for (const auto [nID, nNameID] : indicators) {
        m_indicators.push_back(nID);
        auto* pPane = new QLabel(this);
        if (nID == ID_SEPARATOR) {
            m_strIdleText = CResString::Load(AFX_IDS_IDLEMESSAGE);
            pPane->setText(m_strIdleText);
            // A long text (a scan's folder) is cut at the pane's end; it never widens the window.
            pPane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            addWidget(pPane, 1);  // hidden while a prompt is shown, like Qt's status tips
            // Its name is the text it shows; the description says what the pane is.
            pPane->setAccessibleDescription(CResString::Load(nNameID));
        } else {
            // As wide as its string: the widest text it shows.
            pPane->setMinimumWidth(pPane->fontMetrics().horizontalAdvance(CResString::Load(nID)) +
                                   8);
            pPane->setFrameShape(QFrame::Panel);
            pPane->setFrameShadow(QFrame::Sunken);
            // A lock's pane is blank while the lock is off: named by what it shows.
            pPane->setAccessibleName(CResString::Load(nNameID));
            addPermanentWidget(pPane);
            pPane->setVisible(IsLockIndicator(nID));
            if (!IsLockIndicator(nID)) {
                pPane->installEventFilter(this);
            }
        }
        m_panes.push_back(pPane);
    }
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, [this] { UpdateIndicators(); });
    m_pTimer->start(kLockPollMs);
    UpdateIndicators();
    return true;
}

void CStatusBar::SetPaneText(UINT nIndicator, const QString& strText, const QString& strTip) {
    for (std::size_t i = 0; i < m_indicators.size(); ++i) {
        if (m_indicators[i] == nIndicator && !IsLockIndicator(nIndicator)) {
            m_panes[i]->setText(strText);
            m_panes[i]->setToolTip(strTip);
            m_panes[i]->setVisible(!strText.isEmpty());
        }
    }
}

// A click is a left button let go over the pane it was pressed on.
bool CStatusBar::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() == QEvent::MouseButtonRelease && m_events.m_paneClicked) {
        const auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        for (std::size_t i = 0; i < m_panes.size(); ++i) {
            if (m_panes[i] == pWatched && pMouse->button() == Qt::LeftButton &&
                m_panes[i]->rect().contains(pMouse->position().toPoint())) {
                m_events.m_paneClicked(m_indicators[i]);
                return true;
            }
        }
    }
    return QStatusBar::eventFilter(pWatched, pEvent);
}

void CStatusBar::SetIdleText(const QString& strText) {
    m_strIdleText = strText;
    ShowMessagePaneText();
}

void CStatusBar::SetModeText(const QString& strText) {
    m_strModeText = strText;
    ShowMessagePaneText();
}

void CStatusBar::ShowMessagePaneText() {
    if (!m_panes.empty()) {
        m_panes.front()->setText(m_strModeText.isEmpty() ? m_strIdleText : m_strModeText);
    }
}

QString CStatusBar::GetPaneText(int nIndex) const {
    if (nIndex == 0 && !currentMessage().isEmpty()) {
        return currentMessage();
    }
    return nIndex >= 0 && nIndex < GetPaneCount()
               ? m_panes[static_cast<std::size_t>(nIndex)]->text()
               : QString();
}

void CStatusBar::UpdateIndicators() {
    const CKeyLockState state = CKeyLockState::Read();
    for (std::size_t i = 0; i < m_indicators.size(); ++i) {
        bool bOn = false;
        switch (m_indicators[i]) {
            case ID_INDICATOR_CAPS:
                bOn = state.m_bCapsLock;
                break;
            case ID_INDICATOR_NUM:
                bOn = state.m_bNumLock;
                break;
            case ID_INDICATOR_SCRL:
                bOn = state.m_bScrollLock;
                break;
            default:
                continue;
        }
        m_panes[i]->setText(bOn ? CResString::Load(m_indicators[i]) : QString());
    }
}
