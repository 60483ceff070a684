#pragma once

// The state container: global named entries whose instances live in a ProviderContainer
// (the root scope), created on first read. Services and holders keep only a Reader.
//
// Kinds of entry:
//   Provider<T>                 a plain object, kept for the container's life
//   AutoDisposeProvider<T>      made anew on each read unless something still holds it
//   StateProvider<T>            a simple value with a setter (StateController<T>)
//   AutoDisposeStateProvider<T> the same, reset once its last watcher goes
//   NotifierProvider<N>         a holder (StateNotifier<S>) whose value is replaced whole
//   FutureProvider<T>           an asynchronous value computed once (AsyncValue<T>)
//   DerivedProvider<T>          computed from other entries; notifies only when it changes
//   ...Family<..., Arg>         one entry per argument
// Tests override any entry at construction: ProviderContainer c({fooProvider.overrideWith(...)}).

#include "platform/async_value.h"
#include "platform/change_notifier.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QPointer>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

namespace vandrel {

class ProviderContainer;

class Reader {
public:
    Reader() = default;
    explicit Reader(ProviderContainer* container) : container_(container) {}

    template <typename P>
    decltype(auto) operator()(const P& provider) const
    {
        return provider.readFrom(*container_);
    }

    ProviderContainer& container() const { return *container_; }

private:
    ProviderContainer* container_ = nullptr;
};

struct Override {
    const void* key;
    std::any factory;
};

// What a watcher holds on to: the notifier to connect to and, for auto-disposed entries,
// the instance itself, so that it lives exactly as long as somebody watches it.
struct Subscription {
    ChangeNotifier* notifier = nullptr;
    std::shared_ptr<void> keepAlive;
};

class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {})
    {
        for (auto& o : overrides) overrides_[o.key] = std::move(o.factory);
    }
    ~ProviderContainer()
    {
        // Later instances may use earlier ones: release them in the reverse order of creation.
        while (!creationOrder_.empty()) creationOrder_.pop_back();
        kept_.clear();
    }
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    Reader reader() { return Reader(this); }

    template <typename P>
    decltype(auto) read(const P& provider)
    {
        return provider.readFrom(*this);
    }

    // --- used by the entry kinds below ---------------------------------------------------

    template <typename F>
    const F* overrideFor(const void* key) const
    {
        auto it = overrides_.find(key);
        return it == overrides_.end() ? nullptr : std::any_cast<F>(&it->second);
    }

    // The instance under key, made by make() and kept for the container's life.
    template <typename T, typename Make>
    T& keep(const void* key, Make&& make)
    {
        if (auto it = kept_.find(key); it != kept_.end()) return *static_cast<T*>(it->second.get());
        std::shared_ptr<T> instance = make();
        T& ref = *instance;
        kept_.emplace(key, instance);
        creationOrder_.push_back(instance);
        return ref;
    }

    // The instance under key while somebody holds it; otherwise a new one that nobody keeps.
    template <typename T, typename Make>
    std::shared_ptr<T> share(const void* key, Make&& make)
    {
        if (auto it = shared_.find(key); it != shared_.end()) {
            if (auto alive = it->second.lock()) return std::static_pointer_cast<T>(alive);
        }
        std::shared_ptr<T> instance = make();
        shared_[key] = instance;
        return instance;
    }

    // A stable key for the member of a family for one argument, within this container.
    template <typename Arg>
    const void* memberKey(const void* family, const Arg& arg)
    {
        auto& slot = familyKeys_[family];
        if (!slot) slot = std::make_shared<std::map<Arg, std::unique_ptr<char>>>();
        auto& keys = *static_cast<std::map<Arg, std::unique_ptr<char>>*>(slot.get());
        auto& key = keys[arg];
        if (!key) key = std::make_unique<char>();
        return key.get();
    }

