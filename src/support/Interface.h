#pragma once

namespace velmora {

/// The base of abstract classes: destroyed through a pointer to the base, and never copied.
class Interface {
public:
    Interface() = default;
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;
    virtual ~Interface() = default;
};

} // namespace velmora
