#pragma once

#include <functional>
#include <utility>

namespace velmora {

/// Keeps an observer registered until it is dropped. An empty one stands for a failed registration.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> unsubscribe)
        : unsubscribe_(std::move(unsubscribe)) {}
    Subscription(Subscription&& other) noexcept
        : unsubscribe_(std::exchange(other.unsubscribe_, nullptr)) {}
    Subscription& operator=(Subscription other) noexcept {
        std::swap(unsubscribe_, other.unsubscribe_);
        return *this;
    }
    ~Subscription() {
        if (unsubscribe_) {
            unsubscribe_();
        }
    }

    explicit operator bool() const { return static_cast<bool>(unsubscribe_); }

private:
    std::function<void()> unsubscribe_;
};

} // namespace velmora
