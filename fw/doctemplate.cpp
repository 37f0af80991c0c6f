// SPDX-License-Identifier: MIT
#include "fw/doctemplate.h"

#include "fw/dialogservice.h"
#include "fw/document.h"
#include "fw/framewnd.h"
#include "fw/resstring.h"
#include "fw/view.h"
#include "fw/winapp.h"

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, DocumentFactory makeDocument,
                                       FrameFactory makeFrame, ViewFactory makeView)
    : m_nIDResource(nIDResource),
      m_makeDocument(std::move(makeDocument)),
      m_makeFrame(std::move(makeFrame)),
      m_makeView(std::move(makeView)) {}

CSingleDocTemplate::~CSingleDocTemplate() {
    DestroyDocumentAndFrame();
}

QStringList CSingleDocTemplate::GetFilters() {
    return {CResString::Field(IDR_MAINFRAME, 3), CResString::Load(AFX_IDS_ALLFILTER)};
}

bool CSingleDocTemplate::CreateDocumentAndFrame() {
    m_pDocument = m_makeDocument();
    m_pDocument->SetDocTemplate(this);
    m_pFrame = m_makeFrame();
    if (!m_pFrame->LoadFrame(m_nIDResource)) {
        AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
        DestroyDocumentAndFrame();
        return false;
    }
    m_pFrame->CreateView(m_makeView(), m_pDocument.get());
    if (AfxGetApp()) {
        AfxGetApp()->m_pMainWnd = m_pFrame.get();
    }
    return true;
}

void CSingleDocTemplate::DestroyDocumentAndFrame() {
    if (AfxGetApp() && AfxGetApp()->m_pMainWnd == m_pFrame.get()) {
        AfxGetApp()->m_pMainWnd = nullptr;
    }
    m_pFrame.reset();  // the frame destroys the view first; it refers to the document
    m_pDocument.reset();
}

void CSingleDocTemplate::SetDefaultTitle() {
    m_pDocument->SetTitle(CResString::Load(AFX_IDS_UNTITLED).toStdString());
}

// The frame shows before the views' first update, so that a long first scan can show its
// progress. The view first added (the frame's own) goes first: the others may show what it
// made.
void CSingleDocTemplate::InitialUpdateFrame() {
    m_pFrame->show();
    const std::vector<CView*> views = m_pDocument->GetViews();
    for (CView* pView : views) {
        pView->OnInitialUpdate();
    }
    m_pFrame->OnUpdateFrameTitle(true);
    m_pFrame->UpdateCommandUI();
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const std::optional<std::string>& strPathName) {
    const bool bCreated = !m_pDocument;
    if (bCreated && !CreateDocumentAndFrame()) {
        return nullptr;
    }

    if (!strPathName) {
        SetDefaultTitle();
        if (!m_pDocument->OnNewDocument()) {
            if (bCreated) {
                DestroyDocumentAndFrame();
            }
            return nullptr;
        }
        InitialUpdateFrame();
        return m_pDocument.get();
    }

    m_bOpenStopped = false;
    if (!m_pDocument->OnOpenDocument(*strPathName)) {
        m_bOpenStopped = m_pDocument->WasOpenStopped();
        if (bCreated) {
            DestroyDocumentAndFrame();
        } else if (m_pDocument->IsModified()) {
            RecoverFromFailedLoad();
        }
        return nullptr;
    }
    m_pDocument->SetPathName(*strPathName);
    InitialUpdateFrame();
    return m_pDocument.get();
}

// A load that failed part-way has replaced the document's contents: start afresh as New
// does. If the user cancels, the views are rebuilt from what the load left, so that no row
// keeps pointing at an entry that is gone.
void CSingleDocTemplate::RecoverFromFailedLoad() {
    SetDefaultTitle();
    if (m_pDocument->OnNewDocument()) {
        InitialUpdateFrame();
    } else {
        m_pDocument->UpdateAllViews(nullptr);
    }
}

void CSingleDocTemplate::OnDocumentTitleChanged(CDocument*) {
    if (m_pFrame && m_pFrame->GetActiveView()) {
        m_pFrame->OnUpdateFrameTitle(true);
    }
}

void CSingleDocTemplate::OnViewsUpdated() {
    if (m_pFrame) {
        m_pFrame->UpdateCommandUI();
    }
}
