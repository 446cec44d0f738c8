#pragma once

// What every fuzz target shares: its input as bytes, a check whose failure libFuzzer reports as a
// crash, with the input that caused it, and a bound on the memory that reading stored data takes.

#include "model/Json.h"
#include "support/Value.h"

#include <QByteArray>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_FUZZ_COUNTS_HEAP 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace velmora::fuzzing {

inline QByteArray bytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

/// Aborts with `what` unless `holds`.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "Broken: %s\n", what);
        std::abort();
    }
}

namespace heap {

// The address sanitizer's allocator calls these for every allocation and release, on any thread.
inline std::atomic<bool> counting{false};
inline std::atomic<std::int64_t> live{0};
inline std::atomic<std::int64_t> peak{0};

#ifdef VELMORA_FUZZ_COUNTS_HEAP
inline void allocated(const volatile void* /*pointer*/, std::size_t size) {
    if (!counting.load(std::memory_order_relaxed)) {
        return;
    }
    const auto grown = static_cast<std::int64_t>(size);
    const std::int64_t now = live.fetch_add(grown, std::memory_order_relaxed) + grown;
    std::int64_t highest = peak.load(std::memory_order_relaxed);
    while (now > highest && !peak.compare_exchange_weak(highest, now, std::memory_order_relaxed)) {
    }
}

inline void released(const volatile void* pointer) {
    if (!counting.load(std::memory_order_relaxed)) {
        return;
    }
    // The hook runs before the block is released, so its size can still be asked for.
    const std::size_t size = __sanitizer_get_allocated_size(const_cast<const void*>(pointer));
    live.fetch_sub(static_cast<std::int64_t>(size), std::memory_order_relaxed);
}

inline void installHooks() {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(allocated, released) != 0;
    require(installed, "the allocator takes no more hooks");
}
#else
inline void installHooks() {}
#endif

} // namespace heap

/// The values that `value` holds, itself and each dictionary key included, a shared one as often
/// as it is held.
inline std::size_t valueCount(const Value& value) {
    std::size_t count = 1;
    if (const Value::Array* array = value.asArray()) {
        for (const Value& element : *array) {
            count += valueCount(element);
        }
    } else if (const Value::Dictionary* dictionary = value.asDictionary()) {
        for (const auto& [key, element] : *dictionary) {
            count += 1 + valueCount(element);
        }
    }
    return count;
}

/// The same for JSON, whose nesting has no limit: it walks with a stack of its own.
inline std::size_t valueCount(const Json& json) {
    std::size_t count = 0;
    std::vector<const Json*> pending{&json};
    while (!pending.empty()) {
        const Json* next = pending.back();
        pending.pop_back();
        ++count;
        if (next->is_object()) {
            count += next->size();
        }
        if (next->is_structured()) {
            for (const Json& element : *next) {
                pending.push_back(&element);
            }
        }
    }
    return count;
}

/// The values of `text` read as JSON; 0 when it is none.
inline std::size_t jsonValueCount(const QByteArray& text) {
    const std::optional<Json> json = parseJson(text);
    return json ? valueCount(*json) : 0;
}

// Reading stored data may hold its input a few times over, as the reader's buffers and the text
// made of it, and a few hundred bytes for each value that it makes, with a little for the reader
// itself. What a file merely declares, and text that expands as it is read, take far more: a
// reader that takes memory for them fails here at a few kilobytes of input, long before it would
// run out of memory.
inline constexpr std::size_t heapPerInputByte = 32;
inline constexpr std::size_t heapPerValue = 384;
inline constexpr std::size_t heapForAnyInput = 64 * 1024;

/// Counts how far the heap grows, at its height, from its making until `check`: what reading took,
/// the values read included. Without the address sanitizer nothing counts the heap, and every
/// check passes.
class MemoryBound {
public:
    explicit MemoryBound(std::size_t inputBytes) : inputBytes_(inputBytes) {
        heap::installHooks();
        heap::live = 0;
        heap::peak = 0;
        heap::counting = true;
    }
    MemoryBound(const MemoryBound&) = delete;
    MemoryBound& operator=(const MemoryBound&) = delete;
    ~MemoryBound() { heap::counting = false; }

    /// The most that the heap has grown by so far.
    static std::size_t peakBytes() { return static_cast<std::size_t>(heap::peak.load()); }

    /// Fails when reading the input into `values` values took more than the bound above.
    void check(std::size_t values) const {
        heap::counting = false;
        const std::size_t taken = peakBytes();
        const std::size_t allowed =
            heapPerInputByte * inputBytes_ + heapPerValue * values + heapForAnyInput;
        if (taken > allowed) {
            std::fprintf(stderr, "Broken: reading %zu bytes into %zu values took %zu bytes\n",
                         inputBytes_, values, taken);
            std::abort();
        }
    }

private:
    std::size_t inputBytes_;
};

} // namespace velmora::fuzzing
