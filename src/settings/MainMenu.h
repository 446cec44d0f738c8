#pragma once

#include <QMenuBar>

#include <memory>

namespace velmora {

/// The application's main menu: a single Edit menu with the standard editing commands and their
/// keys, which act on the text field that has the keyboard focus. Undo and redo answer to
/// Command-Z and Command-Shift-Z and to Control-Z and Control-Shift-Z alike. An item is enabled
/// while the focused widget can carry out its command. Where the menu bar is not the system's
/// own, the keys still reach the menu's commands from every window of the application.
std::unique_ptr<QMenuBar> makeMainMenu();

} // namespace velmora
