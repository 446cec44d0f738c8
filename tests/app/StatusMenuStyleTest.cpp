#include "app/StatusMenuStyle.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(StatusMenuStyleTest, WritesShortcutsWithTheMacModifierGlyphsInTheMacOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"Ctrl+,", "⌘,"},
        {"Ctrl+Q", "⌘Q"},
        {"Ctrl+Shift+Z", "⇧⌘Z"},
        {"Meta+Z", "⌃Z"},
        {"Shift+Alt+Meta+Ctrl+R", "⌃⌥⇧⌘R"},
    };
    for (const auto& [portable, mac] : cases) {
        EXPECT_EQ(macShortcutText(portable), QString::fromUtf8(mac)) << portable;
    }
}

} // namespace
} // namespace velmora
