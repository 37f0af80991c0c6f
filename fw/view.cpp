// SPDX-License-Identifier: MIT
#include "fw/view.h"

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, long, void*) {}
