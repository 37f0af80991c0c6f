// SPDX-License-Identifier: MIT
#include "fw/resourcetables.h"

#include "fw/winapp.h"

namespace {

const CResourceTables* s_pScoped = nullptr;

// What the framework reads when no tables were handed over: nothing, so that a widget made
// without the program's tables still works, with no texts.
class CEmptyTables : public CResourceTables {
public:
    const char* String(UINT) const override { return nullptr; }
    const char* WhatsThis(UINT) const override { return nullptr; }
    const std::vector<CMenuItemDef>& Menu(UINT) const override { return m_menu; }
    const std::vector<CAcceleratorDef>& Accelerators() const override { return m_accelerators; }
    const std::vector<UINT>& ToolBarButtons() const override { return m_buttons; }
    const std::vector<CIndicatorDef>& StatusBarIndicators() const override { return m_indicators; }

private:
    std::vector<CMenuItemDef> m_menu;
    std::vector<CAcceleratorDef> m_accelerators;
    std::vector<UINT> m_buttons;
    std::vector<CIndicatorDef> m_indicators;
};

}  // namespace

const CResourceTables& CResourceTables::InForce() {
    if (const CWinApp* pApp = AfxGetApp(); pApp != nullptr && pApp->GetResourceTables()) {
        return *pApp->GetResourceTables();
    }
    if (s_pScoped != nullptr) {
        return *s_pScoped;
    }
    static const CEmptyTables s_empty;
    return s_empty;
}

CScopedResourceTables::CScopedResourceTables(const CResourceTables& tables)
    : m_pPrevious(s_pScoped) {
    s_pScoped = &tables;
}

CScopedResourceTables::~CScopedResourceTables() {
    s_pScoped = m_pPrevious;
}
