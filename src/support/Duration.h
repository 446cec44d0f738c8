#pragma once

#include <chrono>

namespace velmora {

using namespace std::chrono_literals;

/// Whole milliseconds, so that sums of delays are exact.
using Duration = std::chrono::milliseconds;

inline double toSeconds(Duration duration) {
    return std::chrono::duration<double>(duration).count();
}

} // namespace velmora
