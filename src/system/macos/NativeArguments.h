#pragma once

#include "system/macos/Abi.h"
#include "system/macos/Message.h"
#include "system/macos/api/CoreGraphics.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

namespace velmora::macos {

/// An argument of a message as the method takes it; a block is the object it is.
using NativeArgument = std::variant<id, std::int64_t, std::uint32_t, double, CGSize, CGPoint>;

/// The most arguments that `sendNative` passes, as many as the private classes' methods take.
inline constexpr std::size_t maximumNativeArguments = 3;

/// Sends a message whose arguments are known only at run time, with the exact type that their
/// kinds make: each kind of argument in each place is a type of its own. An exception raised by
/// the receiver ends here, and a message with more than `maximumNativeArguments` is not sent; both
/// give the outcome of failure.
template <typename Result, Abi abi = hostAbi, typename... Chosen>
Outcome<Result> sendNative(id receiver, SEL name, std::span<const NativeArgument> rest,
                           Chosen... chosen) {
    if (rest.empty()) {
        return trySend<Result(Chosen...), abi>(receiver, name, chosen...);
    }
    if constexpr (sizeof...(Chosen) < maximumNativeArguments) {
        return std::visit(
            [&](auto next) {
                return sendNative<Result, abi>(receiver, name, rest.subspan(1), chosen..., next);
            },
            rest.front());
    } else {
        return Outcome<Result>();
    }
}

} // namespace velmora::macos
