#pragma once

#include "model/UIString.h"

namespace velmora {

/// Which of a power role's two delays a control edits: the one before the idle display dims, or
/// the one after that before it turns black.
enum class DimmingStage {
    dim,
    black,
};

/// The name of the delay, as the column headers and the controls' labels show it.
UIString labelKey(DimmingStage stage);
/// What the delay means, with a {never} placeholder for the text of the choice that turns it off.
UIString helpKey(DimmingStage stage);

} // namespace velmora
