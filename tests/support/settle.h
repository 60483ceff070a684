#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>

namespace vandrel::test {

// Lets deferred deletions and zero-delay calls run.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Lets the work handed to the thread pool (key derivations, hashing) finish and come back to the
// loop. A test that ends while such work runs would have it resume in the next test, inside
// services that went with their container.
inline void finishPoolWork()
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    do {
        pool.waitForDone();
        QCoreApplication::sendPostedEvents();
    } while (pool.activeThreadCount() > 0);
}

} // namespace vandrel::test
