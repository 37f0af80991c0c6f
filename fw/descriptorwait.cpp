// SPDX-License-Identifier: MIT
#include "fw/descriptorwait.h"

#include <utility>

CDescriptorWait::CDescriptorWait(int nDescriptor, std::function<bool()> isDone)
    : m_notifier(nDescriptor, QSocketNotifier::Read), m_isDone(std::move(isDone)) {
    m_notifier.setEnabled(false);
    QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_loop, [this] { Check(); });
}

bool CDescriptorWait::Run() {
    Check();
    if (!m_bDone && !m_pFailure) {
        m_notifier.setEnabled(true);
        m_loop.exec();
        m_notifier.setEnabled(false);
    }
    if (m_pFailure) {
        std::rethrow_exception(std::exchange(m_pFailure, nullptr));
    }
    return m_bDone;
}

// An exception may not leave a slot through Qt's event loop: it is kept for Run.
void CDescriptorWait::Check() {
    if (m_bDone) {
        return;
    }
    try {
        m_bDone = m_isDone();
    } catch (...) {
        m_pFailure = std::current_exception();
    }
    if (m_bDone || m_pFailure) {
        End();
    }
}

void CDescriptorWait::Quit() {
    End();
}

// The descriptor stays readable once the work has ended: the notifier would go on firing.
void CDescriptorWait::End() {
    m_notifier.setEnabled(false);
    m_loop.quit();
}
