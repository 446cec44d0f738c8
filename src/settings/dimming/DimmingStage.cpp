/*
 * Maps a delay stage to the text keys of its label and its help; a value outside the enumerators
 * gets those of the dim stage.
 */
#include "settings/dimming/DimmingStage.h"

namespace velmora {

UIString labelKey(DimmingStage stage) {
    switch (stage) {
    case DimmingStage::dim:
        return UIString::dimAfter;
    case DimmingStage::black:
        return UIString::goBlackAfter;
    }
    return UIString::dimAfter;
}

UIString helpKey(DimmingStage stage) {
    switch (stage) {
    case DimmingStage::dim:
        return UIString::dimTimerHelp;
    case DimmingStage::black:
        return UIString::blackTimerHelp;
    }
    return UIString::dimTimerHelp;
}

} // namespace velmora
