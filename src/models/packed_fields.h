#pragma once

// A record's fields in as little memory as they fit, for records that come by the hundred
// thousand (the files of a vault).
//
// Every QString member of F is kept in one buffer, each text followed by a '\0'; the other
// members are kept as they are. A text is handed out as a QString that shares that buffer: no
// copy, no allocation, and the caller may keep it as long as it likes, since it holds a count on
// the buffer like any other copy of a QString. Changing the text detaches it, as always.
// A record of four texts thus takes one allocation for them instead of four, and keeps one
// QString instead of four.
//
// An empty text comes back as the null QString; the two compare equal, and no record tells
// them apart.

#include "models/record_support.h"

#include <QString>

#include <array>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vandrel {

namespace packed_detail {

template <typename Entry>
struct EntryType;
template <typename F, typename T, typename C>
struct EntryType<FieldEntry<F, T, C>> {
    using type = T;
};
template <typename Entry>
using EntryTypeOf = typename EntryType<std::decay_t<Entry>>::type;

template <typename Entry>
constexpr bool isText = std::is_same_v<EntryTypeOf<Entry>, QString>;

template <RecordFields F>
using ListOf = std::decay_t<decltype(F::list())>;

template <typename List>
struct Others;
template <typename... Entries>
struct Others<std::tuple<Entries...>> {
    // The members that are not texts, in the order of the list.
    using type = decltype(std::tuple_cat(
        std::declval<std::conditional_t<isText<Entries>, std::tuple<>, std::tuple<EntryTypeOf<Entries>>>>()...));
    static constexpr std::size_t textCount = (std::size_t(isText<Entries>) + ... + 0);
    // Where each entry is kept: its place among the texts, or among the others.
    static constexpr std::array<std::size_t, sizeof...(Entries)> places()
    {
        constexpr bool text[] = {isText<Entries>...};
        std::array<std::size_t, sizeof...(Entries)> place{};
        std::size_t texts = 0, others = 0;
        for (std::size_t i = 0; i < sizeof...(Entries); ++i) place[i] = text[i] ? texts++ : others++;
        return place;
    }
};

} // namespace packed_detail

template <RecordFields F>
class PackedFields {
    using List = packed_detail::ListOf<F>;
    using Layout = packed_detail::Others<List>;
    static constexpr std::size_t kTexts = Layout::textCount;
    static constexpr auto kPlaces = Layout::places();

public:
    explicit PackedFields(const F& fields)
    {
        qsizetype length = 0;
        forEach([&](const auto& entry, auto) {
            if constexpr (packed_detail::isText<decltype(entry)>) length += (fields.*entry.member).size() + 1;
        });
        // One allocation of exactly the texts' length: appending would leave spare room behind.
        texts_ = QString(length, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(texts_.data());
        qsizetype end = 0;
        forEach([&](const auto& entry, auto index) {
            const auto& value = fields.*entry.member;
            if constexpr (packed_detail::isText<decltype(entry)>) {
                std::memcpy(out + end, value.utf16(), std::size_t(value.size()) * sizeof(char16_t));
                end += value.size();
                out[end] = u'\0';
                ends_[kPlaces[index]] = quint32(end);
                ++end;
            } else {
                std::get<kPlaces[index]>(others_) = value;
            }
        });
    }

    F unpacked() const
    {
        F fields{};
        forEach([&](const auto& entry, auto index) {
            if constexpr (packed_detail::isText<decltype(entry)>)
                fields.*entry.member = text(kPlaces[index]);
            else
                fields.*entry.member = std::get<kPlaces[index]>(others_);
        });
        return fields;
    }

    // The member's value: a QString sharing the buffer for a text, the member itself otherwise.
    template <auto member>
    decltype(auto) get() const
    {
        constexpr std::size_t index = indexOf<member>();
        if constexpr (packed_detail::isText<std::tuple_element_t<index, List>>)
            return text(kPlaces[index]);
        else
            return static_cast<const packed_detail::EntryTypeOf<std::tuple_element_t<index, List>>&>(
                std::get<kPlaces[index]>(others_));
    }

    // Same texts at the same places, and the same other members.
    friend bool operator==(const PackedFields& a, const PackedFields& b)
    {
        return a.ends_ == b.ends_ && a.texts_ == b.texts_ && a.others_ == b.others_;
    }
    friend size_t qHash(const PackedFields& packed, size_t seed = 0)
    {
        seed = qHashRange(packed.ends_.begin(), packed.ends_.end(), qHashMulti(seed, packed.texts_));
        std::apply([&](const auto&... other) { ((seed = record_detail::hashField(seed, other)), ...); },
                   packed.others_);
        return seed;
    }

private:
    // Calls visit with each entry of the list and its index, a constant.
    template <typename Visit>
    static void forEach(Visit&& visit)
    {
        static constexpr List list = F::list();
        static_assert(std::tuple_size_v<List> == record_detail::memberCount<F>(),
                      "a record's field list must name every member of its Fields");
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            (visit(std::get<I>(list), std::integral_constant<std::size_t, I>()), ...);
        }
        (std::make_index_sequence<std::tuple_size_v<List>>());
    }

    template <auto member>
    static constexpr std::size_t indexOf()
    {
        constexpr List list = F::list();
        return [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            std::size_t found = sizeof...(I);
            ((found = sameMember(std::get<I>(list).member, member) ? I : found), ...);
            return found;
        }
        (std::make_index_sequence<std::tuple_size_v<List>>());
    }
    template <typename A, typename B>
    static constexpr bool sameMember(A a, B b)
    {
        if constexpr (std::is_same_v<A, B>)
            return a == b;
        else
            return false;
    }

    QString text(std::size_t slot) const
    {
        const qsizetype begin = slot == 0 ? 0 : qsizetype(ends_[slot - 1]) + 1;
        const qsizetype size = qsizetype(ends_[slot]) - begin;
        if (size == 0) return QString();
        // A QString of its own over the shared buffer, which holds one more count for it.
        auto& whole = const_cast<QString::DataPointer&>(texts_.data_ptr());
        whole.d_ptr()->ref();
        return QString(QString::DataPointer(whole.d_ptr(), whole.data() + begin, size));
    }

    QString texts_;
    // Where each text ends (its '\0'); the next one starts right after.
    std::array<quint32, kTexts> ends_{};
    typename Layout::type others_{};
};

} // namespace vandrel
