// SPDX-License-Identifier: MIT
#include "view.h"

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, long, void*) {}
