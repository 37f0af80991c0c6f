// SPDX-License-Identifier: MIT
#pragma once

// The Caps, Num and Scroll Lock states, where the window system tells them (X11); all off
// elsewhere.
struct CKeyLockState {
    bool m_bCapsLock = false;
    bool m_bNumLock = false;
    bool m_bScrollLock = false;

    static CKeyLockState Read();
};
