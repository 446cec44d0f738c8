#pragma once

#include "support/Duration.h"
#include "support/Interface.h"
#include "system/IORegistry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace velmora {

/// A HID device, used on one thread. Destroying it unschedules and closes it.
class HidDevice : public Interface {
public:
    /// `result` is the kernel's return code: 0 for success.
    using ReportHandler =
        std::function<void(std::int32_t result, std::span<const std::uint8_t> report)>;

    [[nodiscard]] virtual bool open() = 0;
    /// Registers `handler` with a buffer of `reportLength` bytes, and schedules the device on the
    /// current thread's run loop.
    [[nodiscard]] virtual bool schedule(std::size_t reportLength, ReportHandler handler) = 0;
    /// Runs that run loop, and so the handler, until `stopRunLoop()` or for `limit` at most.
    virtual void runLoop(Duration limit) = 0;
    virtual void stopRunLoop() = 0;
};

/// Makes HID devices. From any thread.
class Hid : public Interface {
public:
    /// Null when `service` is no HID device or the system refuses.
    virtual std::unique_ptr<HidDevice> makeDevice(const RegistryEntry& service) = 0;
};

} // namespace velmora
