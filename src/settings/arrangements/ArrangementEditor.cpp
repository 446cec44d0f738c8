/*
 * Edits one arrangement as a draft and hands it to its owner only on Save. Typing a name, dragging
 * a display and taking over the live layout each change the draft and then run one refresh, which
 * brings the field, the notes, the drawing, the buttons and the height into line with it. News
 * from outside arrives through setDevice and setLiveState and leaves the draft as it is. The
 * editor usually sits in a sheet, which it closes through a callback.
 */
#include "settings/arrangements/ArrangementEditor.h"

#include "settings/arrangements/LayoutPreview.h"
#include "ui/Alerts.h"
#include "ui/DisabledReason.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Layout.h"
#include "ui/Palette.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

/// The faint rounded well that the editable drawing lies in.
class PreviewWell : public QWidget {
public:
    explicit PreviewWell(LayoutPreview* preview) {
        setFixedHeight(ArrangementEditor::previewHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The drawing keeps its inset, but a dragged display may pass over it up to the well's
        // edge.
        preview->setContentsMargins(
            ArrangementEditor::previewInset, ArrangementEditor::previewInset,
            ArrangementEditor::previewInset, ArrangementEditor::previewInset);
        layout->addWidget(preview);
    }

protected:
    // A parent paints before its children, so the fill lies beneath the drawing.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), ArrangementEditor::previewCornerRadius,
                            ArrangementEditor::previewCornerRadius);
        painter.fillPath(path, quaternaryFillColor(palette()));
    }
};

QString deviceText(UIString key, const PairedDevice& device) {
    return localized(key, {{QStringLiteral("device"), device.displayName}});
}

} // namespace

ArrangementEditor::ArrangementEditor(Fields fields, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent),
      device_(std::move(fields.device)),
      draft_(std::move(fields.draft)),
      isConnected_(fields.isConnected),
      liveLayout_(std::move(fields.liveLayout)),
      onSave_(std::move(fields.onSave)),
      dismiss_(std::move(dismiss)) {
    // Empty for now: setDevice fills it at the end of the constructor, once the preview that it
    // also writes to exists.
    title_ = heading({});
    title_->setWordWrap(true);

    name_ = new QLineEdit;
    name_->setFont(velmora::font(TextStyle::body));
    name_->setPlaceholderText(localized(UIString::arrangementName));
    name_->setAccessibleName(localized(UIString::arrangementName));
    name_->setText(draft_.arrangement.name);
    // Only what the user types renames the draft; the field's own updates do not.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        draft_.rename(text);
        refresh();
    });

    clash_ = plainLabel(localized(UIString::arrangementDuplicate), TextStyle::callout);
    clash_->setWordWrap(true);
    QPalette red = clash_->palette();
    red.setColor(QPalette::WindowText, systemColor(SystemColor::red, red));
    clash_->setPalette(red);

    QLabel* instruction = plainLabel(localized(UIString::arrangementDrag));
    instruction->setWordWrap(true);
    estimate_ = note(localized(UIString::arrangementEstimate));

    preview_ = new LayoutPreview;
    preview_->setAccessibleName(localized(UIString::arrangementDrag));
    // A drag changes nothing but the draft: move stores the new layout there, and refresh gives it
    // back to the drawing.
    preview_->setMoveHandler(
        [this](const QString& screenID, Point offset) { move(screenID, offset); });

    useCurrent_ = pushButton(localized(UIString::useCurrentLayout));
    cancel_ = pushButton(localized(UIString::cancel));
    save_ = pushButton(localized(UIString::save));
    // Return presses the default button of a dialog, so it saves from the name field too.
    save_->setDefault(true);
    // refresh gives each of these the text that tells why its button is blocked, or none when
    // nothing blocks it.
    useCurrentReason_ = new DisabledReason(*useCurrent_, DisabledReason::Anchor::topLeading);
    saveReason_ = new DisabledReason(*save_, DisabledReason::Anchor::topTrailing);
    connect(useCurrent_, &QPushButton::clicked, this, &ArrangementEditor::useCurrentLayout);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (dismiss_) {
            dismiss_();
        }
    });
    connect(save_, &QPushButton::clicked, this, &ArrangementEditor::save);

    auto* content =
        column(Stack{.spacing = spacing, .padding = margin}, title_, name_, clash_, instruction,
               estimate_, new PreviewWell(preview_), row(useCurrent_, stretch(), cancel_, save_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // Fixed before the first refresh, which works out the height for this width.
    setFixedWidth(width);
    // The title has to be in place before refresh, because its wrapped lines count toward the
    // height.
    setDevice(device_);
    refresh();
}

QDialog* ArrangementEditor::makeSheet(Fields fields, QWidget* parent) {
    // The qualified name is needed: inside the class, makeSheet means this method.
    QDialog* sheet = velmora::makeSheet(parent);
    // Cancel and Save both end in reject, so the dialog's result does not tell whether anything
    // was saved; only onSave does. The editor is a child of the sheet, so the captured pointer
    // lasts as long as the editor.
    auto* editor = new ArrangementEditor(std::move(fields), [sheet] { sheet->reject(); }, sheet);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    // While the editor was being constructed the sheet had no layout, and fitHeight left the
    // sheet's size alone. This call sets it.
    editor->fitHeight();
    sheet->setAccessibleName(editor->title().text());
    return sheet;
}

// Looks only at direct children, which is where makeSheet puts the editor; null when the sheet
// holds none.
ArrangementEditor* ArrangementEditor::in(const QDialog& sheet) {
    return sheet.findChild<ArrangementEditor*>(QString(), Qt::FindDirectChildrenOnly);
}

void ArrangementEditor::setDevice(const PairedDevice& device) {
    device_ = device;
    // Whether the arrangement is saved is settled when the sheet opens: saving a new one while
    // it is open does not make this sheet an edit of it.
    const bool saved = std::ranges::any_of(draft_.existing(), [this](const auto& arrangement) {
        return arrangement.id == draft_.arrangement.id;
    });
    const QString title =
        deviceText(saved ? UIString::editLayoutForDevice : UIString::newLayoutForDevice, device_);
    if (title_->text() != title) {
        title_->setText(title);
        title_->setAccessibleName(title);
    }
    preview_->setSidecarName(device_.displayName);
}

// A changed live layout does not touch the draft. It only decides whether the button that takes it
// over is blocked, and why.
void ArrangementEditor::setLiveState(bool isConnected, std::optional<DisplayLayout> liveLayout) {
    isConnected_ = isConnected;
    liveLayout_ = std::move(liveLayout);
    refresh();
}

// The reason why the live layout cannot be taken over, or none when it can. Without a live layout
// the connection picks the message: connected asks to extend, not connected asks to connect. With
// one, only a draft that already matches it is blocked, and isConnected plays no part.
std::optional<UIString>
ArrangementEditor::useCurrentBlocker(const DisplayLayout& draft, bool isConnected,
                                     const std::optional<DisplayLayout>& live) {
    if (!live) {
        return isConnected ? UIString::arrangementExtend : UIString::connectToCaptureLayout;
    }
    if (draft.matches(live)) {
        return UIString::layoutAlreadyCurrent;
    }
    return std::nullopt;
}

void ArrangementEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    name_->setFocus(Qt::OtherFocusReason);
}

