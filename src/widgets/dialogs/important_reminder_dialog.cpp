/*
 * Guards an irreversible step by making the user reproduce a given sentence. The static entry
 * point builds the widget, shows it through the common dialog call and turns the answer into a
 * bool, while the widget itself holds the text in one controller shared by the field and the
 * fill-in button. Submitting the field and pressing the confirm button both end in the same
 * comparison, which either closes the dialog with true or leaves it open with a toast.
 */
#include "widgets/dialogs/important_reminder_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/text_controller.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// Fixed height of the frame around the field, which is held at exactly two lines, so typing does
// not move the buttons below it.
constexpr int kFieldBoxHeight = 60;

// The material orange the sentence stands out in.
QColor sentenceColor()
{
    return QColor::fromRgba(0xFFFF9800);
}

// Both bottom buttons come from here and differ only in caption, colours and callback.
ZyCupertinoButton *filledButton(const QString &text, const QColor &textColor, const QColor &fill,
                                std::function<void()> onPressed)
{
    QLabel *label = PageKit::text(
        text,
        PageKit::TextLook {
            .size = 14, .weight = QFont::Normal, .color = textColor, .alignment = Qt::AlignCenter, .wrap = true});
    // The text look above asks for wrapping; this turns it off again so that the caption stays on
    // one line.
    label->setWordWrap(false);
    ZyCupertinoButton::Options options;
    options.padding = QMargins(8, 0, 8, 0);
    options.color = fill;
    return new ZyCupertinoButton(label, std::move(onPressed), options);
}

// The body, which takes a click beside the field as leaving it.
class ReminderBody : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Presses that the children leave unhandled, such as those on the plain content text, arrive
    // here. focusWidget() gives the child of this body that last took the focus and is null when
    // none has, hence the check. The event is still passed on to the base class.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (QWidget *focused = focusWidget())
            focused->clearFocus();
        QWidget::mousePressEvent(event);
    }
};

} // namespace

