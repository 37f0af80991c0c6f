// SPDX-License-Identifier: MIT
#include "window/spacepanes.h"

#include <sys/statvfs.h>

#include <QTimer>
#include <QWidget>

#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "fw/statusbar.h"
#include "res/resource.h"
#include "text/formatbytecount.h"
#include "texts/entrytext.h"

namespace {

QString Exact(std::uint64_t nBytes) {
    return QString::fromLatin1(FormatByteCount(nBytes).c_str());
}

}  // namespace

CSpacePanes::CSpacePanes(CStatusBar& statusBar, QWidget& window, std::function<bool()> units)
    : m_statusBar(statusBar),
      m_window(window),
      m_units(std::move(units)),
      m_pTimer(new QTimer(&window)) {
    // The window as context ends the connection with it, but the lambda also uses this object,
    // hence the delete in the destructor.
    QObject::connect(m_pTimer, &QTimer::timeout, &window, [this] {
        if (m_window.isActiveWindow()) {
            Refresh();
        }
    });
    m_pTimer->start(kRefreshMs);
}

CSpacePanes::~CSpacePanes() {
    // The timer is the window's child and would otherwise go on calling into a destroyed object;
    // this must run before the window deletes its children.
    delete m_pTimer;
}

void CSpacePanes::Show(const std::string& strFolder, int nFolder) {
    // Both are kept for the timer's later reads; the descriptor is not duplicated, so it must stay
    // open while this folder is shown.
    m_strFolder = strFolder;
    m_nFolder = nFolder;
    Refresh();
}

std::optional<CSpacePanes::CSpace> CSpacePanes::Read(const std::string& strFolder, int nFolder) {
    struct statvfs st {};
    const int nResult = nFolder >= 0 ? fstatvfs(nFolder, &st) : statvfs(strFolder.c_str(), &st);
    if (nResult != 0) {
        return std::nullopt;
    }
    // The block counts are in units of f_frsize: 1,000 available blocks of 4,096 give 4,096,000
    // bytes.
    const std::uint64_t nBlock = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
    return CSpace{.m_nAvailable = st.f_bavail * nBlock,
                  .m_nFree = st.f_bfree * nBlock,
                  .m_nTotal = st.f_blocks * nBlock};
}

// A folder that cannot be read has no space to show, not 0 bytes free.
void CSpacePanes::Refresh() {
    const std::optional<CSpace> space =
        m_strFolder.empty() ? std::nullopt : Read(m_strFolder, m_nFolder);
    if (!space) {
        m_statusBar.SetPaneText(ID_INDICATOR_FREE_SPACE, QString());
        return;
    }
    // Asked on each refresh, so a changed size format shows by the next one.
    const bool bUnits = m_units();
    // One arg call fills all the places at once, so a "%2" within the path is not replaced.
    m_statusBar.SetPaneText(
        ID_INDICATOR_FREE_SPACE,
        CResString::Load(IDS_FREE_SPACE)
            .arg(SizeText(space->m_nAvailable, bUnits), SizeText(space->m_nTotal, bUnits)),
        CResString::Load(IDS_FREE_SPACE_TIP)
            .arg(ShownPath(m_strFolder), Exact(space->m_nAvailable), Exact(space->m_nFree),
                 Exact(space->m_nTotal)));
}
