#pragma once

#include <concepts>
#include <utility>
#include <variant>

namespace velmora {

/// A value, or the error that stands in its place. Both convert to it implicitly.
template <typename T, typename Error>
class [[nodiscard]] Expected {
public:
    template <std::convertible_to<T> U = T>
    Expected(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Expected(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    explicit operator bool() const { return state_.index() == 0; }

    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &**this; }
    const T* operator->() const { return &**this; }

    T valueOr(T fallback) const { return *this ? **this : std::move(fallback); }
    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

} // namespace velmora
