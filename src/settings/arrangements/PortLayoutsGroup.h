#pragma once

#include "model/DisplayLayout.h"
#include "platform/USBPort.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;

namespace velmora {

class DeviceArrangements;

/// A saved arrangement, or none, picked for one port or for the stand: the pop-up of a row of the
/// port and stand group. Its items are the device's arrangements after a "None" item.
class LayoutPicker : public QWidget {
    Q_OBJECT

public:
    /// The frame that the pop-up stands in, at its trailing edge.
    static constexpr int width = 190;

    LayoutPicker(const QString& label, std::function<void(const std::optional<QUuid>&)> choose,
                 QWidget* parent = nullptr);

    QComboBox& popUp() const { return *popUp_; }
    /// Shows the device's arrangements with `selected` chosen; none chooses "None". Reports
    /// nothing, and leaves the items alone while they are the same.
    void display(const std::vector<DisplayArrangement>& arrangements,
                 const std::optional<QUuid>& selected);

private:
    QComboBox* popUp_;
    std::function<void(const std::optional<QUuid>&)> choose_;
};

/// The group of a device's section that picks the arrangements for the automatic choice: one for
/// the stand, on a MacBook that can tell, and one for each built-in USB-C port. It marks the port
/// the iPad is plugged into and whether the stand is detected.
class PortLayoutsGroup : public QWidget {
    Q_OBJECT

public:
    explicit PortLayoutsGroup(DeviceArrangements& section, QWidget* parent = nullptr);

    /// Shows what the coordinator holds now. Writes nothing.
    void refresh();

    /// Absent on a Mac without the accelerometer.
    LayoutPicker* standPicker() const { return standPicker_; }
    QWidget* standMark() const { return standMark_; }
    LayoutPicker* portPicker(std::int64_t port) const;
    QWidget* portMark(std::int64_t port) const;
    QLabel& help() const { return *help_; }

private:
    struct PortRow {
        LayoutPicker* picker;
        QWidget* mark;
    };

    DeviceArrangements& section_;
    LayoutPicker* standPicker_ = nullptr;
    QWidget* standMark_ = nullptr;
    std::map<std::int64_t, PortRow> ports_;
    QLabel* help_;
};

} // namespace velmora
