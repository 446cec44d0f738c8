#pragma once

// The two calling conventions that a Mac runs. They differ in what a boolean is and in how a
// message returns a large structure, so the helpers take the convention as a parameter: the tests
// use both on whichever processor they run on, and the program uses the one it was built for.

#include <type_traits>

namespace velmora::macos {

enum class Abi { x86_64, arm64 };

#if defined(__x86_64__)
inline constexpr Abi hostAbi = Abi::x86_64;
#elif defined(__aarch64__)
inline constexpr Abi hostAbi = Abi::arm64;
#else
#error "A Mac is either an x86_64 or an arm64 machine"
#endif

template <Abi>
struct AbiTraits;

template <>
struct AbiTraits<Abi::x86_64> {
    /// The object runtime's BOOL.
    using Bool = signed char;
    static constexpr char boolEncoding = 'c';
    /// The kernel's boolean_t.
    using KernelBoolean = unsigned int;
};

template <>
struct AbiTraits<Abi::arm64> {
    using Bool = bool;
    static constexpr char boolEncoding = 'B';
    using KernelBoolean = int;
};

/// How a message's result comes back, which decides the function that sends it.
enum class ReturnConvention {
    /// In registers, through objc_msgSend.
    ordinary,
    /// Into memory that the caller provides, through objc_msgSend_stret (x86_64 only).
    structureInMemory,
    /// On the x87 stack, through objc_msgSend_fpret (x86_64 only).
    x87,
};

/// On x86_64 a structure of more than 16 bytes comes back in memory and a long double on the x87
/// stack; the structures we exchange are made of doubles and integers only, which are classified
/// by size alone. arm64 returns every result through objc_msgSend.
template <Abi abi, typename Result>
constexpr ReturnConvention returnConvention() {
    if constexpr (abi == Abi::x86_64 && std::is_same_v<Result, long double>) {
        return ReturnConvention::x87;
    } else if constexpr (abi == Abi::x86_64 && std::is_class_v<Result>) {
        return sizeof(Result) > 16 ? ReturnConvention::structureInMemory
                                   : ReturnConvention::ordinary;
    } else {
        return ReturnConvention::ordinary;
    }
}

using BOOL = AbiTraits<hostAbi>::Bool;
using boolean_t = AbiTraits<hostAbi>::KernelBoolean;

} // namespace velmora::macos
