// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "fw/fwids.h"

// What a document's Serialize reads from or writes to: the whole file's bytes. A load that
// finds the data wrong says so with ReportFailure, and the framework tells the user.
class CArchive {
public:
    enum EMode { load, store };

    // Loading reads bytes; storing appends to them. bytes must outlive the archive.
    CArchive(EMode eMode, std::string& bytes) : m_eMode(eMode), m_bytes(bytes) {}

    bool IsStoring() const { return m_eMode == store; }

    std::string_view GetLoadBytes() const { return m_bytes; }
    void Write(std::string_view bytes) { m_bytes.append(bytes); }

    // nIDPrompt is the message the user sees, such as AFX_IDP_FAILED_INVALID_FORMAT.
    void ReportFailure(UINT nIDPrompt) { m_nFailurePrompt = nIDPrompt; }
    bool HasFailed() const { return m_nFailurePrompt != 0; }
    UINT GetFailurePrompt() const { return m_nFailurePrompt; }

private:
    EMode m_eMode;
    std::string& m_bytes;
    UINT m_nFailurePrompt = 0;
};
