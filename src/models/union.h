#pragma once

#include <QHashFunctions>
#include <QSharedData>
#include <QString>
#include <QStringView>

#include <functional>
#include <tuple>
#include <type_traits>
#include <variant>

namespace vandrel {

// The shared part of every record union: one of the variant records, with `map` (a handler per
// variant, in the order of Vs) and, for the unions, a `maybeMap` built on `maybeMapWith`.
// Equality and hash are by variant and fields; the text form is the variant's.
//
// The record is immutable and shared by every copy: a list of 100,000 files copied into a
// model or a filtered view copies pointers, not fields. The count of copies lives with the record,
// in the one allocation it takes, so a union is one pointer. A moved-from union still holds its
// record (moving copies the pointer), so no union is ever empty.
template <typename... Vs>
class Union {
public:
    using Variant = std::variant<Vs...>;

    // Default-constructible only where the first variant is (a form starts as no form).
    Union() requires std::is_default_constructible_v<std::variant_alternative_t<0, Variant>> : node_(new Node()) {}
    template <typename V>
    requires(std::is_same_v<std::decay_t<V>, Vs> || ...) Union(V&& variant) : node_(new Node(std::forward<V>(variant)))
    {}
    Union(const Union&) = default;
    Union& operator=(const Union&) = default;

    const Variant& variant() const { return node_->variant; }

    // One handler per variant, all required, each given the record of its variant.
    template <typename... F>
    requires(sizeof...(F) == sizeof...(Vs)) decltype(auto) map(F&&... handlers) const
    {
        auto all = std::forward_as_tuple(std::forward<F>(handlers)...);
        return std::visit(
            [&](const auto& record) -> decltype(auto) {
                return std::get<indexOf<std::decay_t<decltype(record)>>()>(all)(record);
            },
            variant());
    }

    QString toString() const
    {
        return std::visit([](const auto& record) { return record.toString(); }, variant());
    }

    bool operator==(const Union& other) const { return node_ == other.node_ || variant() == other.variant(); }

    friend size_t qHash(const Union& u, size_t seed = 0)
    {
        return std::visit([&](const auto& record) { return qHashMulti(seed, u.variant().index(), record); },
                          u.variant());
    }

protected:
    // Handlers in the order of Vs; an empty one falls to orElse.
    template <typename R>
    R maybeMapWith(const std::tuple<std::function<R(const Vs&)>...>& handlers, const std::function<R()>& orElse) const
    {
        return std::visit(
            [&](const auto& record) -> R {
                const auto& handler = std::get<indexOf<std::decay_t<decltype(record)>>()>(handlers);
                return handler ? handler(record) : orElse();
            },
            variant());
    }

private:
    template <typename V>
    static constexpr std::size_t indexOf()
    {
        constexpr bool matches[] = {std::is_same_v<V, Vs>...};
        for (std::size_t i = 0; i < sizeof...(Vs); ++i)
            if (matches[i]) return i;
        return sizeof...(Vs);
    }

    struct Node : QSharedData {
        template <typename... Args>
        explicit Node(Args&&... args) : variant(std::forward<Args>(args)...)
        {}
        const Variant variant;
    };

    QExplicitlySharedDataPointer<const Node> node_;
};

// A variant without fields: equal to itself, hashed as nothing, written as Self::text.
template <typename Self>
struct FieldlessRecord {
    QString toString() const { return Self::text.toString(); }
    friend bool operator==(const Self&, const Self&) { return true; }
    friend size_t qHash(const Self&, size_t seed = 0) { return seed; }
};

} // namespace vandrel