private:
    std::map<const void*, std::any> overrides_;
    std::map<const void*, std::shared_ptr<void>> kept_;
    std::vector<std::shared_ptr<void>> creationOrder_;
    std::map<const void*, std::weak_ptr<void>> shared_;
    std::map<const void*, std::shared_ptr<void>> familyKeys_;
};

namespace detail {
// Lets a factory return either the object itself or a unique_ptr to it (or to a subclass).
template <typename T, typename F, typename... Args>
std::shared_ptr<T> makeShared(const F& factory, Args&&... args)
{
    using R = std::invoke_result_t<const F&, Args...>;
    if constexpr (std::is_convertible_v<R, std::unique_ptr<T>>) {
        return std::shared_ptr<T>(std::unique_ptr<T>(factory(std::forward<Args>(args)...)));
    } else {
        return std::make_shared<T>(factory(std::forward<Args>(args)...));
    }
}

template <typename T>
ChangeNotifier* notifierOf(T& instance)
{
    if constexpr (std::is_base_of_v<ChangeNotifier, T>)
        return &instance;
    else
        return nullptr;
}
} // namespace detail

// ----- plain objects ------------------------------------------------------------------------

template <typename T>
class Provider {
public:
    using Factory = std::function<std::shared_ptr<T>(Reader)>;

    template <typename F>
    explicit Provider(F factory) : factory_([factory](Reader r) { return detail::makeShared<T>(factory, r); })
    {}

    template <typename F>
    Override overrideWith(F factory) const
    {
        return {this, Factory([factory](Reader r) { return detail::makeShared<T>(factory, r); })};
    }

    T& readFrom(ProviderContainer& c) const { return readAt(c, this); }
    Subscription subscribe(ProviderContainer& c) const { return {detail::notifierOf(readFrom(c)), nullptr}; }

protected:
    T& readAt(ProviderContainer& c, const void* key) const
    {
        return c.keep<T>(key, [&] {
            const Factory* o = c.overrideFor<Factory>(this);
            return (o ? *o : factory_)(c.reader());
        });
    }

private:
    Factory factory_;
};

// A holder of a state: NotifierProvider<UserAuthNotifier> is a Provider of the notifier.
template <typename N>
using NotifierProvider = Provider<N>;

template <typename T>
class AutoDisposeProvider {
public:
    using Factory = std::function<std::shared_ptr<T>(Reader)>;

    template <typename F>
    explicit AutoDisposeProvider(F factory)
        : factory_([factory](Reader r) { return detail::makeShared<T>(factory, r); })
    {}

    template <typename F>
    Override overrideWith(F factory) const
    {
        return {this, Factory([factory](Reader r) { return detail::makeShared<T>(factory, r); })};
    }

    std::shared_ptr<T> readFrom(ProviderContainer& c) const
    {
        return c.share<T>(this, [&] {
            const Factory* o = c.overrideFor<Factory>(this);
            return (o ? *o : factory_)(c.reader());
        });
    }
    Subscription subscribe(ProviderContainer& c) const
    {
        auto instance = readFrom(c);
        return {detail::notifierOf(*instance), instance};
    }

private:
    Factory factory_;
};

// ----- simple values --------------------------------------------------------------------

template <typename T>
class StateController : public ChangeNotifier {
public:
    explicit StateController(T initial) : value_(std::move(initial)) {}
    const T& value() const { return value_; }
    void set(T value)
    {
        value_ = std::move(value);
        emit changed();
    }
    template <typename F>
    void update(F&& f)
    {
        set(f(value_));
    }

private:
    T value_;
};

template <typename T>
class StateProvider {
public:
    using Init = std::function<T(Reader)>;
    explicit StateProvider(Init init) : init_(std::move(init)) {}
    Override overrideWith(Init init) const { return {this, std::move(init)}; }

    StateController<T>& readFrom(ProviderContainer& c) const
    {
        return c.keep<StateController<T>>(this, [&] { return make(c); });
    }
    Subscription subscribe(ProviderContainer& c) const { return {&readFrom(c), nullptr}; }

protected:
    std::shared_ptr<StateController<T>> make(ProviderContainer& c) const
    {
        const Init* o = c.overrideFor<Init>(this);
        return std::make_shared<StateController<T>>((o ? *o : init_)(c.reader()));
    }

private:
    Init init_;
};

