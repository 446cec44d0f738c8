#pragma once

#include "model/UIString.h"

#include <QString>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;

namespace velmora {

/// The untyped part of `AutomaticResetSection`: the group box with its heading, help text,
/// picker and reset switch. It knows the picker's items only by their titles and positions.
class AutomaticResetSectionView : public QWidget {
    Q_OBJECT

public:
    QLabel& heading() const { return *heading_; }
    QLabel& helpLabel() const { return *help_; }
    /// Its items are the options, in the caller's order.
    QComboBox& picker() const { return *picker_; }
    QAbstractButton& resetSwitch() const { return *reset_; }

protected:
    AutomaticResetSectionView(UIString title, UIString resetTitle, QWidget* parent);

    /// Shows `titles` as the picker's items, `current` (none when out of range) as the chosen
    /// one, and the switch and help as given, without reporting any of it as a choice. Items
    /// that stay the same are left alone, so that an open pop-up stays open.
    void display(const std::vector<QString>& titles, int current, bool reset, UIString help);

    /// The user picked the item at `index`.
    virtual void choose(int index) = 0;
    /// The user turned the switch.
    virtual void setReset(bool on) = 0;

private:
    QLabel* heading_;
    QLabel* help_;
    QComboBox* picker_;
    QAbstractButton* reset_;
};

/// A setting with an automatic choice and a switch that says whether a choice made by hand is
/// dropped again when the situation changes: a group box with a heading, a help text, a picker
/// whose first option stands for automatic, and the switch. It holds no state: every text comes
/// from the caller's keys and every value from the caller's functions, which `refresh()` reads
/// again. A choice goes only to `select`, the switch only to `setReset`; after either, the
/// section shows what the owner then holds, so a refused change snaps back.
template <typename Value>
class AutomaticResetSection : public AutomaticResetSectionView {
public:
    struct Option {
        QString title;
        Value value;
    };

    struct Fields {
        /// The heading, and the picker's accessible name.
        UIString title;
        /// The key of the help under the heading; read on every refresh, as it may follow the
        /// selection.
        std::function<UIString()> help;
        std::function<Value()> selection;
        std::function<void(const Value&)> select;
        /// The label of the switch.
        UIString resetTitle;
        std::function<bool()> reset;
        std::function<void(bool)> setReset;
        /// The picker's items, the automatic one first; read on every refresh.
        std::function<std::vector<Option>()> options;
    };

    explicit AutomaticResetSection(Fields fields, QWidget* parent = nullptr)
        : AutomaticResetSectionView(fields.title, fields.resetTitle, parent),
          fields_(std::move(fields)) {
        refresh();
    }

    /// Shows the owner's current values. Writes nothing.
    void refresh() {
        options_ = fields_.options();
        const Value selected = fields_.selection();
        std::vector<QString> titles;
        titles.reserve(options_.size());
        int current = -1;
        for (const Option& option : options_) {
            if (current < 0 && option.value == selected) {
                current = int(titles.size());
            }
            titles.push_back(option.title);
        }
        display(titles, current, fields_.reset(), fields_.help());
    }

    const std::vector<Option>& options() const { return options_; }

protected:
    void choose(int index) override {
        if (index >= 0 && std::size_t(index) < options_.size()) {
            fields_.select(options_[std::size_t(index)].value);
        }
        refresh();
    }

    void setReset(bool on) override {
        fields_.setReset(on);
        refresh();
    }

private:
    Fields fields_;
    std::vector<Option> options_;
};

} // namespace velmora
