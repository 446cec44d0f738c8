#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace velmora {

class MainLoop;

/// What the controls of a window need from the system and cannot take in their constructors:
/// the main loop's clock for their delays and fades, and whether to spare the user motion. A
/// window's root installs one; a control finds it through its ancestors when it needs it, so it
/// may be built before it is placed in the window.
class UiEnvironment : public QObject {
    Q_OBJECT

public:
    /// Becomes a child of `root`, which serves every widget inside it and every window that it
    /// opens (sheets, alerts).
    UiEnvironment(QWidget& root, MainLoop& loop, std::function<bool()> reducesMotion);

    MainLoop& loop() const { return loop_; }
    bool reducesMotion() const { return reducesMotion_ && reducesMotion_(); }

    /// The environment of the nearest ancestor of `widget` (itself included) that has one; null
    /// while it lies in no window that has one.
    static const UiEnvironment* of(const QWidget* widget);

private:
    MainLoop& loop_;
    std::function<bool()> reducesMotion_;
};

} // namespace velmora
