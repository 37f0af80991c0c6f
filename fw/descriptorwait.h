// SPDX-License-Identifier: MIT
#pragma once

#include <QEventLoop>
#include <QSocketNotifier>
#include <exception>
#include <functional>

// Waits on the window's thread for work that runs on threads of its own, without polling:
// the event loop sleeps until the work's done descriptor (an eventfd, say) is readable, and
// then asks whether the work has ended. Meanwhile every event is handled as usual: painting,
// timers, and the event filters of whoever waits.
class CDescriptorWait {
public:
    // isDone says whether the work has ended; it runs on this thread whenever nDescriptor is
    // readable (and once before the wait), and what it throws Run throws again. nDescriptor
    // must stay open while Run runs.
    CDescriptorWait(int nDescriptor, std::function<bool()> isDone);
    CDescriptorWait(const CDescriptorWait&) = delete;
    CDescriptorWait& operator=(const CDescriptorWait&) = delete;

    // True once isDone has said so; false when the wait was ended before (Quit, or the
    // application quitting, which ends every event loop).
    bool Run();
    // Asks isDone now, as a readable descriptor does: after a stop that ends the work
    // without a word on the descriptor, say.
    void Check();
    // Ends Run without waiting for the work; for a caller that waits otherwise.
    void Quit();

private:
    void End();

    QEventLoop m_loop;
    QSocketNotifier m_notifier;
    std::function<bool()> m_isDone;
    std::exception_ptr m_pFailure;
    bool m_bDone = false;
};
