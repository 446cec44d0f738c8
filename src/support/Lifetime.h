#pragma once

#include <memory>
#include <utility>

namespace velmora {

/// A member that lets callbacks outlive their owner harmlessly. A guarded callback may be copied
/// and dropped anywhere, but must run on the thread that destroys the owner.
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    /// Wraps `callback` so that it does nothing once this object is gone or has been reset.
    template <typename Callback>
    auto guard(Callback callback) const {
        return [alive = std::weak_ptr(token_), callback = std::move(callback)](auto&&... values) {
            if (!alive.expired()) {
                callback(std::forward<decltype(values)>(values)...);
            }
        };
    }

    /// Silences every callback guarded so far.
    void reset() { token_ = std::make_shared<char>(); }

private:
    std::shared_ptr<char> token_ = std::make_shared<char>();
};

} // namespace velmora
