#include "support/PeakAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace velmora {
namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

// Each block starts with its size, so that a delete without one knows what it returns; the
// header keeps the block aligned as `malloc` aligns it.
constexpr std::size_t header = alignof(std::max_align_t);

void* allocate(std::size_t size) noexcept {
    auto* block = static_cast<unsigned char*>(std::malloc(size + header));
    if (!block) {
        return nullptr;
    }
    *reinterpret_cast<std::size_t*>(block) = size;
    const std::size_t now = held.fetch_add(size) + size;
    std::size_t highest = peak.load();
    while (now > highest && !peak.compare_exchange_weak(highest, now)) {
    }
    return block + header;
}

void release(void* pointer) noexcept {
    if (!pointer) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(pointer) - header;
    held.fetch_sub(*reinterpret_cast<std::size_t*>(block));
    std::free(block);
}

void* allocateOrThrow(std::size_t size) {
    void* pointer = allocate(size);
    if (!pointer) {
        throw std::bad_alloc();
    }
    return pointer;
}

} // namespace

PeakAllocation::PeakAllocation() : start_(held.load()) {
    peak.store(start_);
}

std::size_t PeakAllocation::bytes() const {
    return peak.load() - start_;
}

} // namespace velmora

// Only the forms without an alignment of their own: the library's aligned forms take their
// memory from `malloc` directly and give it back with `free`.
void* operator new(std::size_t size) {
    return velmora::allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return velmora::allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return velmora::allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return velmora::allocate(size);
}
void operator delete(void* pointer) noexcept {
    velmora::release(pointer);
}
void operator delete[](void* pointer) noexcept {
    velmora::release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    velmora::release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    velmora::release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    velmora::release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    velmora::release(pointer);
}
