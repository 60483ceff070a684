#pragma once

#include <QObject>

#include <memory>

namespace vandrel {

// Owns a QObject that goes once the event loop has moved on: for an object whose own signal
// may still be on the stack when its owner lets it go (a coroutine resumed inside it, a channel
// closed from its own handler).
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename T>
using DeletedLater = std::unique_ptr<T, DeleteLater>;

} // namespace vandrel
