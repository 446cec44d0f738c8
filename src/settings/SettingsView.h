#pragma once

#include "settings/SettingsPane.h"
#include "settings/SettingsSelection.h"
#include "settings/arrangements/DeviceArrangements.h"
#include "support/Lifetime.h"
#include "support/MainLoop.h"
#include "support/Subscription.h"

#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <span>

class QAction;
class QScrollArea;
class QVBoxLayout;

namespace velmora {

class Application;
class Bundle;
class LoginItemController;
class Notifications;
class SettingsPaneList;
class SettingsStorage;
class Updater;
class USBNames;
class WindowTraits;

/// The content of the settings window: the sidebar with the list of panes and the power summary,
/// a thin divider, and the scrolling detail with the selected pane's header and content. It sizes
/// the window from the widths of the pane titles, reveals and briefly highlights the target of a
/// focus request, closes the window on Command-W, and reads the launch-at-login state again
/// whenever the application becomes active. All it shows comes from the selection and the
/// services in it. Main thread.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    using Pane = SettingsPaneKind;
    using Target = SettingsTarget;
    using FocusRequest = SettingsFocusRequest;
    using Services = SettingsServices;
    using ScrollAnchor = SettingsScrollAnchor;
    using Selection = SettingsSelection;

    /// What the window and its panes reach beyond the selection.
    struct Context {
        MainLoop& loop;
        Application& application;
        Notifications& notifications;
        WindowTraits& windowTraits;
        SettingsStorage& userDefaults;
        Updater& updater;
        const Bundle& bundle;
        LoginItemController& loginItemController;
        /// The Mac's built-in ports and stand sensor, for the arrangements chosen by port and
        /// stand.
        ArrangementsHardware hardware;
        /// The names of USB vendors and products, for the power sources.
        const USBNames& usbNames;
    };

    /// The sizes of the window, from the widest pane title.
    struct WindowLayout {
        static constexpr double baseSidebarWidth = 198;
        static constexpr double tileWidth = 20;
        static constexpr double tileSpacing = 7;
        static constexpr double rowSlack = 40;
        static constexpr QSizeF baseMinimumSize{745, 425};
        static constexpr QSizeF baseIdealSize{790, 540};

        double sidebarWidth = baseSidebarWidth;
        QSizeF minimumSize = baseMinimumSize;
        QSizeF idealSize = baseIdealSize;

        /// The sidebar grows, and the window with it, once the widest title needs more than the
        /// base width leaves for it.
        static WindowLayout forWidestTitle(double width);
        /// Measures each title in the regular and in the semibold system font.
        static WindowLayout measuring(const QStringList& titles);

        bool operator==(const WindowLayout&) const = default;
    };

    /// How a reveal places a block in the detail.
    enum class ScrollPlacement {
        /// The block's top at the top of the detail.
        top,
        /// The block's bottom at the bottom of the detail.
        bottom,
        /// The least scrolling that shows the block.
        nearest,
    };

    /// Where revealing a target scrolls the detail: to its very top, or to the target's block.
    struct Reveal {
        bool toTop = false;
        ScrollPlacement placement = ScrollPlacement::nearest;

        bool operator==(const Reveal&) const = default;
    };

    /// How to reveal `target` on the pane `startedFor`; `firstDevice` is the fingerprint of the
    /// first paired device, when there is one. The arrangements of the first device begin at the
    /// top of the page, header included.
    static Reveal revealFor(const Target& target, Pane startedFor,
                            const std::optional<QString>& firstDevice);
    /// The scroll position that places a block reaching from `top` to `bottom` of the content as
    /// `placement` asks, in a viewport `visible` high that stands at `current` now.
    static int scrollPosition(int top, int bottom, int visible, int current,
                              ScrollPlacement placement);

    static constexpr int detailPadding = 26;
    static constexpr int detailSpacing = 20;
    static constexpr Duration focusDuration = 2s;

    SettingsView(const Context& context, Selection& selection, QWidget* parent = nullptr);
    ~SettingsView() override;

    const WindowLayout& windowLayout() const { return windowLayout_; }
    Selection& selection() const { return selection_; }
    const Context& context() const { return context_; }

    /// The header row of `pane`: its title and, on the Devices pane with services, the refresh
    /// button.
    QWidget* header(Pane pane);
    /// The content of `pane`, made inside `parent`; empty for a pane that needs services while
    /// there are none.
    SettingsPane* detail(Pane pane, QWidget* parent);
    /// The pane shown now.
    SettingsPane* currentPane() const { return pane_; }
    QScrollArea& detailScrollArea() const { return *scrollArea_; }
    SettingsPaneList& paneList() const { return *paneList_; }

    /// Reads the owners again in every pane that is shown.
    void refresh();
    /// Asks the application's key window to close.
    void closeKeyWindow();

private:
    void buildSidebar();
    void showSelectedPane();
    void showPowerSummary();
    void focusDidChange();
    void startFocusTask();
    void revealFocusTarget(const FocusRequest& request, Pane startedFor);
    void endFocus(const FocusRequest& request);
    void scrollTo(QWidget* block, ScrollPlacement placement);
    void scrollToTop();
    SettingsPane* emptyPane() const;

    const Context context_;
    Selection& selection_;
    const WindowLayout windowLayout_;

    QWidget* sidebar_ = nullptr;
    QVBoxLayout* sidebarLayout_ = nullptr;
    SettingsPaneList* paneList_ = nullptr;
    QPointer<SettingsPane> powerSummary_;
    QScrollArea* scrollArea_ = nullptr;
    QPointer<SettingsPane> pane_;
    std::optional<Pane> shownPane_;
    QAction* closeAction_ = nullptr;

    Task focusTask_;
    Subscription becameActive_;
    Lifetime lifetime_;
};

} // namespace velmora
