#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <variant>

namespace vandrel {

// An asynchronous value: still loading, a value, or the failure that ended it.
template <typename T>
class AsyncValue {
public:
    struct Loading {};
    struct Error {
        std::exception_ptr error;
    };

    AsyncValue() : state_(Loading{}) {}
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) { return AsyncValue(std::move(value)); }
    static AsyncValue error(std::exception_ptr e) { return AsyncValue(Error{std::move(e)}); }

    bool isLoading() const { return std::holds_alternative<Loading>(state_); }
    bool hasValue() const { return std::holds_alternative<T>(state_); }
    bool hasError() const { return std::holds_alternative<Error>(state_); }

    // The value, or nothing while loading or failed.
    const T* valueOrNull() const { return std::get_if<T>(&state_); }
    T* valueOrNull() { return std::get_if<T>(&state_); }
    // The value; rethrows the failure; a StateError-like std::logic_error while loading.
    const T& requireValue() const
    {
        if (auto e = std::get_if<Error>(&state_)) std::rethrow_exception(e->error);
        if (auto v = std::get_if<T>(&state_)) return *v;
        throw std::logic_error("AsyncValue is still loading");
    }
    std::exception_ptr errorOrNull() const
    {
        auto e = std::get_if<Error>(&state_);
        return e ? e->error : nullptr;
    }

    template <typename R>
    R when(const std::function<R(const T&)>& data, const std::function<R()>& loading,
           const std::function<R(std::exception_ptr)>& error) const
    {
        if (auto v = std::get_if<T>(&state_)) return data(*v);
        if (auto e = std::get_if<Error>(&state_)) return error(e->error);
        return loading();
    }

    // Maps the value and passes loading and failure through.
    template <typename F>
    auto whenData(F&& f) const -> AsyncValue<std::invoke_result_t<F, const T&>>
    {
        using R = std::invoke_result_t<F, const T&>;
        if (auto v = std::get_if<T>(&state_)) return AsyncValue<R>::data(f(*v));
        if (auto e = std::get_if<Error>(&state_)) return AsyncValue<R>::error(e->error);
        return AsyncValue<R>::loading();
    }

    // Two failures count as equal only when they are the same exception object.
    bool operator==(const AsyncValue& other) const
    {
        if (state_.index() != other.state_.index()) return false;
        if (auto v = std::get_if<T>(&state_)) {
            if constexpr (std::equality_comparable<T>)
                return *v == std::get<T>(other.state_);
            else
                return false;
        }
        if (auto e = std::get_if<Error>(&state_)) return e->error == std::get<Error>(other.state_).error;
        return true;
    }

private:
    explicit AsyncValue(T value) : state_(std::move(value)) {}
    explicit AsyncValue(Error e) : state_(std::move(e)) {}
    std::variant<Loading, T, Error> state_;
};

} // namespace vandrel
