// SPDX-License-Identifier: MIT
#include "document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "dialogservice.h"
#include "doctemplate.h"
#include "resstring.h"
#include "view.h"
#include "waitcursor.h"
#include "winapp.h"

namespace {

// The largest file that Open reads. A result file holds one folder's own entries, a path
// and 20 bytes each: even a folder of a million entries with long paths stays far below
// this. A larger file is not one of ours, and reading it would only exhaust the memory.
constexpr std::size_t kMaxDocumentBytes = std::size_t(1) << 30;

QString FileName(const std::string& strPath) {
    return QFile::decodeName(QByteArray::fromStdString(strPath));
}

// The bytes of the regular file nFile, read to its end; nothing for any other kind of file
// or one beyond kMaxDocumentBytes. The buffer starts at the file's size and grows only if
// the file does, so a file takes at most twice its size.
std::optional<std::string> ReadRegularFile(int nFile) {
    struct stat status;
    if (::fstat(nFile, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > kMaxDocumentBytes) {
        return std::nullopt;
    }
    // One byte more than the size, to see the end without growing.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t nRead = 0;
    for (;;) {
        if (nRead == bytes.size()) {
            if (nRead > kMaxDocumentBytes) {
                return std::nullopt;
            }
            bytes.resize(std::min(2 * nRead, kMaxDocumentBytes + 1));
        }
        const ssize_t nChunk = ::read(nFile, bytes.data() + nRead, bytes.size() - nRead);
        if (nChunk == 0) {
            break;
        }
        if (nChunk < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        nRead += static_cast<std::size_t>(nChunk);
    }
    bytes.resize(nRead);
    return bytes;
}

// Opening never waits: a FIFO or a device opens at once, and is then refused as not a
// regular file, as is a folder.
std::optional<std::string> ReadDocumentFile(const std::string& strPath) {
    const int nFile = ::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (nFile < 0) {
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    try {
        bytes = ReadRegularFile(nFile);
    } catch (const std::bad_alloc&) {
        bytes.reset();
    }
    ::close(nFile);
    return bytes;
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
    const std::size_t nSlash = strPathName.rfind('/');
    SetTitle(nSlash == std::string::npos ? strPathName : strPathName.substr(nSlash + 1));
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
    CWaitCursor wait;
    std::optional<std::string> bytes = ReadDocumentFile(strPathName);
    if (!bytes) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);  // the document is left as it was
        return false;
    }

    DeleteContents();
    SetModifiedFlag(true);  // a load that fails part-way has changed the document
    // An empty file leaves the document as it was.
    if (!bytes->empty()) {
        CArchive ar(CArchive::load, *bytes);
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

    QSaveFile file(FileName(strPathName));
    if (ar.HasFailed() || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        AfxMessageBox(AFX_IDP_FAILED_TO_SAVE_DOC);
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
            SaveFolder() + '/' + GetDefaultSaveName() + strExtension.toStdString());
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
    const std::size_t nSlash = strLast.rfind('/');
    if (nSlash != std::string::npos) {
        return nSlash == 0 ? std::string() : strLast.substr(0, nSlash);  // "" + '/' is the root
    }
    return QFile::encodeName(QDir::homePath()).toStdString();
}

void CDocument::OnFileSave() {
    DoSave(CanSaveInPlace() ? m_strPathName : std::string());
}

void CDocument::OnFileSaveAs() {
    DoSave(std::string());
}
