#pragma once

// The base of every screen: it holds the container's Reader, carries its route key as its
// objectName, re-renders when an entry it watches changes, and runs its asynchronous steps so
// that a step ending after the screen has gone touches nothing.
//
//     class HomePage : public Screen {
//     public:
//         static inline const QString kKey = QStringLiteral("HomePageKey");
//         HomePage(Reader read, QWidget* parent = nullptr) : Screen(read, kKey, parent)
//         {
//             watch(ipfsFileProvider, &HomePage::render);
//             render();
//         }
//     private:
//         void render();
//         void refresh() { step(read()(ipfsFileProvider).fetchFirstPage(), [this] { ... }); }
//     };

#include "platform/provider.h"
#include "views/guarded_step.h"

#include <QCoroTask>
#include <QWidget>

#include <exception>
#include <functional>
#include <type_traits>

namespace vandrel {

class Screen : public QWidget {
    Q_OBJECT
public:
    Screen(Reader read, const QString& key, QWidget* parent = nullptr);

    Reader read() const { return read_; }

protected:
    // Calls handler as watchOnNextTurn does, for as long as the screen lives.
    template <typename P, typename S>
    void watch(const P& provider, void (S::*handler)())
    {
        static_assert(std::is_base_of_v<Screen, S>);
        watchOnNextTurn(this, read_, provider, [this, handler] { (static_cast<S*>(this)->*handler)(); });
    }

    // Runs task as guardedStep does, for as long as the screen lives.
    template <typename T, typename OnValue>
    void step(QCoro::Task<T> task, OnValue onValue, std::function<void(std::exception_ptr)> onFailure = {})
    {
        guardedStep(this, std::move(task), std::move(onValue), std::move(onFailure));
    }

private:
    Reader read_;
};

} // namespace vandrel