// Puts a scrolling body above a separate button row. The body gets stretch 1 and the buttons none,
// so long content scrolls while cancel and confirm keep their place. The controller is a child of
// the dialog and lives as long as it does.
ImportantReminderDialog::ImportantReminderDialog(const QString &content, const QString &confirmation, QWidget *parent)
    : QWidget(parent)
    , confirmation_(confirmation)
    , controller_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("ImportantReminderDialog"));
    // As wide as the dialog lets it, and as high as its content even with a
    // growing field inside.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    QVBoxLayout *outer = bareColumn(this);

    auto *body = new ReminderBody;
    QVBoxLayout *column = bareColumn(body);
    column->setContentsMargins(12, 0, 12, 0);
    column->addSpacing(4);
    QLabel *contentText = PageKit::text(content,
                                        PageKit::TextLook {.size = 14,
                                                           .weight = QFont::Normal,
                                                           .color = ZyContextExtensions::color87,
                                                           .alignment = Qt::AlignLeft | Qt::AlignTop,
                                                           .wrap = true});
    contentText->setObjectName(QStringLiteral("ReminderContent"));
    column->addWidget(contentText);
    column->addSpacing(12);
    column->addWidget(PageKit::text(translate(QStringLiteral("请输入以下文字进行确认：")),
                                    PageKit::TextLook {.size = 10,
                                                       .weight = QFont::DemiBold,
                                                       .color = ZyContextExtensions::color54,
                                                       .alignment = Qt::AlignLeft,
                                                       .wrap = true}));
    column->addSpacing(8);
    QLabel *sentence = PageKit::text(
        confirmation,
        PageKit::TextLook {
            .size = 12, .weight = QFont::Normal, .color = sentenceColor(), .alignment = Qt::AlignLeft, .wrap = true});
    sentence->setObjectName(QStringLiteral("ReminderSentence"));
    // Lets the user select the sentence with the mouse and copy it instead of typing it.
    sentence->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(sentence);
    column->addSpacing(8);

    field_ = new ZyTextField(controller_);
    field_->setObjectName(QStringLiteral("ReminderField"));
    field_->setKeyboardType(ZyTextField::KeyboardType::multiline);
    field_->setMaxLines(2);
    field_->setMinLines(2);
    field_->setTextInputAction(ZyTextField::TextInputAction::done);
    field_->setShowClear(false);
    field_->setBackgroundColor(QColor(Qt::transparent));
    field_->setContentPadding(QMargins(8, 6, 8, 6));
    // The submitted text goes through the same check as the confirm button, so submitting a wrong
    // sentence cannot close the dialog.
    field_->setOnSubmitted([this](const QString &text) { onConfirm(text); });

    // Only writes the sentence into the controller that the field shows; the user still has to
    // confirm or submit it.
    fillIn_ = new ZyTextButton(new QLabel(translate(QStringLiteral("一键输入"))),
                               [this] { controller_->setText(confirmation_); });
    fillIn_->setObjectName(QStringLiteral("ReminderFillIn"));
    auto *framed = new QWidget;
    auto *frameRow = new QHBoxLayout(framed);
    frameRow->setContentsMargins(0, 0, 0, 0);
    frameRow->setSpacing(0);
    frameRow->addWidget(field_, 1);
    frameRow->addWidget(fillIn_, 0, Qt::AlignBottom);
    // The decoration is a callback that looks the theme up for the place it is handed, rather than
    // colours fixed at construction.
    auto *box = new DecoratedBox(framed, [](const QWidget *place) {
        const StandardThemeData theme = standardThemeAt(place);
        BoxDecoration decoration;
        decoration.fill = theme.card;
        decoration.border = theme.divider;
        decoration.radius = 8;
        decoration.shadowColor = Qt::transparent;
        return decoration;
    });
    box->setFixedHeight(kFieldBoxHeight);
    column->addWidget(box);
    column->addSpacing(20);
    outer->addWidget(new FittedScrollArea(body), 1);

    // Unlike the decoration above, the button colours are read once here and passed on as plain
    // values. Cancel closes with an explicit false.
    cancel_ = filledButton(translate(QStringLiteral("取消")), ZyContextExtensions::color87(this),
                           ZyContextExtensions::buttonBackground(this), [this] { closeZyDialog(this, false); });
    cancel_->setObjectName(QStringLiteral("ReminderCancel"));
    // Reads the controller at the moment of the press, so it sees typed and filled-in text alike.
    confirm_ = filledButton(translate(QStringLiteral("确认")), ZyContextExtensions::blackOrWhiteOnTintColor(this),
                            ZyContextExtensions::tintColor(this), [this] { onConfirm(controller_->text()); });
    confirm_->setObjectName(QStringLiteral("ReminderConfirm"));
    auto *buttons = new QWidget;
    QHBoxLayout *row = buttonRow({cancel_, confirm_}, 8);
    row->setContentsMargins(12, 0, 12, 0);
    buttons->setLayout(row);
    outer->addWidget(buttons);
    outer->addSpacing(8);
}

// Trims both sides before comparing, so " abc " matches "abc", but "a bc" and "ABC" do not: inner
// spaces and letter case count. On a mismatch the typed text is left alone for the user to
// correct.
void ImportantReminderDialog::onConfirm(const QString &text)
{
    if (confirmation_.trimmed() == text.trimmed()) {
        closeZyDialog(this, true);
        return;
    }
    showToast(translate(QStringLiteral("抄写内容有误，可点击一键输入矫正")));
}

// The window is checked before the widget is built, so nothing is created when there is nowhere to
// show it.
QCoro::Task<bool> ImportantReminderDialog::show(QString content, QString confirmation, QString title)
{
    QWidget *context = zyRootContext();
    if (!context)
        co_return false;
    ZyDialogOptions options;
    options.title = title;
    // Opens the contact page without answering the dialog, so the question is still pending
    // afterwards.
    auto *contact = new ZyIconButton(AppIcon::helpOutline, [] { openContactUsPage(); });
    contact->setObjectName(QStringLiteral("ReminderContactUs"));
    options.actions = {contact};
    options.barrierDismissible = false;
    // A request to go back is not an answer: only the buttons close it.
    options.dismissWithEsc = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new ImportantReminderDialog(content, confirmation), std::move(options));
    // No answer and an answer of false both come out as false; a caller can go ahead on true
    // alone.
    const std::optional<QVariant> answer = co_await shown;
    co_return answer && answer->toBool();
}
