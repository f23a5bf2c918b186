// The result of reading untrusted bytes: a value, or a short reason why there is none.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace winlayer {

template<class T> struct Parsed {
    std::optional<T> value;
    std::string error;  // empty exactly when `value` is set

    explicit operator bool() const { return value.has_value(); }
};

template<class T> Parsed<T> ParsedValue(T value) { return Parsed<T>{std::optional<T>(std::move(value)), {}}; }

template<class T> Parsed<T> ParseError(std::string reason) { return Parsed<T>{std::nullopt, std::move(reason)}; }

}  // namespace winlayer
