// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fw/fwids.h"

class CDocument;
class CFrameWnd;
class CView;

// The single-document template: makes the one document, its frame and its view, and
// carries out New and Open on them.
class CSingleDocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CFrameWnd>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>()>;

    CSingleDocTemplate(UINT nIDResource, DocumentFactory makeDocument, FrameFactory makeFrame,
                       ViewFactory makeView);
    ~CSingleDocTemplate();

    // New when strPathName is empty, else Open. Returns the document, or nullptr when New
    // was cancelled or the file could not be read (a first document is then dropped with
    // its frame).
    CDocument* OpenDocumentFile(const std::optional<std::string>& strPathName);
    // Whether the last Open returned nullptr because the user stopped the reading.
    bool WasOpenStopped() const { return m_bOpenStopped; }

    CDocument* GetDocument() const { return m_pDocument.get(); }

    // "Brask Files (*.bsk)" and "All Files (*)", for the Open and Save As dialogs.
    static QStringList GetFilters();
    // Other kinds of file that the document opens, offered first by the Open dialog.
    void AddOpenFilters(const QStringList& filters) { m_openFilters += filters; }
    QStringList GetOpenFilters() const { return m_openFilters + GetFilters(); }

    // Called by the document: the window title follows the document's.
    void OnDocumentTitleChanged(CDocument* pDocument);
    // Called after every update of the views: commands may have changed their state.
    void OnViewsUpdated();

private:
    bool CreateDocumentAndFrame();
    void DestroyDocumentAndFrame();
    void SetDefaultTitle();
    void InitialUpdateFrame();
    void RecoverFromFailedLoad();

    UINT m_nIDResource;
    DocumentFactory m_makeDocument;
    FrameFactory m_makeFrame;
    ViewFactory m_makeView;
    std::unique_ptr<CDocument> m_pDocument;
    std::unique_ptr<CFrameWnd> m_pFrame;
    QStringList m_openFilters;
    bool m_bOpenStopped = false;
};
