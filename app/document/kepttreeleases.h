// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "document/kepttreereader.h"

// Who reads the document's kept tree off the window's thread, and the one way to change the
// tree. A reader holds a CLease for as long as its thread reads; whatever may change the tree
// holds a CChange, which first has the holder stop and waits for it, and no lease is granted
// until the change ends. The stop is in the change, so no path that takes one can leave the
// reader running. The window's thread only.
class CKeptTreeLeases {
public:
    class CLease {
    public:
        CLease(CLease&& other) noexcept;
        CLease& operator=(CLease&& other) noexcept;
        CLease(const CLease&) = delete;
        CLease& operator=(const CLease&) = delete;
        ~CLease();

    private:
        friend class CKeptTreeLeases;
        explicit CLease(CKeptTreeLeases& leases);
        void Release();

        CKeptTreeLeases* m_pLeases;  // nullptr once released or taken back
    };

    class [[nodiscard]] CChange {
    public:
        explicit CChange(CKeptTreeLeases& leases);
        CChange(const CChange&) = delete;
        CChange& operator=(const CChange&) = delete;
        ~CChange();

    private:
        CKeptTreeLeases& m_leases;
    };

    CKeptTreeLeases() = default;
    CKeptTreeLeases(const CKeptTreeLeases&) = delete;
    CKeptTreeLeases& operator=(const CKeptTreeLeases&) = delete;
    // The tree goes with its owner: whoever still reads it is stopped first.
    ~CKeptTreeLeases();

    // A lease for reader, to be held while it reads; nothing while a change is under way or
    // another reader holds one.
    std::optional<CLease> Lease(CKeptTreeReader& reader);
    bool IsChanging() const { return m_nChanges > 0; }
    bool IsLeased() const { return m_pHolder != nullptr; }

private:
    // Has the holder stop, waits for it and takes its lease back.
    void TakeBack();

    CKeptTreeReader* m_pHolder = nullptr;
    CLease* m_pLease = nullptr;  // the holder's, followed through its moves
    int m_nChanges = 0;          // changes nest: a scan may close an export
};