template <typename T>
class AutoDisposeStateProvider : public StateProvider<T> {
public:
    using StateProvider<T>::StateProvider;

    std::shared_ptr<StateController<T>> readFrom(ProviderContainer& c) const
    {
        return c.share<StateController<T>>(this, [&] { return this->make(c); });
    }
    Subscription subscribe(ProviderContainer& c) const
    {
        auto instance = readFrom(c);
        return {instance.get(), instance};
    }
};

// ----- holders --------------------------------------------------------------------------

// A holder whose state is replaced whole on every change; watchers hear `changed`.
template <typename S>
class StateNotifier : public ChangeNotifier {
public:
    explicit StateNotifier(S initial) : state_(std::move(initial)) {}
    const S& state() const { return state_; }
    void setState(S state)
    {
        state_ = std::move(state);
        emit changed();
    }

protected:
    // Changes the state where it lies and notifies as setState does. For a large state: a
    // copy taken to change it would share its data with the state it replaces and copy all
    // of it, while the state itself, which nobody else holds, changes without a copy.
    template <typename Edit>
    void editState(Edit&& edit)
    {
        edit(state_);
        emit changed();
    }

private:
    S state_;
};

// ----- asynchronous values computed once -------------------------------------------------

template <typename T>
class FutureValue : public StateNotifier<AsyncValue<T>> {
public:
    explicit FutureValue(QCoro::Task<T> task) : StateNotifier<AsyncValue<T>>(AsyncValue<T>::loading())
    {
        run(std::move(task));
    }

    // The value once computed; rethrows its failure.
    QCoro::Task<T> future()
    {
        QPointer<FutureValue> self(this);
        while (self && self->state().isLoading()) co_await qCoro(self.data(), &ChangeNotifier::changed);
        if (!self) throw std::logic_error("FutureValue destroyed while awaited");
        co_return self->state().requireValue();
    }

private:
    QCoro::Task<> run(QCoro::Task<T> task)
    {
        QPointer<FutureValue> self(this);
        try {
            T value = co_await std::move(task);
            if (self) self->setState(AsyncValue<T>::data(std::move(value)));
        } catch (...) {
            if (self) self->setState(AsyncValue<T>::error(std::current_exception()));
        }
    }
};

template <typename T>
class FutureProvider {
public:
    using Factory = std::function<QCoro::Task<T>(Reader)>;
    explicit FutureProvider(Factory factory) : factory_(std::move(factory)) {}
    Override overrideWith(Factory factory) const { return {this, std::move(factory)}; }

    FutureValue<T>& readFrom(ProviderContainer& c) const
    {
        return c.keep<FutureValue<T>>(this, [&] {
            const Factory* o = c.overrideFor<Factory>(this);
            return std::make_shared<FutureValue<T>>((o ? *o : factory_)(c.reader()));
        });
    }
    Subscription subscribe(ProviderContainer& c) const { return {&readFrom(c), nullptr}; }

private:
    Factory factory_;
};

// ----- derived values ---------------------------------------------------------------------

// Handed to a derived entry's computation: reading through it also subscribes.
class Watch {
public:
    Watch(ProviderContainer& c, std::vector<Subscription>& deps, std::any& memo) : c_(c), deps_(deps), memo_(memo) {}

    template <typename P>
    decltype(auto) operator()(const P& provider)
    {
        deps_.push_back(provider.subscribe(c_));
        return provider.readFrom(c_);
    }
    Reader reader() { return c_.reader(); }

    // What this one entry keeps from one computation to the next (a default M at first), so
    // that a computation can follow what changed instead of starting over:
    //     auto& seen = watch.memo<SeenFiles>();
    template <typename M>
    M& memo()
    {
        if (!memo_.has_value()) memo_.emplace<M>();
        return std::any_cast<M&>(memo_);
    }

private:
    ProviderContainer& c_;
    std::vector<Subscription>& deps_;
    std::any& memo_;
};

