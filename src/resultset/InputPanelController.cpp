/*
 * Builds and runs a window-modal dialog from a list of field descriptions, then writes what was
 * typed back into those descriptions and calls the client's callback. runPanelOnWindow first makes
 * sure each field has a label and an input control (ensureInterfaceObjects). It then measures
 * label widths and row heights to size the field section, places the controls at fixed coordinates
 * inside a scroll area, and stacks header, scroll area and button row in a vertical layout. Both
 * buttons and Escape lead to endSheet, which marks the dialog "ended" so that it finishes once,
 * then hands over to sheetDidEnd. Controls are kept on the field objects, so a reload or a later
 * run reuses them together with their text.
 */
#include "resultset/InputPanelController.h"

#include "resultset/BlobButton.h"
#include "resultset/ValueTextEdit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
Q_LOGGING_CATEGORY(inputPanelLog, "vorn.inputpanel")

const int margin = 16;
const int inputWidth = 280;
const int rowGap = 8;
const int buttonMinimumWidth = 80;
// Name of the dynamic property on a QLineEdit holding the text it showed when it was made;
// sheetDidEnd compares against it.
const char *const shownTextProperty = "shownText";

QFont smallFont()
{
    QFont font = QApplication::font();
    // Two points below the application font, never under 1: a 9-point font gives 7, a 2-point font
    // gives 1.
    font.setPointSizeF(std::max(1.0, font.pointSizeF() - 2));
    return font;
}

QFont titleFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

// The height a wrapped text needs at that width.
int textHeight(QLabel *label, int width)
{
    // A missing label counts as 0, so an absent title or subtitle adds no height.
    return label ? label->heightForWidth(width) : 0;
}
} // namespace

// The cancel title stays a null string, so the cancel button is hidden until a client sets one.
InputPanelController::InputPanelController()
    : defaultButtonTitle_(QCoreApplication::translate("inputpanelcontroller", "OK"))
{
}

InputPanelController::~InputPanelController()
{
    // window_ is a QPointer, so a dialog Qt has already deleted is null here and the delete does
    // nothing.
    delete window_;
}

void InputPanelController::removeFields()
{
    fields_.clear();
}

void InputPanelController::addField(InputPanelControllerFieldPtr field)
{
    fields_.append(std::move(field));
}

int InputPanelController::fieldSectionWidth(const QList<int> &labelWidths)
{
    // Example: a 150-wide label gives 150 + 32 + 16 + 280 = 478, inside the range; a 400-wide
    // label gives 728, cut to 600; no labels give 260.
    int width = minimumFieldSectionWidth;
    for (const int labelWidth : labelWidths)
        width = std::max(width, labelWidth + 32 + 16 + inputWidth);
    return std::clamp(width, int(minimumFieldSectionWidth), int(maximumFieldSectionWidth));
}

int InputPanelController::fieldSectionHeight(const QList<int> &rowHeights)
{
    int total = 0;
    // The gap goes only between rows: heights 24, 24 and 200 give 24 + 8 + 24 + 8 + 200 = 264, and
    // 268 with the 4 added; no rows give 4.
    for (const int height : rowHeights)
        total += (total > 0 ? rowGap : 0) + height;
    return total + 4;
}