void ArrangementEditor::useCurrentLayout() {
    if (!liveLayout_) {
        return;
    }
    // Takes a copy, so liveLayout_ stays for refresh to compare with the draft.
    draft_.changeLayout(*liveLayout_);
    refresh();
}

void ArrangementEditor::move(const QString& screenID, Point offset) {
    // The move is made on a copy and goes in through changeLayout, the same way as a layout taken
    // over from the live one.
    DisplayLayout moved = draft_.arrangement.layout;
    moved.moveScreen(screenID, offset);
    draft_.changeLayout(std::move(moved));
    refresh();
}

void ArrangementEditor::save() {
    // Checks the draft itself instead of relying on the button's state; a draft with a message is
    // neither stored nor dismissed.
    if (draft_.validationMessage()) {
        return;
    }
    // The sheet may be gone once the owner has stored the arrangement.
    const auto dismiss = dismiss_;
    // The owner stores first and the sheet closes after. Without an owner's callback the sheet
    // still closes.
    if (onSave_) {
        onSave_(draft_.arrangement);
    }
    if (dismiss) {
        dismiss();
    }
}

void ArrangementEditor::refresh() {
    // setText would put the cursor at the end, so equal text is left alone and a letter typed in
    // the middle of the name keeps the cursor there.
    if (name_->text() != draft_.arrangement.name) {
        name_->setText(draft_.arrangement.name);
    }
    const auto message = draft_.validationMessage();
    // An empty name is told only by the disabled Save button: the field is not wrong yet.
    clash_->setVisible(message == UIString::arrangementDuplicate);
    estimate_->setVisible(draft_.arrangement.layout.usesEstimatedSize);
    preview_->setDisplayLayout(draft_.arrangement.layout);

    const auto blocker = useCurrentBlocker(draft_.arrangement.layout, isConnected_, liveLayout_);
    useCurrentReason_->setReason(blocker ? std::optional(localized(*blocker)) : std::nullopt);
    // Any message blocks Save, the one for an empty name included, though only a duplicate shows
    // the red note.
    saveReason_->setReason(message ? std::optional(localized(*message)) : std::nullopt);
    // Comes last, because showing or hiding the notes above changes the height that is needed.
    fitHeight();
}

void ArrangementEditor::fitHeight() {
    // Notes wrap at the fixed width, so the height is the one that this width needs.
    QLayout* own = layout();
    // Brings the layout up to date with the labels just shown or hidden, so that the heights read
    // below count them.
    own->activate();
    const int height =
        own->hasHeightForWidth() ? own->totalHeightForWidth(width) : own->totalSizeHint().height();
    setFixedHeight(height);
    // An editor that is its own window has no sheet around it to resize. A sheet takes exactly the
    // editor's size, since its layout has no margins.
    if (QWidget* sheet = window(); sheet != this && sheet->layout()) {
        sheet->setFixedSize(width, height);
    }
}

} // namespace velmora
