#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace vandrel::test {

// Lets deferred deletions and zero-delay calls run.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace vandrel::test