void InputPanelController::ensureInterfaceObjects()
{
    for (const InputPanelControllerFieldPtr &field : fields_) {
        // A label is made once per field and reused by later runs.
        if (!field->label()) {
            auto *label = new QLabel(field->name());
            label->setFont(smallFont());
            field->setLabel(label);
        }
        // Controls that exist keep what the user typed.
        const QString text = field->value().toString();
        switch (field->type()) {
        case InputPanelControllerField::Text:
            if (!field->inputField()) {
                auto *input = new QLineEdit(text);
                // readOnly_ is read only when the control is made, so controls that already exist
                // keep their earlier setting.
                input->setReadOnly(readOnly_);
                // What the line shows of the value, to tell a changed text from the value given.
                input->setProperty(shownTextProperty, input->text());
                field->setInputField(input);
            }
            break;
        case InputPanelControllerField::LargeText:
            if (!field->inputField()) {
                // Keeps every line end of the value and lays a long one in without holding the window up.
                auto *input = new ValueTextEdit;
                input->setEditable(!readOnly_);
                input->setValue(text);
                input->setToolTip(
                    QCoreApplication::translate("inputpanelcontroller", "Shift+Return starts a new line"));
                field->setInputField(input);
            }
            break;
        case InputPanelControllerField::Blob:
            // A large object has no text: its value only tells whether one is there.
            ensureBlobButtons(*field);
            // continue skips the null-to-empty step below, so a Blob field keeps a null value when
            // it holds no object.
            continue;
        default:
            qCWarning(inputPanelLog,
                      "WARNING: Only InputPanelControllerFieldTypeText/Blob supported as of yet");
            // Other field types get no control; createFieldView then places only their label.
            field->setInputField(nullptr);
            continue;
        }
        // After this a Text or LargeText field never holds a null value.
        if (field->value().isNull())
            field->setValue(QString());
    }
    // On a reload the existing header labels take the current title and subtitle.
    if (titleField_)
        titleField_->setText(title_);
    if (subtitleField_)
        subtitleField_->setText(subtitle_);
}

void InputPanelController::ensureBlobButtons(InputPanelControllerField &field)
{
    QList<QPointer<BlobButton>> buttons = field.custom();
    // The three buttons are built once and reused while the field has a control and three stored
    // buttons.
    if (!field.inputField() || buttons.size() != 3) {
        auto *box = new QWidget;
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        const struct {
            const char *title;
            int tag;
        } kinds[] = {{QT_TRANSLATE_NOOP("inputpanelcontroller", "Clear"), BlobButton::Clear},
                     {QT_TRANSLATE_NOOP("inputpanelcontroller", "Export"), BlobButton::Export},
                     {QT_TRANSLATE_NOOP("inputpanelcontroller", "Import"), BlobButton::Import}};
        buttons.clear();
        for (const auto &kind : kinds) {
            auto *button = new BlobButton(QCoreApplication::translate("inputpanelcontroller", kind.title),
                                          field.name(), kind.tag, box);
            button->setAutoDefault(false);
            const InputPanelControllerField::ButtonAction action = field.buttonAction();
            // The action is copied when the button is made, so changing the field's buttonAction
            // later does not reach existing buttons.
            QObject::connect(button, &QPushButton::clicked, button, [action, button] {
                if (action)
                    action(button);
            });
            buttons.append(button);
        }
        // Clear at the left, Import directly left of Export at the right end.
        layout->addWidget(buttons[0]);
        layout->addStretch(1);
        layout->addWidget(buttons[2]);
        layout->addWidget(buttons[1]);
        field.setInputField(box);
        field.setCustom(buttons);
    } else {
        qCDebug(inputPanelLog) << "locate buttons in" << field.inputField() << field.inputField()->children();
    }
    // Clear and Export are enabled only when a value is present; Import's state is not touched
    // here.
    const bool present = !field.value().isNull();
    buttons[0]->setEnabled(present);
    buttons[1]->setEnabled(present);
}

void InputPanelController::reloadWithUpdatedColumn(const QString &name, const QVariant &value)
{
    for (const InputPanelControllerFieldPtr &field : fields_) {
        // Every field of that name is updated, not just the first.
        if (field->name() == name)
            field->setValue(value);
    }
    // Only the Blob buttons' enabled state and the null-to-empty step pick up the new values;
    // existing text controls keep their text.
    ensureInterfaceObjects();
}

int InputPanelController::rowHeight(const InputPanelControllerField &field) const
{
    // Text and Blob rows are as tall as their control's size hint, a LargeText row is a fixed 200,
    // and any other row or a missing control counts 0.
    switch (field.type()) {
    case InputPanelControllerField::Text:
        return field.inputField() ? field.inputField()->sizeHint().height() : 0;
    case InputPanelControllerField::LargeText:
        return largeTextHeight;
    case InputPanelControllerField::Blob:
        return field.inputField() ? field.inputField()->sizeHint().height() : 0;
    default:
        return 0;
    }
}

