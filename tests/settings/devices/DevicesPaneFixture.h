#pragma once

#include "coordinator/CoordinatorFixture.h"
#include "model/PowerSettings.h"
#include "settings/devices/DeviceBox.h"
#include "settings/devices/DevicesPane.h"
#include "ui/Environment.h"
#include "ui/Palette.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

namespace velmora {

/// The Devices pane in a window of the settings detail's width, on the real coordinator of a
/// simulated Mac. Tests press its controls as a person does and look at what the coordinator
/// stored or asked Sidecar for.
class DevicesPaneFixture : public CoordinatorFixture {
protected:
    /// The detail at the window's minimum width, inside its padding.
    static constexpr int paneWidth = 745 - 198 - 1 - 2 * 26;

    ~DevicesPaneFixture() override { window.reset(); }

    /// Starts the coordinator as `start` does and shows the pane for it.
    void showPane(CoordinatorSetup setup = {}) {
        start(std::move(setup));
        window = std::make_unique<QWidget>();
        window->setPalette(standardPalette(Appearance::light));
        new UiEnvironment(*window, loop, [] { return false; });
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        pane = new DevicesPane(*coordinator, powerSettings, [this] { ++dimmingSettingsOpened; });
        layout->addWidget(pane);
        layout->addStretch(1);
        window->resize(paneWidth, 1400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    DeviceBox* box(const QString& serial) const {
        return static_cast<DeviceBox*>(
            pane->scrollBlock(SettingsTarget::device(fingerprint(serial))));
    }

    /// The control called `name` in the box of `serial`'s iPad.
    template <typename Control>
    Control* control(const QString& serial, const char* name) const {
        DeviceBox* found = box(serial);
        Control* control = found ? found->findChild<Control*>(QString::fromLatin1(name)) : nullptr;
        if (!control) {
            ADD_FAILURE() << "no " << name << " for iPad " << serial.toStdString();
        }
        return control;
    }
    QPushButton* command(const QString& serial) const {
        return control<QPushButton>(serial, "deviceCommand");
    }

    template <typename Widget = QWidget>
    Widget* find(const char* name) const {
        return pane->findChild<Widget*>(QString::fromLatin1(name));
    }
    /// Shown on screen now, not merely not hidden by itself.
    bool shows(const QWidget* widget) const { return widget && widget->isVisibleTo(pane); }

    static void click(QWidget& widget) {
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.rect().center());
    }

    QMessageBox* alert() const { return qobject_cast<QMessageBox*>(pane->alert()); }
    QAbstractButton* alertButton(UIString title) const {
        for (QAbstractButton* button : alert() ? alert()->buttons() : QList<QAbstractButton*>{}) {
            if (button->accessibleName() == localized(title)) {
                return button;
            }
        }
        return nullptr;
    }

    PowerSettings powerSettings{settings};
    std::unique_ptr<QWidget> window;
    DevicesPane* pane = nullptr;
    int dimmingSettingsOpened = 0;
};

} // namespace velmora
