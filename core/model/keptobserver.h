// SPDX-License-Identifier: MIT
#pragma once

struct CKeptFolder;

// Told by a kept tree (see CKeptTree) before its folders leave it, so that whoever holds
// something of theirs (the watches) lets it go while the nodes are still valid.
class CKeptTreeObserver {
public:
    virtual ~CKeptTreeObserver() = default;
    // pFolder is leaving the tree: detached or given back to the pool.
    virtual void FolderLeaving(CKeptFolder* pFolder) = 0;
    // Every folder is leaving at once (the tree is cleared).
    virtual void TreeCleared() = 0;
};
