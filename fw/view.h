// SPDX-License-Identifier: MIT
#pragma once

#include "fw/cmdtarget.h"

class CDocument;
class QWidget;

// A view of a document: it owns a window (made by Create) and draws the document in it.
class CView : public CCmdTarget {
public:
    ~CView() override = default;

    // Makes the view's window as a child of pParent; the parent owns it.
    virtual QWidget* Create(QWidget* pParent) = 0;
    QWidget* GetWnd() const { return m_pWnd; }

    CDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CDocument* pDocument) { m_pDocument = pDocument; }

    // The first update after a document was made or opened: calls OnUpdate(nullptr, 0, nullptr).
    virtual void OnInitialUpdate();
    // The document changed; pSender, lHint and pHint say how, as the changer chose.
    virtual void OnUpdate(CView* pSender, long lHint, void* pHint);

protected:
    QWidget* m_pWnd = nullptr;

private:
    CDocument* m_pDocument = nullptr;
};
