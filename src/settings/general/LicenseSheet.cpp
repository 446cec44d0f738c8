/*
 * Shows one licence notice in a read-only view below its name and licence, with a button to copy
 * it and one to finish. The constructor loads the notice once into an optional, which decides both
 * what the view shows and whether there is a copy button. Copying takes the stored text, not the
 * view's, so the hint shown for an unreadable notice never reaches the clipboard. The static make
 * function puts the content into a dialog of fixed size and ties the content's done signal to the
 * dialog's acceptance, so the content itself knows nothing of dialogs.
 */
#include "settings/general/LicenseSheet.h"

#include "model/UIString.h"
#include "ui/Accessibility.h"
#include "ui/Alerts.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Palette.h"

#include <QClipboard>
#include <QDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr int margin = 20;
constexpr int spacing = 14;
constexpr int textSize = 12;
constexpr int extraLineSpacing = 3;
constexpr int textInset = 16;
constexpr double wellRadius = 8;

/// The rounded well on the text background colour that the notice lies in, outlined by a faint
/// line.
class TextWell : public QWidget {
public:
    // The layout makes the content a child of the well, which owns it from then on.
    explicit TextWell(QWidget* content) {
        auto* layout = new QVBoxLayout(this);
        // Inside the outline, so that the scroll bar does not cover it.
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(separatorColor(palette()), 1));
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), wellRadius,
                                wellRadius);
    }
};

QFont monospacedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(textSize);
    // Matters only when the font's family cannot be found: the substitute should be monospaced
    // too.
    font.setStyleHint(QFont::Monospace);
    return font;
}

// The view is made without a parent, so the caller must put it into a layout that takes it over.
QTextEdit* noticeView(const QString& text) {
    auto* view = new QTextEdit;
    view->setObjectName(QStringLiteral("licenseText"));
    view->setAcceptRichText(false);
    view->setReadOnly(true);
    // Must follow setReadOnly(), which resets these flags and would leave out selection by
    // keyboard.
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The view and its viewport paint no background of their own, so the well's colour and rounded
    // corners show through.
    view->viewport()->setAutoFillBackground(false);
    view->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    view->setFont(monospacedFont());
    view->document()->setDefaultFont(monospacedFont());
    view->document()->setDocumentMargin(textInset);
    view->setPlainText(text);

    // Comes after setPlainText(), as the format is merged only into the paragraphs that the
    // selection covers at this moment.
    QTextCursor all(view->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat lines;
    // LineDistanceHeight adds these 3 pixels to the height that the font gives a line, rather than
    // replacing it.
    lines.setLineHeight(extraLineSpacing, QTextBlockFormat::LineDistanceHeight);
    all.mergeBlockFormat(lines);
    return view;
}

} // namespace

// Keeps its own copy of the licence and uses the bundle only here, so neither argument has to
// outlive the call.
LicenseSheet::LicenseSheet(const SoftwareLicense& license, const Bundle& bundle, QWidget* parent)
    : QWidget(parent), license_(license), text_(loadLicenseText(bundle, license.id)) {
    setObjectName(QStringLiteral("licenseSheet"));

    QLabel* name = plainLabel(license_.name, TextStyle::title3);
    name->setObjectName(QStringLiteral("licenseName"));
    name->setFont(withWeight(name->font(), QFont::DemiBold));
    name->setAccessibleName(license_.name);
    markAsHeading(*name);
    QLabel* kind = plainLabel(license_.license);
    kind->setObjectName(QStringLiteral("licenseKind"));
    makeSecondary(*kind);

    // Only a failed load shows the hint; a notice that is empty but was read counts as a notice
    // and can be copied.
    QTextEdit* view = noticeView(text_.value_or(localized(UIString::noticeUnavailable)));
    view->setAccessibleName(license_.name);

    // Without a notice copyButton_ stays null. The same test at the top of copy() keeps it from
    // being used then.
    if (text_) {
        copyButton_ = pushButton(QStringLiteral("doc.on.doc"), localized(UIString::copyText));
        copyButton_->setObjectName(QStringLiteral("copyLicense"));
        connect(copyButton_, &QPushButton::clicked, this, [this] { copy(); });
    }
    done_ = pushButton(localized(UIString::done));
    done_->setObjectName(QStringLiteral("doneLicense"));
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, &LicenseSheet::doneClicked);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    layout->addWidget(row(name, stretch(), kind));
    // The stretch of 1 gives the well all the height that the two rows leave.
    layout->addWidget(new TextWell(view), 1);
    layout->addWidget(row(copyButton_, stretch(), done_));
}

void LicenseSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sheet opens with Done focused rather than a caret in the notice; a click or Tab takes
    // the focus into the notice to select from it.
    if (!event->spontaneous()) {
        // A spontaneous show, such as the one after the window was minimized, leaves the focus
        // where the user had put it.
        done_->setFocus(Qt::OtherFocusReason);
    }
}

void LicenseSheet::copy() {
    if (!text_) {
        return;
    }
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // If the clipboard already held this notice and the new write failed, the comparison below
    // would succeed on the old copy. Clearing first rules that out.
    clipboard.clear();
    clipboard.setText(*text_);
    // Whether the clipboard took it, as far as this process can tell.
    copied_ = clipboard.text() == *text_;
    // The button is changed only after the text was read back. Nothing here changes it back, so it
    // says so until the sheet is gone.
    if (copied_) {
        copyButton_->setText(buttonTitle(localized(UIString::copied)));
        copyButton_->setAccessibleName(localized(UIString::copied));
        copyButton_->setIcon(symbolIcon(QStringLiteral("checkmark"), PaletteColor(labelColor)));
    }
}

// Returns the dialog without showing it; that is left to the caller.
QDialog* LicenseSheet::make(const SoftwareLicense& license, const Bundle& bundle, QWidget* parent) {
    QDialog* sheet = makeSheet(parent);
    sheet->setObjectName(QStringLiteral("licenseDialog"));
    sheet->setWindowTitle(license.name);
    sheet->setFixedSize(width, height);
    auto* content = new LicenseSheet(license, bundle);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content was made without a parent; adding it makes it a child of the dialog, so the two
    // are deleted together.
    layout->addWidget(content);
    QObject::connect(content, &LicenseSheet::doneClicked, sheet, &QDialog::accept);
    return sheet;
}

} // namespace velmora
