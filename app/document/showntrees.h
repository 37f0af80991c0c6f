// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/scanprogress.h"
#include "document/kepttreeleases.h"
#include "document/shownexport.h"
#include "engine/folderusage.h"

// The trees the document shows rows from, the engine's kept tree and an export's, with the
// leases on them. Anyone may read them; whatever may change one reaches it only through a
// CChange, which takes the reader's lease back first, so that a changing path that forgets
// the change does not compile. The window's thread only.
class CShownTrees {
public:
    // A change of the trees under way: the engine and the export shown are its to change
    // until it ends. Changes nest.
    class [[nodiscard]] CChange {
    public:
        explicit CChange(CShownTrees& trees) : m_change(trees.m_leases), m_trees(trees) {}
        CChange(const CChange&) = delete;
        CChange& operator=(const CChange&) = delete;

        CFolderUsage& Usage() const { return m_trees.m_usage; }
        std::unique_ptr<CShownExport>& Export() const { return m_trees.m_pExport; }

    private:
        const CKeptTreeLeases::CChange m_change;
        CShownTrees& m_trees;
    };

    CShownTrees() = default;
    CShownTrees(const CShownTrees&) = delete;
    CShownTrees& operator=(const CShownTrees&) = delete;

    const CFolderUsage& GetUsage() const { return m_usage; }
    // The export shown instead of the disk, or nullptr.
    const CShownExport* GetExport() const { return m_pExport.get(); }
    // Nothing while a change is under way or another reader holds the lease.
    std::optional<CKeptTreeLeases::CLease> Lease(CKeptTreeReader& reader) {
        return m_leases.Lease(reader);
    }

    // The engine's few changing calls that leave what a reader reads as it is:
    // The counts and the stop request are atomics, shared with the scan's threads anyway; the
    // first call may make the scanner, which holds no tree of its own.
    CScanProgress& GetProgress() { return m_usage.GetProgress(); }
    // It marks kept folders to be read again and lets ended watches go: flags that no
    // reader looks at.
    bool ReadChanges(const std::string& strFolder) { return m_usage.ReadChanges(strFolder); }
    // It only asks the listing what lies at the path now.
    bool IsKeptAtPath(const std::string& strFolder) { return m_usage.IsKeptAtPath(strFolder); }

private:
    CFolderUsage m_usage;
    std::unique_ptr<CShownExport> m_pExport;
    // Last, so that it goes first: the reader stops before either tree goes.
    CKeptTreeLeases m_leases;
};
