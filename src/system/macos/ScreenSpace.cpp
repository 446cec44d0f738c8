/*
 * Asks AppKit for the height that flips y between the two spaces.
 */
#include "system/macos/ScreenSpace.h"

#include "system/macos/FoundationObjects.h"

namespace velmora::macos {

double menuBarScreenHeight() {
    const id screens = send<id()>(classNamed("NSScreen"), "screens");
    // firstObject gives nil for an empty array, where objectAtIndex: would raise.
    return send<CGRect()>(send<id()>(screens, "firstObject"), "frame").size.height;
}

} // namespace velmora::macos
