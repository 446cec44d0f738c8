/*
 * Builds the About pane from three blocks and opens a licence's notice when its row is clicked.
 * Texts that come from the bundle start empty and are filled by `refresh`, which the constructor
 * calls last and which can run again at any time; the other texts are set once. A click on a row
 * goes to `select`, which hands the licence to `selected_`. That member holds the open choice and
 * its dialog, and the accessors for the sheet read from it, so there is no second record to keep
 * in step.
 */
#include "settings/general/AboutPane.h"

#include "model/UIString.h"
#include "settings/general/LicenseSheet.h"
#include "system/Bundle.h"
#include "ui/Accessibility.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Palette.h"
#include "ui/Symbols.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr int blockSpacing = 16;
constexpr int iconSpacing = 14;
constexpr int identitySpacing = 4;
constexpr int listSpacing = 9;
constexpr int rowInset = 10;
/// Inside a row's edges, so that its focus ring has room around the texts.
constexpr int focusRingRoom = 4;
constexpr int rowSpacing = 10;
constexpr int rowPadding = 9;
constexpr int footerSpacing = 4;

/// The application's mark: the two-display symbol in the accent colour on a faint tile of it.
class AppIconTile : public QWidget {
public:
    static constexpr int side = 56;
    static constexpr double radius = 13;
    static constexpr double fillOpacity = 0.12;
    static constexpr int symbolSize = 27;

    AppIconTile() {
        setObjectName(QStringLiteral("appIcon"));
        setFixedSize(side, side);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The accent is read from the palette on each paint rather than stored, so the tile
        // follows a change of palette at its next repaint.
        const QColor accent = accentColor(palette());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(accent, fillOpacity));
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        const QPixmap symbol = symbolPixmap(QStringLiteral("display.2"), {symbolSize, symbolSize},
                                            accent, devicePixelRatioF());
        // The pixmap's size is in device pixels, while the painter works in logical ones. At a
        // ratio of 2 a pixmap 54 pixels wide counts as 27 and starts at (56 - 27) / 2 = 14.5;
        // without the division it would sit off centre.
        const QSizeF size = QSizeF(symbol.size()) / symbol.devicePixelRatio();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                           symbol);
    }
};

/// A label that ignores the pointer, so that the row under it takes the click.
QLabel* rowLabel(const QString& text, TextStyle style) {
    QLabel* label = plainLabel(text, style);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

/// An Info.plist entry, when it is a string.
std::optional<QString> infoString(const Bundle& bundle, const QString& key) {
    return bundle.info(key).asString();
}

} // namespace

// ---- Row ----

