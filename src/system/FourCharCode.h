#pragma once

#include <cstdint>

namespace velmora {

/// The number that the system's four-character codes such as 'iPad' stand for.
consteval std::uint32_t fourCharCode(const char (&code)[5]) {
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index) {
        value = value << 8 | static_cast<unsigned char>(code[index]);
    }
    return value;
}

} // namespace velmora
