/*
 * Shows one power source and passes what the user does with it to the callbacks in `actions_`. The
 * constructor builds every widget once; after that `setEntry` and `showDetails` only change texts
 * and visibility, so a refresh keeps the same widgets. `setEntry` handles what can change while
 * the source stays the same (name, role, current state, reason), and `showDetails` handles the USB
 * identity and voltages, again only when the source differs. A choice in the picker goes through
 * `chooseRole`, which writes it and then shows the entry anew, so that the picker ends on the role
 * actually in force.
 */
#include "settings/dimming/PowerSourceRow.h"

#include "platform/USBNames.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/PopUpButton.h"
#include "ui/Symbols.h"
#include "ui/WrappedText.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QToolButton>

#include <cmath>

namespace velmora {
namespace {

constexpr int lineSpacing = 10;
constexpr int padding = 8;
constexpr int headerSpacing = 10;
constexpr int nameSpacing = 4;
constexpr int detailSpacing = 4;
constexpr int identifierSpacing = 8;
constexpr int iconPointSize = 15;
constexpr QSize iconFrame{22, 20};
constexpr double millivoltsPerVolt = 1000.0;
/// A longer name ends in an ellipsis; the rename sheet shows it whole.
constexpr int nameLines = 3;

/// A line of the details: callout, its text selectable as the Mac's are. It asks for the width of
/// its text on one line and wraps only when the row has less, where a plain wrapping label would
/// wrap early to keep a pleasing shape.
class DetailLabel : public QLabel {
public:
    DetailLabel() {
        // Plain text keeps a character such as "<" in a device's name literal; QLabel would
        // otherwise guess whether the text is markup.
        setTextFormat(Qt::PlainText);
        setFont(velmora::font(TextStyle::callout));
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        // A new policy starts without this flag. Layouts need it to ask for the taller height when
        // the row is narrower than the text and the label wraps.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override {
        // The text's width rounded up, plus two pixels of slack: 83.2 gives 84 + 2 = 86. The
        // height is then taken for that same width, so both halves of the hint describe the
        // unwrapped line.
        const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 2;
        return {width, heightForWidth(width)};
    }
};

QLabel* detailLabel() {
    return new DetailLabel;
}

QString sourceSymbol(PowerSource::Kind kind) {
    return kind == PowerSource::Kind::internalBattery ? QStringLiteral("laptopcomputer")
                                                      : QStringLiteral("bolt.fill");
}

QString decimal(std::int64_t id) {
    return QString::number(id);
}

} // namespace

QString PowerSourceRow::hexID(std::int64_t id) {
    // Only the digits are upper-cased, and the prefix is joined afterwards: 1234 becomes "4d2",
    // "4D2", "04D2" and then "0x04D2". An ID of more than four digits is kept whole.
    return QStringLiteral("0x") + QString::number(id, 16).toUpper().rightJustified(4, u'0');
}

QString PowerSourceRow::voltageList(const std::vector<std::int64_t>& millivolts) {
    const QLocale locale;
    QStringList volts;
    for (const std::int64_t each : millivolts) {
        // The shortest form drops trailing zeros: 5000 and 14500 millivolts become "5" and "14.5"
        // where the locale uses a decimal point. The order of the input is kept, and an empty list
        // gives an empty text.
        volts.append(
            locale.toString(double(each) / millivoltsPerVolt, 'f', QLocale::FloatingPointShortest));
    }
    return locale.createSeparatedList(volts);
}

PowerSourceRow::PowerSourceRow(const SavedPowerSource& entry, bool isCurrent, const USBNames& names,
                               Actions actions, QWidget* parent)
    : QWidget(parent),
      entry_(entry),
      isCurrent_(isCurrent),
      names_(names),
      actions_(std::move(actions)),
      icon_(new SymbolView(sourceSymbol(entry.source.id.kind), iconPointSize)),
      name_(new WrappedText({}, withWeight(velmora::font(TextStyle::body), QFont::DemiBold),
                            nameLines)),
      rename_(iconButton("pencil", {})),
      role_(new PopUpButton({})),
      vendor_(detailLabel()),
      separator_(plainLabel(QStringLiteral("·"), TextStyle::callout)),
      productID_(plainLabel({}, TextStyle::callout)),
      productName_(detailLabel()),
      voltage_(detailLabel()),
      reason_(detailLabel()),
      forget_(linkButton(localized(UIString::forgetSourceButton))) {
    icon_->setFrameSize(iconFrame);
    name_->setObjectName(QStringLiteral("sourceName"));
    rename_->setObjectName(QStringLiteral("renameSource"));
    role_->setObjectName(QStringLiteral("sourceRole"));
    // Each item carries its role as an int. `setEntry` finds the item by that value and
    // `chooseRole` turns it back into a role, so neither depends on the order of the items; both
    // must keep using int.
    for (const PowerRole role : allPowerRoles) {
        role_->addItem(title(role), QVariant::fromValue(int(role)));
    }
    makeSecondary(*separator_);
    productID_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    makeSecondary(*voltage_);
    makeSecondary(*reason_);
    reason_->setObjectName(QStringLiteral("reason"));
    forget_->setObjectName(QStringLiteral("forgetSource"));

    QWidget* nameGroup = row(Stack{.spacing = nameSpacing}, name_, rename_);
    nameGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stackLayout(*nameGroup).setStretchFactor(name_, 1);
    QWidget* header = row(Stack{.spacing = headerSpacing}, icon_, nameGroup, stretch(), role_);

    identifierLine_ =
        row(Stack{.spacing = identifierSpacing}, vendor_, separator_, productID_, stretch());
    for (QWidget* part : {static_cast<QWidget*>(vendor_), static_cast<QWidget*>(separator_),
                          static_cast<QWidget*>(productID_)}) {
        // One font throughout, so the bottoms line up as the last baselines would.
        stackLayout(*identifierLine_).setAlignment(part, Qt::AlignBottom);
    }
    details_ = column(Stack{.spacing = detailSpacing}, identifierLine_, productName_, voltage_);

    // The reason takes the width there is; without one the spacer keeps the button trailing.
    QWidget* reasonRow = row(reason_, stretch(), forget_);
    // Index 1 is the stretch between the reason and the button, so this line depends on the order
    // of the arguments above.
    stackLayout(*reasonRow).setStretch(1, 0);
    stackLayout(*reasonRow).setStretchFactor(reason_, 1);
    stackLayout(*reasonRow).setAlignment(reason_, Qt::AlignBottom);
    stackLayout(*reasonRow).setAlignment(forget_, Qt::AlignBottom);
    reasonLine_ = column(Stack{.spacing = lineSpacing}, divider(), reasonRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        column(Stack{.spacing = lineSpacing, .padding = padding}, header, details_, reasonLine_));

    connect(rename_, &QToolButton::clicked, this, [this] {
        if (actions_.rename) {
            actions_.rename();
        }
    });
    connect(forget_, &QPushButton::clicked, this, [this] {
        if (actions_.forget) {
            actions_.forget();
        }
    });
    // `activated` comes only from the user's choice, not from `setCurrentIndex`, so showing an
    // entry never writes a role. It also comes when the same item is chosen again, which
    // `chooseRole` allows for.
    connect(role_, &QComboBox::activated, this, &PowerSourceRow::chooseRole);

    // `entry_` already equals `entry` here, so `setEntry` would see no change of source and leave
    // the details unfilled; they need this call of their own.
    showDetails();
    setEntry(entry, isCurrent);
}

void PowerSourceRow::setEntry(const SavedPowerSource& entry, bool isCurrent) {
    // Compared before `entry_` is overwritten, or the change would go unnoticed. An unchanged
    // source skips the lookup of its USB names.
    const bool sourceChanged = entry.source != entry_.source;
    entry_ = entry;
    isCurrent_ = isCurrent;
    if (sourceChanged) {
        showDetails();
    }

    const QString name = entry_.displayName();
    name_->setText(name);
    const QString renameLabel = localized(UIString::renameSourceLabel, {{"source", name}});
    if (rename_->accessibleName() != renameLabel) {
        rename_->setAccessibleName(renameLabel);
        setHelp(*rename_, renameLabel);
    }
    role_->setAccessibleName(localized(UIString::sourceModeLabel, {{"source", name}}));
    const QString forgetLabel = localized(UIString::removeSourceHelp, {{"source", name}});
    if (forget_->accessibleName() != forgetLabel) {
        forget_->setAccessibleName(forgetLabel);
        setHelp(*forget_, forgetLabel);
    }

    icon_->setName(sourceSymbol(entry_.source.id.kind));
    icon_->setColor(isCurrent_ ? PaletteColor(accentColor) : PaletteColor(secondaryLabelColor));

    // The binding's value wins over the entry's own assignment, which serves only when there is no
    // getter.
    const PowerRole role = actions_.role.get ? actions_.role.get() : entry_.assignment;
    {
        // Keeps `currentIndexChanged` from going out for a change that the user did not make; the
        // block ends with this scope. A role without an item gives index -1, which leaves the
        // picker with no choice shown.
        const QSignalBlocker quiet(role_);
        const int index = role_->findData(QVariant::fromValue(int(role)));
        if (role_->currentIndex() != index) {
            role_->setCurrentIndex(index);
        }
    }

    const PowerSource::Classification automatic = entry_.source.automaticRole();
    // The reason explains the automatic role, so it is shown only while the assignment is that
    // same role. Once another role is assigned, the text would justify something that no longer
    // applies.
    const bool explains = automatic.reason && entry_.assignment == automatic.role;
    reason_->setText(explains ? *automatic.reason : QString());
    reason_->setVisible(explains);
    forget_->setVisible(!isCurrent_);
    // The divider and its row go only when both parts are hidden. A current source with a reason
    // keeps the line without the button; an earlier source keeps it for the button even without a
    // reason.
    reasonLine_->setVisible(!isCurrent_ || explains);
}

void PowerSourceRow::showDetails() {
    const PowerSource& source = entry_.source;
    const std::optional<std::int64_t> vendor = source.id.vendor;
    const std::optional<std::int64_t> product = source.id.product;
    std::optional<QString> productName;
    // The name is looked up by vendor and product together, so both IDs must be known.
    if (source.id.kind == PowerSource::Kind::external && vendor && product) {
        productName = names_.productName(*vendor, *product, source.deviceRevision);
    }

    vendor_->setVisible(vendor.has_value());
    if (vendor) {
        vendor_->setText(names_.describeVendor(*vendor));
        setHelp(*vendor_, localized(UIString::usbVendorID, {{"id", hexID(*vendor)}}));
    }
    // The product's number appears once: in the product name's line when there is a name,
    // otherwise beside the vendor. The dot is needed only when vendor and number share the line.
    const bool showsProductID = product && !productName;
    productID_->setVisible(showsProductID);
    separator_->setVisible(showsProductID && vendor);
    if (showsProductID) {
        productID_->setText(localized(UIString::productID, {{"id", decimal(*product)}}));
        setHelp(*productID_, localized(UIString::usbProductID, {{"id", hexID(*product)}}));
    }
    // Never an empty line: a product name exists only when the vendor is known too, so hiding the
    // number still leaves the vendor here.
    identifierLine_->setVisible(vendor || product);

    productName_->setVisible(productName.has_value());
    if (productName) {
        productName_->setText(localized(UIString::productName,
                                        {{"product", *productName}, {"id", decimal(*product)}}));
        setHelp(*productName_, localized(UIString::productNameHelp, {{"id", hexID(*product)}}));
    }

    const bool hasVoltages = !source.id.millivolts.empty();
    voltage_->setVisible(hasVoltages);
    if (hasVoltages) {
        voltage_->setText(
            localized(UIString::voltage, {{"voltages", voltageList(source.id.millivolts)}}));
    }
    // With nothing to show the whole column is hidden, because an empty but visible one would
    // still take the spacing around it.
    details_->setVisible(vendor || product || hasVoltages);
}

void PowerSourceRow::chooseRole(int index) {
    const QVariant chosen = role_->itemData(index);
    if (chosen.isValid() && actions_.role.set) {
        const auto role = PowerRole(chosen.toInt());
        // Choosing the role already in force writes nothing. Without a getter there is nothing to
        // compare with, and each choice is written.
        if (!actions_.role.get || role != actions_.role.get()) {
            actions_.role.set(role);
        }
    }
    // Reads the role again after the write. If the setter did not take the choice, the picker
    // returns to the role that the getter reports.
    setEntry(entry_, isCurrent_);
}

} // namespace velmora
