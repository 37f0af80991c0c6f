// SPDX-License-Identifier: MIT
#include "fw/keylockstate.h"

#include <QGuiApplication>

#if BRASK_HAVE_X11
#include <X11/XKBlib.h>
#endif

CKeyLockState CKeyLockState::Read() {
    CKeyLockState state;
#if BRASK_HAVE_X11
    auto* pX11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    unsigned nIndicators = 0;
    if (pX11 && pX11->display() &&
        XkbGetIndicatorState(pX11->display(), XkbUseCoreKbd, &nIndicators) == Success) {
        // The core keyboard's usual indicator order: Caps Lock, Num Lock, Scroll Lock.
        state.m_bCapsLock = (nIndicators & 0x1) != 0;
        state.m_bNumLock = (nIndicators & 0x2) != 0;
        state.m_bScrollLock = (nIndicators & 0x4) != 0;
    }
#endif
    return state;
}
