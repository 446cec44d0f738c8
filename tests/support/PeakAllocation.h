#pragma once

#include <cstddef>

namespace velmora {

/// The most bytes that `operator new` held at once while it lived, beyond those held when it was
/// made: what a piece of work takes at its peak. What Qt's strings and byte arrays take from
/// `malloc` is not counted. One at a time; its file replaces the program's `operator new`.
class PeakAllocation {
public:
    PeakAllocation();

    std::size_t bytes() const;

private:
    std::size_t start_;
};

} // namespace velmora
