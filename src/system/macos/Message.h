#pragma once

#include "system/macos/Abi.h"
#include "system/macos/RuntimeSeam.h"
#include "system/macos/api/ObjcRuntime.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace velmora::macos {

/// The selector called `name`. The runtime keeps one per name, so looking it up again is cheap.
inline SEL selector(const char* name) {
    return sel_registerName(name);
}

/// A message of the exact type `Signature`: the method's result and its arguments after the
/// receiver and the selector, as `BOOL(id, NSInteger)`. Integers are spelt with their exact
/// width, booleans as BOOL, and a structure as the structure itself. `abi` is the calling
/// convention to send it with; anything but the host's is for tests.
template <typename Signature, Abi abi = hostAbi>
struct Message;

template <typename Result, typename... Arguments, Abi abi>
struct Message<Result(Arguments...), abi> {
    using Function = Result (*)(id, SEL, Arguments...);

    /// Sends the message. To nil it sends nothing and gives a zero result, as the runtime does.
    static Result send(id receiver, SEL name, Arguments... arguments) {
        if (!receiver) {
            return Result();
        }
        const IMP implementation = messageFunction(receiver, name, returnConvention<abi, Result>());
        return reinterpret_cast<Function>(implementation)(receiver, name, arguments...);
    }
};

/// What `trySend` gives: whether the message returned, with its result when it has one.
template <typename Result>
using Outcome = std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>>;

template <typename Signature, Abi abi = hostAbi, typename... Values>
decltype(auto) send(id receiver, SEL name, Values&&... values) {
    return Message<Signature, abi>::send(receiver, name, std::forward<Values>(values)...);
}

template <typename Signature, Abi abi = hostAbi, typename... Values>
decltype(auto) send(id receiver, const char* name, Values&&... values) {
    return Message<Signature, abi>::send(receiver, selector(name), std::forward<Values>(values)...);
}

/// As `send`, for a receiver that may raise an exception, as a private class may: the exception
/// ends here, and the outcome is false or absent. An Objective-C exception unwinds as a foreign
/// exception, which `catch (...)` stops on a Mac and with the GNU runtime alike.
template <typename Signature, Abi abi = hostAbi, typename... Values>
auto trySend(id receiver, SEL name, Values&&... values) {
    using Result =
        decltype(Message<Signature, abi>::send(receiver, name, std::forward<Values>(values)...));
    try {
        if constexpr (std::is_void_v<Result>) {
            Message<Signature, abi>::send(receiver, name, std::forward<Values>(values)...);
            return true;
        } else {
            return Outcome<Result>(
                Message<Signature, abi>::send(receiver, name, std::forward<Values>(values)...));
        }
    } catch (...) {
        return Outcome<Result>();
    }
}

template <typename Signature, Abi abi = hostAbi, typename... Values>
auto trySend(id receiver, const char* name, Values&&... values) {
    return trySend<Signature, abi>(receiver, selector(name), std::forward<Values>(values)...);
}

} // namespace velmora::macos