// The value of a derived entry, recomputed whenever one of the entries it read changes;
// its watchers hear of it only when the answer is different.
template <typename T>
class DerivedValue : public ChangeNotifier {
public:
    using Compute = std::function<T(Watch&)>;

    DerivedValue(ProviderContainer& c, Compute compute) : c_(c), compute_(std::move(compute)) { recompute(); }

    T value() const
    {
        if (error_) std::rethrow_exception(error_);
        return *value_;
    }

private:
    void recompute()
    {
        std::vector<Subscription> deps;
        Watch watch(c_, deps, memo_);
        std::optional<T> next;
        std::exception_ptr error;
        try {
            next.emplace(compute_(watch));
        } catch (...) {
            error = std::current_exception();
        }
        for (auto& connection : connections_) QObject::disconnect(connection);
        connections_.clear();
        for (auto& dep : deps) {
            if (dep.notifier)
                connections_.push_back(
                    QObject::connect(dep.notifier, &ChangeNotifier::changed, this, [this] { recompute(); }));
        }
        deps_ = std::move(deps);

        const bool first = !value_ && !error_;
        bool same = false;
        if constexpr (std::equality_comparable<T>) {
            same = !first && !error && !error_ && *next == *value_;
        }
        value_ = std::move(next);
        error_ = error;
        if (!first && !same) emit changed();
    }

    ProviderContainer& c_;
    Compute compute_;
    std::optional<T> value_;
    std::exception_ptr error_;
    std::any memo_;
    std::vector<Subscription> deps_;
    std::vector<QMetaObject::Connection> connections_;
};

template <typename T>
class DerivedProvider {
public:
    using Compute = std::function<T(Watch&)>;
    explicit DerivedProvider(Compute compute, bool autoDispose = false)
        : compute_(std::move(compute)), autoDispose_(autoDispose)
    {}

    T readFrom(ProviderContainer& c) const { return instance(c, this, compute_).first->value(); }
    Subscription subscribe(ProviderContainer& c) const
    {
        auto [holder, keep] = instance(c, this, compute_);
        return {holder, keep};
    }

protected:
    std::pair<DerivedValue<T>*, std::shared_ptr<void>> instance(ProviderContainer& c, const void* key,
                                                                const Compute& compute) const
    {
        auto make = [&] { return std::make_shared<DerivedValue<T>>(c, compute); };
        if (autoDispose_) {
            auto shared = c.share<DerivedValue<T>>(key, make);
            return {shared.get(), shared};
        }
        return {&c.keep<DerivedValue<T>>(key, make), nullptr};
    }

private:
    Compute compute_;
    bool autoDispose_;
};

// ----- families ---------------------------------------------------------------------------

// One entry per argument. `family(arg)` gives a member, which reads like a single entry.
template <typename T, typename Arg>
class ProviderFamily {
public:
    using Factory = std::function<std::shared_ptr<T>(Reader, const Arg&)>;

    template <typename F>
    explicit ProviderFamily(F factory)
        : factory_([factory](Reader r, const Arg& a) { return detail::makeShared<T>(factory, r, a); })
    {}

    template <typename F>
    Override overrideWith(F factory) const
    {
        return {this, Factory([factory](Reader r, const Arg& a) { return detail::makeShared<T>(factory, r, a); })};
    }

    struct Member {
        const ProviderFamily* family;
        Arg arg;
        T& readFrom(ProviderContainer& c) const
        {
            return c.keep<T>(c.memberKey(family, arg), [&] {
                const Factory* o = c.overrideFor<Factory>(family);
                return (o ? *o : family->factory_)(c.reader(), arg);
            });
        }
        Subscription subscribe(ProviderContainer& c) const { return {detail::notifierOf(readFrom(c)), nullptr}; }
    };
    Member operator()(Arg arg) const { return {this, std::move(arg)}; }

private:
    Factory factory_;
};

