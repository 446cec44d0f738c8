#include "system/macos/MacHid.h"

#include "system/macos/CFRef.h"
#include "system/macos/MacIORegistry.h"

#include <vector>

namespace velmora::macos {
namespace {

class Device : public HidDevice {
public:
    explicit Device(CFRef<IOHIDDeviceRef> device) : device_(std::move(device)) {}

    ~Device() override {
        if (runLoop_) {
            IOHIDDeviceUnscheduleFromRunLoop(device_.get(), runLoop_.get(), kCFRunLoopDefaultMode);
        }
        if (open_) {
            IOHIDDeviceClose(device_.get(), kIOHIDOptionsTypeNone);
        }
    }

    bool open() override {
        open_ = IOHIDDeviceOpen(device_.get(), kIOHIDOptionsTypeNone) == ioReturnSuccess;
        return open_;
    }

    bool schedule(std::size_t reportLength, ReportHandler handler) override {
        const auto runLoop = CFRef<CFRunLoopRef>::retain(CFRunLoopGetCurrent());
        if (!runLoop) {
            return false;
        }
        buffer_.assign(reportLength, 0);
        handler_ = std::move(handler);
        IOHIDDeviceRegisterInputReportCallback(device_.get(), buffer_.data(),
                                               static_cast<CFIndex>(buffer_.size()), &report, this);
        IOHIDDeviceScheduleWithRunLoop(device_.get(), runLoop.get(), kCFRunLoopDefaultMode);
        runLoop_ = runLoop;
        return true;
    }

    void runLoop(Duration limit) override {
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, toSeconds(limit), false);
    }

    void stopRunLoop() override {
        if (runLoop_) {
            CFRunLoopStop(runLoop_.get());
        }
    }

private:
    static void report(void* context, IOReturn result, void* /*sender*/, IOHIDReportType /*type*/,
                       std::uint32_t /*reportID*/, std::uint8_t* bytes, CFIndex length) {
        auto& device = *static_cast<Device*>(context);
        const auto size = length > 0 ? static_cast<std::size_t>(length) : 0;
        device.handler_(result, std::span<const std::uint8_t>(bytes, size));
    }

    CFRef<IOHIDDeviceRef> device_;
    bool open_ = false;
    /// The run loop it is scheduled on, while it is.
    CFRef<CFRunLoopRef> runLoop_;
    std::vector<std::uint8_t> buffer_;
    ReportHandler handler_;
};

} // namespace

std::unique_ptr<HidDevice> MacHid::makeDevice(const RegistryEntry& service) {
    const auto* entry = dynamic_cast<const MacRegistryEntry*>(&service);
    if (!entry) {
        return nullptr;
    }
    auto device =
        CFRef<IOHIDDeviceRef>::adopt(IOHIDDeviceCreate(kCFAllocatorDefault, entry->handle()));
    return device ? std::make_unique<Device>(std::move(device)) : nullptr;
}

} // namespace velmora::macos
