#pragma once

// Waiting until a shown window is exposed, by running the event loop without pauses, so that
// a whole-process time holds no sleep of the waiting itself.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <QWindow>

namespace viltar::bench {

inline bool WaitUntilExposed(const QWidget& window, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

} // namespace viltar::bench
