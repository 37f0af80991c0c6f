// SPDX-License-Identifier: MIT
#pragma once

// Whoever reads the document's kept tree off the window's thread. The document stops it
// before the tree changes; it starts again on the views' next update.
class CKeptTreeReader {
public:
    // Returns once nothing reads the tree any more.
    virtual void StopReading() = 0;

protected:
    ~CKeptTreeReader() = default;
};
