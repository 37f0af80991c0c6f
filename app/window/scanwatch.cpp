// SPDX-License-Identifier: MIT
#include "window/scanwatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <new>

#include "base/filereading.h"
#include "fw/descriptorwait.h"
#include "fw/elidemiddle.h"
#include "fw/memoryreserve.h"
#include "fw/resstring.h"
#include "fw/statusbar.h"
#include "res/stringtable.h"
#include "scan/folderscanner.h"
#include "text/formatbytecount.h"

namespace {

constexpr int kProgressDelayMs = 300;  // a quick scan shows nothing
constexpr int kProgressIntervalMs = 100;

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Enter:
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::ToolTip:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

QString FormatText(const char* pszFormat, const std::string& strFolder, const std::string& strFiles,
                   const std::string& strBytes) {
    const int nLength =
        std::snprintf(nullptr, 0, pszFormat, strFolder.c_str(), strFiles.c_str(), strBytes.c_str());
    std::string strText(static_cast<std::size_t>(std::max(nLength, 0)) + 1, '\0');
    std::snprintf(strText.data(), strText.size(), pszFormat, strFolder.c_str(), strFiles.c_str(),
                  strBytes.c_str());
    strText.pop_back();
    return QString::fromUtf8(strText);
}

}  // namespace

CScanWatch::CScanWatch(CFolderScanner& scanner, const std::string& strFolder,
                       CStatusBar* pStatusBar, EMeasure eMeasure)
    : m_pScanner(&scanner),
      m_strShown(ShownPath(strFolder)),
      m_pStatusBar(pStatusBar),
      m_eMeasure(eMeasure) {}

CScanWatch::CScanWatch(CFileReading& reading, const std::string& strFile, CStatusBar* pStatusBar)
    : m_pReading(&reading), m_strShown(ShownPath(strFile)), m_pStatusBar(pStatusBar) {}

bool CScanWatch::WaitFor(std::chrono::milliseconds timeout) {
    return m_pScanner != nullptr ? m_pScanner->WaitFor(timeout) : m_pReading->WaitFor(timeout);
}

int CScanWatch::GetDoneDescriptor() {
    return m_pScanner != nullptr ? m_pScanner->GetDoneDescriptor()
                                 : m_pReading->GetDoneDescriptor();
}

CScanProgress& CScanWatch::GetProgress() {
    return m_pScanner != nullptr ? m_pScanner->GetProgress() : m_pReading->GetProgress();
}

bool CScanWatch::Run() {
    bool bEnded = false;
    try {
        bEnded = HasRoomToPaint() && WaitInEventLoop();
    } catch (...) {
        StopAndWait();  // no descriptor to sleep on, say: the work fills what the caller owns
        throw;
    }
    if (!bEnded) {
        StopAndWait();  // short of address space, or the application is quitting
    }
    if (m_bShort) {
        throw std::bad_alloc();
    }

    const bool bStopped = GetProgress().IsAbortRequested();
    ShowEnd(bStopped);
    if (m_pWindowToClose != nullptr) {
        QMetaObject::invokeMethod(m_pWindowToClose, &QWidget::close, Qt::QueuedConnection);
    }
    return bStopped;
}

// The window's event loop runs until the done descriptor wakes it to a finished WaitFor; a
// timer meanwhile only paints the progress.
bool CScanWatch::WaitInEventLoop() {
    CDescriptorWait wait(GetDoneDescriptor(),
                         [this] { return WaitFor(std::chrono::milliseconds(0)); });
    QTimer progress;
    connect(&progress, &QTimer::timeout, this, [this, &progress] {
        ShowProgress();
        progress.setInterval(kProgressIntervalMs);
    });
    progress.start(kProgressDelayMs);
    m_pWait = &wait;
    qApp->installEventFilter(this);
    bool bEnded = false;
    try {
        bEnded = wait.Run();
    } catch (...) {
        qApp->removeEventFilter(this);
        m_pWait = nullptr;
        throw;
    }
    qApp->removeEventFilter(this);
    m_pWait = nullptr;
    return bEnded;
}

void CScanWatch::StopAndWait() {
    GetProgress().RequestAbort();
    while (!WaitFor(std::chrono::hours(1))) {
    }
}

// Checked before each event, as any of them may paint (Qt crashes when an image for that
// cannot be had), while the scan may fill memory between two of them.
bool CScanWatch::HasRoomToPaint() {
    if (!m_bShort && !CMemoryReserve::IsAvailable(kPaintingBytes)) {
        m_bShort = true;
        if (m_pWait != nullptr) {
            m_pWait->Quit();
        }
    }
    return !m_bShort;
}

// A reading changes nothing shown until it has ended, and a stopped one nothing at all.
void CScanWatch::ShowEnd(bool bStopped) {
    if (m_pStatusBar == nullptr) {
        return;
    }
    if (m_pReading != nullptr) {
        m_pStatusBar->SetModeText(QString());
        return;
    }
    m_pStatusBar->SetIdleText(
        QString::fromUtf8(LoadResString(bStopped ? IDS_SCAN_STOPPED : AFX_IDS_IDLEMESSAGE)));
}

// The bytes taken from the file: for a gzip export the compressed ones, of the file's size.
QString CScanWatch::ReadingProgressText() {
    const QString strRead = QString::fromLatin1(FormatByteCount(GetProgress().GetBytes()).c_str());
    const std::optional<std::uint64_t> nSize = m_pReading->GetSize();
    if (!nSize) {
        return CResString::Load(IDS_READ_PROGRESS).arg(m_strShown, strRead);
    }
    return CResString::Load(IDS_READ_PROGRESS_OF)
        .arg(m_strShown, strRead, QString::fromLatin1(FormatByteCount(*nSize).c_str()));
}

void CScanWatch::ShowProgress() {
    if (m_pStatusBar == nullptr) {
        return;
    }
    if (m_pReading != nullptr) {
        m_pStatusBar->SetModeText(ReadingProgressText());
        // A first window waits for its file unseen, so that one that fails at once shows
        // none; one that takes long shows with its progress.
        m_pStatusBar->window()->show();
        return;
    }
    const CScanProgress& progress = m_pScanner->GetProgress();
    const bool bDisk = m_eMeasure == EMeasure::kDiskUsage;
    m_pStatusBar->SetIdleText(
        FormatText(LoadResString(bDisk ? IDS_SCAN_PROGRESS_DISK : IDS_SCAN_PROGRESS),
                   m_strShown.toStdString(), FormatByteCount(progress.GetFiles()),
                   FormatByteCount(bDisk ? progress.GetAllocatedBytes() : progress.GetBytes())));
}

bool CScanWatch::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (!HasRoomToPaint()) {
        return true;
    }
    if (pEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        RequestStop();
        return true;
    }
    if (pEvent->type() == QEvent::Close) {
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        if (pWidget != nullptr && pWidget->isWindow()) {
            RequestStop();
            m_pWindowToClose = pWidget;
            pEvent->ignore();
            return true;
        }
    }
    return IsUserInput(pEvent->type());
}

// A stopped reading has ended at once, with no word on its descriptor.
void CScanWatch::RequestStop() {
    GetProgress().RequestAbort();
    m_pWait->Check();
}
