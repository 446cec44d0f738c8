#pragma once

namespace velmora {

class Application;
class Bundle;
class CodeSigning;
class Displays;
class Files;
class Hid;
class IORegistry;
class LoginItemService;
class LoginSession;
class MainLoop;
class NetworkStore;
class Notifications;
class ObjectRuntime;
class OverlayPanels;
class PowerSources;
class SettingsStorage;
class StatusBar;
class Updater;
class WindowTraits;
class Workspace;

/// All that the program can reach of a Mac. Classes that need only one or two of these services
/// take just those.
struct System {
    MainLoop& loop;
    const Bundle& bundle;
    SettingsStorage& userDefaults;
    Displays& displays;
    IORegistry& registry;
    Hid& hid;
    PowerSources& power;
    NetworkStore& networkStore;
    ObjectRuntime& runtime;
    Notifications& notifications;
    LoginSession& session;
    Application& application;
    Workspace& workspace;
    Files& files;
    CodeSigning& codeSigning;
    LoginItemService& loginItem;
    Updater& updater;
    StatusBar& statusBar;
    OverlayPanels& overlayPanels;
    WindowTraits& windowTraits;
};

} // namespace velmora
