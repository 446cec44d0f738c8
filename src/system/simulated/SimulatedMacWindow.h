#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QPushButton;

namespace velmora {

class SimulatedMac;
class SimulatedStatusBar;

/// The window in which a person sees the simulated Mac and works it: its menu bar with the status
/// item, its displays to scale as they are arranged and dimmed, and buttons for the commonest
/// console commands. It only shows what the Mac holds; every change goes out as a console command
/// line, so that a click does what the typed command does. Main thread.
class SimulatedMacWindow : public QWidget {
public:
    /// Takes one console command line.
    using Send = std::function<void(const QString& line)>;

    /// The serial of the iPad that the window plugs in.
    static constexpr auto iPadSerial = "A";

    SimulatedMacWindow(SimulatedMac& mac, SimulatedStatusBar& statusBar, Send send);
    ~SimulatedMacWindow() override;

    /// Reads the Mac again and shows what it holds now.
    void refresh();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class MenuBar;
    class Arrangement;

    QPushButton* addButton(const QString& text, const QString& otherText);
    void refreshControls();
    /// Where the item is drawn is where its menu opens.
    void placeStatusItem();

    SimulatedMac& mac_;
    SimulatedStatusBar& statusBar_;
    const Send send_;
    MenuBar* menuBar_;
    Arrangement* arrangement_;
    QPushButton* plug_ = nullptr;
    QPushButton* lock_ = nullptr;
    QPushButton* vpn_ = nullptr;
    QPushButton* monitor_ = nullptr;
    QPushButton* pointer_ = nullptr;
    QComboBox* power_ = nullptr;
};

} // namespace velmora