QWidget *InputPanelController::createFieldView(int width, int height)
{
    auto *view = new QWidget;
    view->setFixedSize(width, height);
    // Rows start 2 below the top, which with the 4 added in fieldSectionHeight leaves 2 below the
    // last row.
    int top = 2;
    for (const InputPanelControllerFieldPtr &field : fields_) {
        const int rowHeight = this->rowHeight(*field);
        QLabel *label = field->label();
        // Reparenting moves each reused label and control out of the view of any earlier run.
        label->setParent(view);
        const int labelHeight = label->sizeHint().height();
        // The label's bottom sits 2 above the row's bottom, lining it up with the control's lower
        // part. For width 478 the label spans x 16 to 174 and the input x 182 to 462, ending 16
        // from the right edge.
        label->setGeometry(margin, top + rowHeight - 2 - labelHeight, width - 320, labelHeight);
        if (QWidget *input = field->inputField()) {
            input->setParent(view);
            input->setGeometry(width - 296, top, inputWidth, rowHeight);
        }
        top += rowHeight + rowGap;
    }
    return view;
}

QWidget *InputPanelController::createHeader(int width, int height)
{
    auto *band = new QWidget;
    band->setFixedHeight(height);
    auto *layout = new QVBoxLayout(band);
    layout->setContentsMargins(margin, rowGap, margin, rowGap);
    layout->setSpacing(rowGap);
    if (titleField_)
        layout->addWidget(titleField_);
    if (subtitleField_)
        layout->addWidget(subtitleField_);
    layout->addStretch();
    auto *separator = new QFrame(band);
    separator->setFrameShape(QFrame::HLine);
    // The separator is placed by geometry on the band's last pixel row, outside the vertical
    // layout.
    separator->setGeometry(0, height - 1, width, 1);
    return band;
}

