#pragma once

#include "settings/SettingsSelection.h"
#include "settings/SettingsView.h"
#include "support/Subscription.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace velmora {

/// The window of the settings view. Closing it only hides it. It keeps its frame in the user
/// defaults under its autosave name, in the form that the Mac uses for window frames.
class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr auto frameAutosaveName = "TabulonSettings";

    SettingsWindow(SettingsStorage& defaults, QWidget* parent = nullptr);

    /// "NSWindow Frame " and the autosave name.
    static QString frameKey();
    /// The Mac's form of a frame: origin from the bottom left of the main screen, then the size,
    /// then the same for the screen's visible area; whole points separated by blanks.
    static QString frameText(const QRect& frame, const QRect& screen, int mainScreenHeight);
    /// The frame that a text of that form holds, in the toolkit's coordinates; none for a text of
    /// any other form.
    static std::optional<QRect> parseFrameText(const QString& text, int mainScreenHeight);

    /// Takes the saved frame when there is one that fits on a screen; otherwise keeps the frame
    /// that it has.
    void restoreFrame();
    void saveFrame();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SettingsStorage& defaults_;
    bool restoring_ = false;
};

/// Owns the one settings window, its view and the selection that they share, and tells the
/// coordinator while the Arrangements pane can be seen. Made on the first request to show the
/// settings and kept for the life of the process. Main thread.
class SettingsWindowController {
public:
    using Pane = SettingsPaneKind;

    SettingsWindowController(const SettingsView::Context& context,
                             std::optional<SettingsServices> services);
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    SettingsSelection& selection() const { return *selection_; }
    SettingsWindow& window() const { return *window_; }
    SettingsView& view() const { return *view_; }

    /// Shows the window on `pane` (none keeps the selected pane), revealing `target`; does
    /// nothing at all for a pane that is not listed.
    void present(std::optional<Pane> pane, std::optional<SettingsTarget> target);

private:
    void reportLayoutVisibility();

    const SettingsView::Context context_;
    std::unique_ptr<SettingsSelection> selection_;
    std::unique_ptr<SettingsWindow> window_;
    SettingsView* view_ = nullptr;
    Subscription occlusion_;
    /// The selection's part of the layout visibility.
    std::vector<QMetaObject::Connection> layoutVisibility_;
};

} // namespace velmora
