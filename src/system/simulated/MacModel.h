#pragma once

namespace velmora {

/// Which Mac the simulated Mac is: a MacBook with its own display, ports, accelerometer and
/// battery, or a Mac mini with none of these but two ports and wall power.
enum class MacModel { macBook, macMini };

} // namespace velmora