void InputPanelController::runPanelOnWindow(QWidget *window)
{
    // Q_ASSERT_X checks only in debug builds; without a default action, the default button merely
    // closes the sheet.
    Q_ASSERT_X(defaultButtonAction_, "InputPanelController", "Must have an default button delegate");
    Q_ASSERT_X(!defaultButtonTitle_.isNull(), "InputPanelController", "Must have an default title delegate");
    // A client may run the next sheet from the callback of the last one, inside its button's signal.
    if (window_)
        window_->deleteLater();
    ensureInterfaceObjects();

    QList<int> labelWidths;
    QList<int> rowHeights;
    for (const InputPanelControllerFieldPtr &field : fields_) {
        // Label widths are capped at 400; any label that wide already pushes the section to its
        // 600 maximum.
        labelWidths.append(std::min(field->label()->sizeHint().width(), 400));
        rowHeights.append(rowHeight(*field));
    }
    const int width = fieldSectionWidth(labelWidths);
    const int fieldHeight = fieldSectionHeight(rowHeights);

    window_ = new QDialog(window);
    window_->setWindowModality(Qt::WindowModal);
    window_->setWindowTitle(title_);
    inputView_ = createFieldView(width, fieldHeight);
    scrollView_ = new QScrollArea;
    scrollView_->setWidget(inputView_);
    // The field view keeps its fixed size; taller sections scroll vertically, and there is never a
    // horizontal bar.
    scrollView_->setWidgetResizable(false);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area shows at most 400 of the section's height.
    const int scrollHeight = std::min(fieldHeight, int(maximumScrollHeight));
    scrollView_->setMinimumHeight(scrollHeight);

    // Header labels are made anew on each run; a null title gives none, while an empty but
    // non-null title still gives a label.
    titleField_ = title_.isNull() ? nullptr : new QLabel(title_);
    subtitleField_ = subtitle_.isNull() ? nullptr : new QLabel(subtitle_);
    if (titleField_) {
        titleField_->setFont(titleFont());
        titleField_->setWordWrap(true);
    }
    if (subtitleField_) {
        subtitleField_->setFont(smallFont());
        subtitleField_->setWordWrap(true);
    }
    // Titles wrap at the section width less both 16 margins.
    const int titleHeight = textHeight(titleField_, width - 2 * margin);
    const int subtitleHeight = textHeight(subtitleField_, width - 2 * margin);

    defaultButton_ = new QPushButton(defaultButtonTitle_);
    defaultButton_->setDefault(true);
    defaultButton_->setMinimumWidth(buttonMinimumWidth);
    // Connected with window_ as context, so the connection goes away with the dialog.
    QObject::connect(defaultButton_, &QPushButton::clicked, window_, [this] { endSheet(1); });
    cancelButton_ = new QPushButton(cancelButtonTitle_);
    cancelButton_->setMinimumWidth(buttonMinimumWidth);
    cancelButton_->setVisible(!cancelButtonTitle_.isNull());
    QObject::connect(cancelButton_, &QPushButton::clicked, window_, [this] { endSheet(0); });
    // Escape ends the sheet as the cancel button does, shown or not.
    QObject::connect(window_, &QDialog::rejected, window_, [this] {
        // done(0) emits rejected again after a button ended the sheet; the "ended" mark stops a
        // second endSheet.
        if (window_ && window_->property("ended").isNull())
            endSheet(0);
    });

    const int buttonHeight =
        std::max(defaultButton_->sizeHint().height(), cancelButton_->sizeHint().height());
    const int headerHeight =
        (titleField_ ? titleHeight + rowGap : 0) + (subtitleField_ ? subtitleHeight + rowGap : 0);
    // Example: scroll 268, margins 32, a 20-high title giving 28, buttons 30 and the bottom 16
    // make 374.
    const int height = scrollHeight + 2 * margin + headerHeight + buttonHeight + margin;

    auto *layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Above the fields: the header's texts and 24 more; below them the button row and 24 more.
    if (titleField_ || subtitleField_)
        layout->addWidget(createHeader(width, headerHeight + 3 * rowGap));
    else
        layout->addSpacing(3 * rowGap);
    layout->addWidget(scrollView_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(margin, rowGap, margin, margin);
    buttons->setSpacing(rowGap);
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(defaultButton_);
    layout->addLayout(buttons);

    window_->setMinimumSize(width, height);
    // The window can grow until the whole field section shows without scrolling: the extra height
    // is fieldHeight minus scrollHeight.
    window_->setMaximumSize(std::max(width, int(maximumFieldSectionWidth)),
                            height + fieldHeight - scrollHeight);
    window_->resize(width, height);
    // open() returns at once; the outcome arrives later through endSheet.
    window_->open();
    // Scrolled to the top after opening, so the first fields are in view.
    scrollView_->verticalScrollBar()->setValue(0);
    focusFirstField();
}

// Typing goes into the first field at once, replacing its prefilled value, and Return then ends the
// sheet with what was typed.
void InputPanelController::focusFirstField()
{
    // The search stops at the first field with any control, including a Blob field's button box,
    // which gets focus with no text to select.
    for (const InputPanelControllerFieldPtr &field : fields_) {
        QWidget *input = field->inputField();
        if (!input)
            continue;
        input->setFocus(Qt::TabFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(input))
            line->selectAll();
        return;
    }
}

void InputPanelController::endSheet(int returnCode)
{
    // Later calls do nothing once the sheet has ended, so a second click or an Escape afterwards
    // runs no callback twice.
    if (!window_ || !window_->property("ended").isNull())
        return;
    // Marked before done(), because done() emits signals that come back into endSheet through the
    // rejected handler.
    window_->setProperty("ended", returnCode);
    window_->done(returnCode);
    // Values are copied and the callback runs after the dialog has closed.
    sheetDidEnd(returnCode);
}

void InputPanelController::sheetDidEnd(int returnCode)
{
    // A field nobody typed in keeps its value exactly as given.
    for (const InputPanelControllerFieldPtr &field : fields_) {
        // A ValueTextEdit reports its own change flag; any other control, and a Blob box, changes
        // no value here.
        if (auto *line = qobject_cast<QLineEdit *>(field->inputField());
            line && line->text() != line->property(shownTextProperty).toString())
            field->setValue(line->text());
        else if (auto *text = qobject_cast<ValueTextEdit *>(field->inputField()); text && text->changed())
            field->setValue(text->value());
    }
    // Codes other than 0 and 1 only copy the values and run no callback.
    if (returnCode == 1 && defaultButtonAction_)
        defaultButtonAction_(this);
    else if (returnCode == 0 && cancelButtonAction_)
        cancelButtonAction_(this);
}
