// SPDX-License-Identifier: MIT
#pragma once

// Shows the wait cursor for as long as it lives; nests.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
