// SPDX-License-Identifier: MIT
#include "document.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "dialogservice.h"
#include "doctemplate.h"
#include "resstring.h"
#include "view.h"
#include "waitcursor.h"
#include "winapp.h"

namespace {

QString FileName(const std::string& strPath) {
    return QFile::decodeName(QByteArray::fromStdString(strPath));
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
    QFile file(FileName(strPathName));
    if (!file.open(QIODevice::ReadOnly)) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
        return false;
    }
    std::string bytes = file.readAll().toStdString();
    if (file.error() != QFileDevice::NoError) {
        AfxMessageBox(AFX_IDP_FAILED_TO_OPEN_DOC);
        return false;
    }

    DeleteContents();
    SetModifiedFlag(true);  // a load that fails part-way has changed the document
    // An empty file leaves the document as it was.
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
            CSingleDocTemplate::GetFilters(), GetDefaultSaveName() + strExtension.toStdString());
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

void CDocument::OnFileSave() {
    DoSave(m_strPathName);
}

void CDocument::OnFileSaveAs() {
    DoSave(std::string());
}