template <typename N, typename Arg>
using NotifierProviderFamily = ProviderFamily<N, Arg>;

template <typename T, typename Arg>
class StateProviderFamily {
public:
    using Init = std::function<T(Reader, const Arg&)>;
    explicit StateProviderFamily(Init init) : init_(std::move(init)) {}
    Override overrideWith(Init init) const { return {this, std::move(init)}; }

    struct Member {
        const StateProviderFamily* family;
        Arg arg;
        StateController<T>& readFrom(ProviderContainer& c) const
        {
            return c.keep<StateController<T>>(c.memberKey(family, arg), [&] {
                const Init* o = c.overrideFor<Init>(family);
                return std::make_shared<StateController<T>>((o ? *o : family->init_)(c.reader(), arg));
            });
        }
        Subscription subscribe(ProviderContainer& c) const { return {&readFrom(c), nullptr}; }
    };
    Member operator()(Arg arg) const { return {this, std::move(arg)}; }

private:
    Init init_;
};

template <typename T, typename Arg>
class DerivedProviderFamily {
public:
    using Compute = std::function<T(Watch&, const Arg&)>;
    explicit DerivedProviderFamily(Compute compute, bool autoDispose = false)
        : compute_(std::move(compute)), autoDispose_(autoDispose)
    {}

    struct Member {
        const DerivedProviderFamily* family;
        Arg arg;
        T readFrom(ProviderContainer& c) const { return instance(c).first->value(); }
        Subscription subscribe(ProviderContainer& c) const
        {
            auto [holder, keep] = instance(c);
            return {holder, keep};
        }

    private:
        std::pair<DerivedValue<T>*, std::shared_ptr<void>> instance(ProviderContainer& c) const
        {
            const void* key = c.memberKey(family, arg);
            auto make = [&] {
                return std::make_shared<DerivedValue<T>>(
                    c, [compute = family->compute_, arg = arg](Watch& w) { return compute(w, arg); });
            };
            if (family->autoDispose_) {
                auto shared = c.share<DerivedValue<T>>(key, make);
                return {shared.get(), shared};
            }
            return {&c.keep<DerivedValue<T>>(key, make), nullptr};
        }
    };
    Member operator()(Arg arg) const { return {this, std::move(arg)}; }

private:
    Compute compute_;
    bool autoDispose_;
};

// ----- watching from widgets and other QObjects ------------------------------------------

namespace detail {
class KeepAlive : public QObject {
public:
    KeepAlive(QObject* parent, std::shared_ptr<void> instance) : QObject(parent), instance_(std::move(instance)) {}

private:
    std::shared_ptr<void> instance_;
};
} // namespace detail

// Calls onChange whenever the entry's value is replaced, for as long as owner lives; an
// auto-disposed entry is kept alive exactly that long.
template <typename P, typename F>
void watch(QObject* owner, Reader read, const P& provider, F onChange)
{
    Subscription s = provider.subscribe(read.container());
    if (s.keepAlive) new detail::KeepAlive(owner, s.keepAlive);
    if (s.notifier) QObject::connect(s.notifier, &ChangeNotifier::changed, owner, std::move(onChange));
}

// Calls handler on the next turn of the event loop after the entry's value is replaced, once
// however many changes that turn brought, for as long as owner lives. Never during the change
// itself: a handler that rebuilds a widget may not delete the widget whose own handler caused
// the change.
template <typename P, typename F>
void watchOnNextTurn(QObject* owner, Reader read, const P& provider, F handler)
{
    auto pending = std::make_shared<bool>(false);
    watch(owner, read, provider, [owner, handler, pending] {
        if (*pending) return;
        *pending = true;
        QMetaObject::invokeMethod(
            owner,
            [handler, pending] {
                *pending = false;
                handler();
            },
            Qt::QueuedConnection);
    });
}

} // namespace vandrel
