// SPDX-License-Identifier: MIT
#include "engine/contentswalk.h"

#include <fcntl.h>

#include <chrono>
#include <exception>
#include <utility>

#include "scan/folderscanner.h"

namespace {

// The caller's descriptor may be closed before the walk opens the folder through it.
int CopyOf(int nFolder) {
    return nFolder >= 0 ? ::fcntl(nFolder, F_DUPFD_CLOEXEC, 0) : -1;
}

}  // namespace

CContentsWalk::CContentsWalk(CFolderListing& listing, const CScanRules& rules, bool bDiskUsage,
                             std::string strFolder, int nFolder, CDone done)
    : m_rules(rules),
      m_strFolder(std::move(strFolder)),
      m_bOpened(nFolder >= 0),
      m_folder(CopyOf(nFolder)),
      m_done(std::move(done)),
      m_pScanner(std::make_unique<CFolderScanner>(listing)) {
    m_pScanner->SetDiskUsageWanted(bDiskUsage);
    m_pScanner->SetScanRules(m_rules.IsEmpty() ? nullptr : &m_rules);
    m_thread = std::thread([this] { Run(); });
}

// The scanner takes a stop request made before its walk begins for the job before: it is
// asked again until the walk has ended.
CContentsWalk::~CContentsWalk() {
    m_bGivenUp = true;
    {
        std::unique_lock lock(m_mutex);
        do {
            m_pScanner->GetProgress().RequestAbort();
        } while (
            !m_cvEnded.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_bEnded; }));
    }
    m_thread.join();
}

const CScanProgress& CContentsWalk::GetProgress() {
    return m_pScanner->GetProgress();
}

void CContentsWalk::Run() {
    CFolderContents contents;
    if (m_bOpened && !m_folder.IsOpen()) {
        contents.m_nUnreadable = 1;  // no descriptor left to copy it: the path may lead elsewhere
    } else {
        try {
            contents = m_pScanner->ContentsBelow(
                m_strFolder, m_bOpened ? m_folder.Get() : CFolderListing::kNoFolder);
        } catch (const std::exception&) {
            // Out of memory or threads: nothing escapes a thread of its own but by ending the
            // program, and the figures so far would pass for whole ones.
            contents = CFolderContents{.m_nUnreadable = 1};
        }
    }
    if (!m_bGivenUp) {
        m_done(contents);
    }
    {
        std::lock_guard lock(m_mutex);
        m_bEnded = true;
    }
    m_cvEnded.notify_one();
}
