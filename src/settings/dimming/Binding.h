#pragma once

#include <functional>

namespace velmora {

/// A value that a control shows and changes but does not own: `get` reads it from its owner
/// each time, `set` hands a change to the owner, which may refuse it.
template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T&)> set;
};

} // namespace velmora
