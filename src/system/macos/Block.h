#pragma once

#include "system/macos/Abi.h"
#include "system/macos/api/Blocks.h"
#include "system/macos/api/ObjcRuntime.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace velmora::macos {

/// The type encoding of a block of this type, as the compiler would write it into the block's
/// descriptor: result, size of the arguments, then each argument with its offset, the block itself
/// first. Frameworks that forward a block to another process read it.
template <Abi abi, typename Result, typename... Arguments>
class BlockEncoding {
public:
    static constexpr std::size_t capacity = 64;

    constexpr BlockEncoding() {
        append(code<Result>());
        append(argumentsSize());
        append('@');
        append('?');
        append(0);
        [[maybe_unused]] std::size_t offset = sizeof(void*);
        ((append(code<Arguments>()), append(offset), offset += slot<Arguments>()), ...);
    }

    constexpr const char* text() const { return text_; }

private:
    template <typename T>
    static constexpr char code() {
        using Bool = typename AbiTraits<abi>::Bool;
        if constexpr (std::is_void_v<T>) {
            return 'v';
        } else if constexpr (std::is_same_v<T, id>) {
            return '@';
        } else if constexpr (std::is_same_v<T, Bool>) {
            return AbiTraits<abi>::boolEncoding;
        } else if constexpr (std::is_same_v<T, double>) {
            return 'd';
        } else if constexpr (std::is_same_v<T, int>) {
            return 'i';
        } else if constexpr (std::is_same_v<T, unsigned>) {
            return 'I';
        } else if constexpr (std::is_same_v<T, long> || std::is_same_v<T, long long>) {
            return 'q';
        } else if constexpr (std::is_same_v<T, unsigned long> ||
                             std::is_same_v<T, unsigned long long>) {
            return 'Q';
        } else {
            static_assert(std::is_void_v<T>, "no encoding for this type");
        }
    }

    /// An integer smaller than an int takes the room of one.
    template <typename T>
    static constexpr std::size_t slot() {
        return std::is_integral_v<T> && sizeof(T) < sizeof(int) ? sizeof(int) : sizeof(T);
    }

    static constexpr std::size_t argumentsSize() {
        return (sizeof(void*) + ... + slot<Arguments>());
    }

    constexpr void append(char character) { text_[length_++] = character; }
    constexpr void append(std::size_t number) {
        char digits[20] = {};
        std::size_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0) {
            append(digits[--count]);
        }
    }
    constexpr void append(int number) { append(static_cast<std::size_t>(number)); }

    char text_[capacity] = {};
    std::size_t length_ = 0;
};

/// A block on the heap that runs a function of ours, for a method that takes a block. The
/// function is kept as long as the system holds a copy of the block, and runs on whatever thread
/// calls it; an exception must not leave it, for there is nothing to catch it there.
template <typename Signature, Abi abi = hostAbi>
class Block;

template <typename Result, typename... Arguments, Abi abi>
class Block<Result(Arguments...), abi> {
public:
    using Function = std::function<Result(Arguments...)>;

    // A block whose result comes back in memory must say so in its flags, which these do not.
    static_assert(returnConvention<abi, Result>() != ReturnConvention::structureInMemory,
                  "a block that returns a large structure needs the blocks ABI's stret flag");

    /// Null when the blocks runtime cannot copy it.
    explicit Block(Function function) {
        // The literal holds one reference, which the copy to the heap adds to; that copy is the
        // only one once the literal goes.
        auto* holder = new Holder{.function = std::move(function)};
        const Literal literal{.isa = static_cast<void*>(_NSConcreteStackBlock),
                              .flags = hasCopyDispose | hasSignature,
                              .invoke = &invoke,
                              .descriptor = &descriptor,
                              .holder = holder};
        block_ = _Block_copy(&literal);
        dispose(&literal);
    }

    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block(Block&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Block& operator=(Block&& other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~Block() {
        if (block_) {
            _Block_release(block_);
        }
    }

    /// The block as the argument of a message. It stays ours; a receiver that keeps it copies it.
    id get() const { return static_cast<id>(block_); }
    explicit operator bool() const { return block_ != nullptr; }

    /// Calls a block of this type, whoever made it.
    static Result call(id block, Arguments... arguments) {
        const auto* literal = reinterpret_cast<const Header*>(block);
        return literal->invoke(block, arguments...);
    }

    static constexpr const char* encoding() { return signature.text(); }

private:
    using Invoke = Result (*)(void* block, Arguments...);

    // The layout that the blocks ABI fixes for every block.
    static constexpr int hasCopyDispose = 1 << 25;
    static constexpr int hasSignature = 1 << 30;

    struct Descriptor {
        unsigned long reserved;
        unsigned long size;
        void (*copy)(void* destination, const void* source);
        void (*dispose)(const void* block);
        const char* signature;
        /// None: a runtime that reads it finds null, as the compiler writes it for such a block.
        const char* layout;
    };

    struct Header {
        void* isa;
        int flags;
        int reserved;
        Invoke invoke;
        const Descriptor* descriptor;
    };

    struct Holder {
        std::atomic<int> references = 1;
        Function function;
    };

    /// A header followed by what the block captures: here the holder.
    struct Literal {
        void* isa;
        int flags;
        int reserved;
        Invoke invoke;
        const Descriptor* descriptor;
        Holder* holder;
    };

    static Result invoke(void* block, Arguments... arguments) noexcept {
        return static_cast<Literal*>(block)->holder->function(arguments...);
    }

    /// The runtime copies the literal to the heap byte by byte, and then calls this.
    static void copy(void* destination, const void* /*source*/) {
        static_cast<Literal*>(destination)->holder->references.fetch_add(1);
    }

    static void dispose(const void* block) {
        Holder* holder = static_cast<const Literal*>(block)->holder;
        if (holder->references.fetch_sub(1) == 1) {
            delete holder;
        }
    }

    static constexpr BlockEncoding<abi, Result, Arguments...> signature{};
    static constexpr Descriptor descriptor{.reserved = 0,
                                           .size = sizeof(Literal),
                                           .copy = &copy,
                                           .dispose = &dispose,
                                           .signature = signature.text(),
                                           .layout = nullptr};

    void* block_ = nullptr;
};

} // namespace velmora::macos