LicenseRow::LicenseRow(const SoftwareLicense& license, QWidget* parent)
    : QAbstractButton(parent), license_(license) {
    setObjectName("license-" + license_.id);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The button has no text of its own, since the child labels show it. Name and description must
    // therefore be set for assistive technology to read the row as one item.
    setAccessibleName(license_.name);
    setAccessibleDescription(license_.license);

    QLabel* name = rowLabel(license_.name, TextStyle::body);
    QLabel* kind = rowLabel(license_.license, TextStyle::callout);
    makeSecondary(*kind);
    auto* chevron = new SymbolView(QStringLiteral("chevron.right"),
                                   velmora::font(TextStyle::caption).pixelSize());
    chevron->setColor(tertiaryLabelColor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(focusRingRoom, rowPadding, focusRingRoom, rowPadding);
    layout->setSpacing(rowSpacing);
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(kind);
    layout->addWidget(chevron);
}

// Paints only the pressed and focused states. The texts and the chevron are child widgets, which
// are drawn after their parent and so lie on top of the fill.
void LicenseRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        painter.fillRect(rect(), quaternaryFillColor(palette()));
    }
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(accentColor(palette()), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so the path runs 1 inside the edge and the
        // ring covers 0 to 2. On the edge itself, the outer half would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

// ---- Pane ----

AboutPane::AboutPane(const Bundle& bundle, QWidget* parent)
    : SettingsPane(parent),
      bundle_(bundle),
      selected_(*this, [this](const SoftwareLicense& license, QWidget* owner) {
          // `bundle_` is reached through `this` and is only a reference, so the bundle must
          // outlive the pane.
          return LicenseSheet::make(license, bundle_, owner);
      }) {
    setObjectName(QStringLiteral("aboutPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // C++ does not fix the order in which these arguments are evaluated. That is harmless as long
    // as no builder uses a member that another one sets.
    layout->addWidget(
        column(Stack{.spacing = blockSpacing}, makeHeader(), makeAcknowledgements(), makeFooter()));
    // Must come after the builders: the label pointers that it writes to are null until then.
    refresh();
}

AboutPane::~AboutPane() = default;

QWidget* AboutPane::makeHeader() {
    name_ = plainLabel({}, TextStyle::title2);
    name_->setObjectName(QStringLiteral("appName"));
    name_->setFont(withWeight(name_->font(), QFont::DemiBold));
    version_ = plainLabel({}, TextStyle::callout);
    version_->setObjectName(QStringLiteral("appVersion"));
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QLabel* description = plainLabel(localized(UIString::aboutDescription));
    description->setObjectName(QStringLiteral("appDescription"));
    description->setWordWrap(true);
    makeSecondary(*description);

    QWidget* identity = column(Stack{.spacing = identitySpacing}, name_, version_, description);
    QWidget* header = row(Stack{.spacing = iconSpacing}, new AppIconTile, identity);
    stackLayout(*header).setStretchFactor(identity, 1);
    return header;
}

QWidget* AboutPane::makeAcknowledgements() {
    QLabel* title = heading(localized(UIString::softwareLicenses));
    title->setObjectName(QStringLiteral("acknowledgementsHeading"));
    // Sets the property that the accessibility factory checks when it makes the label's interface,
    // so that the title is announced as a heading.
    markAsHeading(*title);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("acknowledgements"));
    auto* rows = new QVBoxLayout(list);
    // The list's margin and the row's own add up to the inset: (10 - 4) + 4 = 10. The texts thus
    // start 10 from the edge, while the focus ring may use the 4 around them.
    rows->setContentsMargins(rowInset - focusRingRoom, 0, rowInset - focusRingRoom, 0);
    rows->setSpacing(0);
    for (const SoftwareLicense& license : SoftwareLicense::all()) {
        // `rows_` grows within this loop, so it is empty only for the first licence: three
        // licences get two rules. Each rule has the row's side margin and lines up with the texts.
        if (!rows_.empty()) {
            auto* rule = new QWidget;
            auto* ruleLayout = new QVBoxLayout(rule);
            ruleLayout->setContentsMargins(focusRingRoom, 0, focusRingRoom, 0);
            ruleLayout->addWidget(divider());
            rows->addWidget(rule);
        }
        auto* entry = new LicenseRow(license);
        // The licence is captured by value, so the click does not depend on the list that the loop
        // runs over still being there.
        connect(entry, &LicenseRow::clicked, this, [this, license] { select(license); });
        rows->addWidget(entry);
        rows_.push_back(entry);
    }
    return column(Stack{.spacing = listSpacing}, title, groupBox(list));
}

QWidget* AboutPane::makeFooter() {
    copyright_ = note({});
    copyright_->setObjectName(QStringLiteral("copyright"));
    QLabel* disclaimer = note(localized(UIString::sidecarDisclaimer));
    disclaimer->setObjectName(QStringLiteral("sidecarDisclaimer"));
    return column(Stack{.spacing = footerSpacing}, copyright_, disclaimer);
}

void AboutPane::select(std::optional<SoftwareLicense> license) {
    selected_.set(std::move(license));
}

LicenseSheet* AboutPane::licenseSheet() const {
    QDialog* dialog = selected_.dialog();
    // The sheet is looked up in the dialog each time rather than stored, so no pointer to a closed
    // one can remain here.
    return dialog ? dialog->findChild<LicenseSheet*>() : nullptr;
}

// An entry that is missing or not a string hides its label and clears the old text, so nothing
// stale stays after a second read. An entry that is an empty string still counts as present.
void AboutPane::refresh() {
    const std::optional<QString> name = infoString(bundle_, QStringLiteral("CFBundleDisplayName"));
    name_->setText(name.value_or(QString()));
    name_->setVisible(name.has_value());

    const std::optional<QString> version =
        infoString(bundle_, QStringLiteral("CFBundleShortVersionString"));
    const std::optional<QString> build = infoString(bundle_, QStringLiteral("CFBundleVersion"));
    // The line needs both numbers: a version without a build, or a build without a version, shows
    // nothing. The test also guards the two dereferences below.
    const bool showsVersion = version && build;
    version_->setText(
        showsVersion ? localized(UIString::versionBuild, {{"version", *version}, {"build", *build}})
                     : QString());
    version_->setVisible(showsVersion);

    const std::optional<QString> copyright =
        infoString(bundle_, QStringLiteral("NSHumanReadableCopyright"));
    copyright_->setText(copyright.value_or(QString()));
    copyright_->setVisible(copyright.has_value());
}

} // namespace velmora
