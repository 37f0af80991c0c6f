// SPDX-License-Identifier: MIT
#include "mainfrm.h"

#include <QWhatsThis>

#include "braskdoc.h"
#include "formatbytecount.h"
#include "menus.h"

CMainFrame::CMainFrame() {
    OnCommand(ID_CONTEXT_HELP, [] { QWhatsThis::enterWhatsThisMode(); });
}

int CMainFrame::OnCreate() {
    if (!m_toolBar.CreateEx(this, ID_VIEW_TOOLBAR) || !m_toolBar.LoadToolBar(IDR_MAINFRAME)) {
        qWarning("ツールバーの作成に失敗しました。");
        return -1;
    }
    if (!m_statusBar.Create(this, ID_VIEW_STATUS_BAR) ||
        !m_statusBar.SetIndicators(StatusBarIndicators())) {
        qWarning("ステータス バーの作成に失敗しました。");
        return -1;
    }
    m_bAutoMenuEnable = false;
    return 0;
}

void CMainFrame::OnUpdateFrameTitle(bool) {
    const auto* pDocument = dynamic_cast<CBraskDoc*>(GetActiveDocument());
    if (pDocument == nullptr) {
        return;
    }
    const std::string strTitle =
        pDocument->m_strFolder + " - " + FormatByteCount(pDocument->m_nTotalBytes) + " Bytes";
    UpdateFrameTitleForDocument(QString::fromUtf8(strTitle));
}
