// SPDX-License-Identifier: MIT
#include "fw/document.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "base/atomicfile.h"
#include "base/path.h"
#include "base/scanwaiter.h"
#include "fw/dialogservice.h"
#include "fw/doctemplate.h"
#include "fw/elidemiddle.h"
#include "fw/resstring.h"
#include "fw/view.h"
#include "fw/waitcursor.h"
#include "fw/winapp.h"

namespace {

// The largest file that Open reads. A result file holds one folder's own entries, a path
// and 20 bytes each: even a folder of a million entries with long paths stays far below
// this. A larger file is not one of ours, and reading it would only exhaust the memory.
constexpr std::size_t kMaxDocumentBytes = std::size_t(1) << 30;

constexpr std::size_t kFirstChunkBytes = 64 * 1024;  // of a file whose size is not known

// The window that shows the document, which waits for its readings.
CScanWaiter* WaiterOf(const CView* pView) {
    return pView != nullptr && pView->GetWnd() != nullptr
               ? dynamic_cast<CScanWaiter*>(pView->GetWnd()->window())
               : nullptr;
}

}  // namespace

CDocument::CDocument() {
    OnCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CDocument::~CDocument() {
    for (CView* pView : m_views) {
        pView->SetDocument(nullptr);
    }
}

void CDocument::SetTitle(const std::string& strTitle) {
    m_strTitle = strTitle;
    if (m_pDocTemplate) {
        m_pDocTemplate->OnDocumentTitleChanged(this);
    }
}

void CDocument::SetPathName(const std::string& strPathName, bool bAddToRecent) {
    m_strPathName = strPathName;
    SetTitle(std::string(LastComponent(strPathName)));
    if (bAddToRecent && AfxGetApp()) {
        AfxGetApp()->AddToRecentFileList(strPathName);
    }
}

void CDocument::AddView(CView* pView) {
    m_views.push_back(pView);
    pView->SetDocument(this);
}

void CDocument::RemoveView(CView* pView) {
    std::erase(m_views, pView);
    pView->SetDocument(nullptr);
}

void CDocument::UpdateAllViews(CView* pSender, long lHint, void* pHint) {
    for (CView* pView : m_views) {
        if (pView != pSender) {
            pView->OnUpdate(pSender, lHint, pHint);
        }
    }
    if (m_pDocTemplate) {
        m_pDocTemplate->OnViewsUpdated();
    }
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& strPathName) {
    auto pBytes = std::make_shared<std::optional<std::string>>();
    const EReadOutcome eOutcome = ReadInBackground(
        strPathName, [pBytes](std::istream& in, std::optional<std::uint64_t> nSize) {
            *pBytes = ReadDocumentBytes(in, nSize);
        });
    if (eOutcome == EReadOutcome::kStopped) {
        return false;
    }
    if (eOutcome == EReadOutcome::kFailed || !*pBytes) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);  // the document is left as it was
        return false;
    }
    return LoadDocument(**pBytes);
}

CDocument::EReadOutcome CDocument::ReadInBackground(const std::string& strPathName,
                                                    CFileReading::CRead read) {
    CFileReading reading(strPathName, std::move(read));
    if (CScanWaiter* pWaiter = WaiterOf(GetFirstView())) {
        pWaiter->WaitForReading(reading, strPathName);
    } else {
        while (!reading.WaitFor(std::chrono::hours(1))) {
        }
    }
    m_bOpenStopped = reading.IsStopped();
    if (m_bOpenStopped) {
        return EReadOutcome::kStopped;
    }
    return reading.GetError() == 0 ? EReadOutcome::kRead : EReadOutcome::kFailed;
}

// The buffer starts at the file's size and grows only if the file does, so a file takes at
// most twice its size.
std::optional<std::string> CDocument::ReadDocumentBytes(std::istream& in,
                                                        std::optional<std::uint64_t> nSize) {
    if (nSize && *nSize > kMaxDocumentBytes) {
        return std::nullopt;
    }
    try {
        // One byte more than the size, to see the end without growing.
        std::string bytes(nSize ? static_cast<std::size_t>(*nSize) + 1 : kFirstChunkBytes, '\0');
        std::size_t nRead = 0;
        for (;;) {
            if (nRead == bytes.size()) {
                if (nRead > kMaxDocumentBytes) {
                    return std::nullopt;
                }
                bytes.resize(std::min(2 * nRead, kMaxDocumentBytes + 1));
            }
            in.read(bytes.data() + nRead, static_cast<std::streamsize>(bytes.size() - nRead));
            nRead += static_cast<std::size_t>(in.gcount());
            if (!in) {
                break;
            }
        }
        if (nRead > kMaxDocumentBytes) {
            return std::nullopt;
        }
        bytes.resize(nRead);
        return bytes;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool CDocument::LoadDocument(std::string& bytes) {
    CWaitCursor wait;
    DeleteContents();
    SetModifiedFlag(true);  // a load that fails part-way has changed the document
    if (!bytes.empty()) {
        CArchive ar(CArchive::load, bytes);
        Serialize(ar);
        if (ar.HasFailed()) {
            AfxMessageBox(ar.GetFailurePrompt());
            return false;
        }
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& strPathName) {
    CWaitCursor wait;
    std::string bytes;
    CArchive ar(CArchive::store, bytes);
    Serialize(ar);

    const QString strFailed = CResString::Load(IDS_SAVE_FAILED).arg(ShownPath(strPathName));
    if (ar.HasFailed()) {
        AfxMessageBox(strFailed.arg(CResString::Load(ar.GetFailurePrompt())));
        return false;
    }
    // By its bytes: a name that is not UTF-8 would not survive a QString.
    if (const int nError = WriteFileAtomically(strPathName, bytes); nError != 0) {
        AfxMessageBox(strFailed.arg(QString::fromLocal8Bit(std::strerror(nError))));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void CDocument::Serialize(CArchive&) {}

std::string CDocument::GetDefaultSaveName() const {
    return m_strTitle.substr(0, m_strTitle.find_first_of(":/\\"));
}

bool CDocument::DoSave(const std::string& strPathName) {
    std::string strTarget = strPathName;
    if (strTarget.empty()) {
        const QString strExtension = CResString::Field(IDR_MAINFRAME, 4);
        const auto chosen = CDialogService::Get().ChooseSaveFile(
            GetFirstView() ? GetFirstView()->GetWnd() : nullptr, CResString::Load(AFX_IDS_SAVEFILE),
            CSingleDocTemplate::GetFilters(),
            JoinPath(SaveFolder(), GetDefaultSaveName() + strExtension.toStdString()));
        if (!chosen) {
            return false;
        }
        strTarget = *chosen;
        if (!strTarget.ends_with(strExtension.toStdString())) {
            strTarget += strExtension.toStdString();
        }
    }
    if (!OnSaveDocument(strTarget)) {
        return false;
    }
    SetPathName(strTarget);
    return true;
}

// Not the process's working folder, which has nothing to do with where results are kept.
std::string CDocument::SaveFolder() const {
    std::string strLast = m_strPathName;
    if (strLast.empty() && AfxGetApp() && AfxGetApp()->GetRecentFileList().GetSize() > 0) {
        strLast = AfxGetApp()->GetRecentFileList()[0];
    }
    if (const std::string_view folder = ParentPath(strLast); !folder.empty()) {
        return std::string(folder);
    }
    return QFile::encodeName(QDir::homePath()).toStdString();
}

void CDocument::OnFileSave() {
    DoSave(CanSaveInPlace() ? m_strPathName : std::string());
}

void CDocument::OnFileSaveAs() {
    DoSave(std::string());
}
