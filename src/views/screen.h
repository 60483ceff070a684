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

#include "platform/fire_and_forget.h"
#include "platform/provider.h"
#include "platform/task_outcome.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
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

    // Runs task without blocking the screen. When it ends and the screen is still there,
    // onValue gets its value (nothing for a task without one), or onFailure its failure; when
    // the screen has gone, neither is called. A failure with no onFailure goes to the console.
    template <typename T, typename OnValue>
    void step(QCoro::Task<T> task, OnValue onValue, std::function<void(std::exception_ptr)> onFailure = {})
    {
        fireAndForget(guardedStep(QPointer<Screen>(this), std::move(task), std::move(onValue), std::move(onFailure)),
                      "A screen's step");
    }

private:
    template <typename T, typename OnValue>
    static QCoro::Task<> guardedStep(QPointer<Screen> guard, QCoro::Task<T> task, OnValue onValue,
                                     std::function<void(std::exception_ptr)> onFailure)
    {
        TaskOutcome<T> outcome = co_await outcomeOf(std::move(task));
        const std::exception_ptr failure = outcome.failure;
        if (!guard) {
            if (failure) std::rethrow_exception(failure); // written to the console, nothing else
            co_return;
        }
        if (failure) {
            if (!onFailure) std::rethrow_exception(failure);
            onFailure(failure);
        } else if constexpr (std::is_void_v<T>) {
            onValue();
        } else {
            onValue(std::move(*outcome.value));
        }
    }

    Reader read_;
};

} // namespace vandrel
