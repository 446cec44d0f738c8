#pragma once

#include "system/Hid.h"

namespace velmora::macos {

/// IOKit's HID devices, made of the services that MacIORegistry hands out.
class MacHid : public Hid {
public:
    std::unique_ptr<HidDevice> makeDevice(const RegistryEntry& service) override;
};

} // namespace velmora::macos
