/*
 * Asks the user for a text in a bare box and hands it back as the result of a coroutine.
 * showTextFieldDialog builds the content, shows it over the root window and awaits the dialog; the
 * content ends that wait itself through closeZyDialog, with a string from OK or Enter and with no
 * value from Cancel. One text controller holds the typed text: the field edits it, OK and the
 * edited-content check read it, and the large editor's answer is written back into it.
 */
#include "widgets/dialogs/text_field_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/focus_node.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/place_theme.h"
#include "widgets/text_controller.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double kCornerRadius = 20;
constexpr int kFieldMinHeight = 50;

} // namespace

TextFieldDialogContent::TextFieldDialogContent(std::optional<QString> title, const QString &placeholder,
                                               const TextFieldDialogOptions &options, QWidget *parent)
    : QWidget(parent)
    , placeholder_(placeholder)
    , controller_(new TextController(options.defaultText, this))
    , focusNode_(new FocusNode(this))
{
    setObjectName(QStringLiteral("TextFieldDialogContent"));
    // As wide as the dialog lets it, and as high as its content even with a
    // growing field inside.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    QVBoxLayout *outer = bareColumn(this);
    outer->setContentsMargins(10, 10, 10, 10);
    // The surface of the box with its round corners; the title bar and the body
    // are drawn on it and leave its corners free, so they read as one card.
    auto *surface = new PageKit::PaintedPane([](QPainter &painter, const QWidget *pane) {
        painter.setPen(Qt::NoPen);
        // The theme is looked up inside the paint function, so each repaint takes the surface
        // colour in force at that moment.
        painter.setBrush(standardThemeAt(pane).schemeSurface);
        painter.drawRoundedRect(QRectF(pane->rect()), kCornerRadius, kCornerRadius);
    });
    outer->addWidget(surface);
    QVBoxLayout *column = bareColumn(surface);

    CustomCupertinoPageBar::Options bar;
    bar.title = title.value_or(QString());
    bar.backgroundColor = QColor(Qt::transparent);
    if (options.showExpandButton) {
        expand_ = new RoundIconButton(AppIcon::keyboardArrowUp, 30, 18, [this] { expand(); });
        expand_->setObjectName(QStringLiteral("TextFieldDialogExpand"));
        auto *trailing = new QWidget;
        auto *line = new QHBoxLayout(trailing);
        line->setContentsMargins(4, 0, 8, 0);
        line->addWidget(expand_);
        bar.trailing = trailing;
    }
    titleBar_ = new CustomCupertinoPageBar(bar);
    column->addWidget(titleBar_);

    field_ = new ZyTextField(controller_);
    field_->setObjectName(QStringLiteral("TextFieldDialogField"));
    field_->setFocusNode(focusNode_);
    focusNode_->requestFocusWhenShown(this);
    field_->setHint(placeholder);
    // Minimum and maximum get the same number, which keeps the field's line count steady while
    // text is typed: 3 gives three lines from the start, and 0 or less counts as 1.
    field_->setMaxLines(std::max(1, options.maxLines));
    field_->setMinLines(std::max(1, options.maxLines));
    field_->setBackgroundColor(standardThemeAt(this).pageBackground);
    field_->setBorderRadius(CornerRadii::all(10));
    field_->setContentPadding(QMargins(8, 8, 8, 8));
    field_->setMargin(QMargins(20, 8, 20, 8));
    field_->setMinimumHeight(kFieldMinHeight + 16);
    column->addWidget(field_);

    // Cancel closes without a value while OK passes a string even when the field is empty, so an
    // empty answer stays distinct from no answer.
    cancel_ = greyCancelButton(
        translate(QStringLiteral("取消")), [this] { closeZyDialog(this); }, 14);
    ok_ = tintConfirmButton(
        translate(QStringLiteral("确定")), [this] { closeZyDialog(this, text()); }, this);
    ok_->setObjectName(QStringLiteral("TextFieldDialogOk"));
    // Enter in a one-line field confirms, as OK does (a field of several
    // lines takes Enter for a new line; the dialog's Enter presses OK once
    // the focus is elsewhere).
    setZyDialogDefaultButton(ok_);
    if (options.maxLines <= 1)
        field_->setOnSubmitted([this](const QString &typed) { closeZyDialog(this, typed); });
    // What was typed survives a stray click beside the box.
    setZyDialogEditedContent(this, [this, start = options.defaultText] { return text() != start; });
    auto *buttons = new QWidget;
    QHBoxLayout *row = buttonRow({cancel_, ok_}, 8);
    row->setContentsMargins(20, 20, 20, 20);
    buttons->setLayout(row);
    column->addWidget(buttons);
}

QString TextFieldDialogContent::text() const
{
    return controller_->text();
}

void TextFieldDialogContent::mousePressEvent(QMouseEvent *event)
{
    // The field lets go of the focus first, then the route takes it; in the other order the
    // unfocus would come after the route has claimed the keyboard.
    focusNode_->unfocus();
    // The dialog keeps the keyboard, so that Enter and Escape still work.
    if (ZyDialogRoute *route = ZyDialogRoute::containing(this))
        route->takeFocus();
    QWidget::mousePressEvent(event);
}

void TextFieldDialogContent::expand()
{
    focusNode_->unfocus();
    // The timer has this widget as its context, so the call is dropped if the box is destroyed
    // during the wait.
    QTimer::singleShot(kExpandDelayMs, this, [this] { openLargeEditor(); });
}

QCoro::Task<> TextFieldDialogContent::openLargeEditor()
{
    QPointer<TextFieldDialogContent> self(this);
    // The box may have been closed during the delay; no editor opens then.
    if (!isInZyDialog(this))
        co_return;
    QCoro::Task<std::optional<QString>> editing = FullscreenInputDialog::show(this, text(), placeholder_);
    const std::optional<QString> edited = co_await editing;
    // The box can be destroyed while the editor is open, so the guard is tested before any member
    // is touched. No answer leaves the small field as it was, whereas an empty string does replace
    // its text.
    if (self && edited)
        controller_->setText(*edited);
}

QCoro::Task<std::optional<QString>> showTextFieldDialog(std::optional<QString> title, QString placeholder,
                                                        TextFieldDialogOptions options)
{
    ZyDialogOptions dialog;
    // The content brings its own title bar and rounded surface. A second header would double the
    // title, and an opaque background would show behind the round corners.
    dialog.showHeader = false;
    dialog.backgroundColor = QColor(Qt::transparent);
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(zyRootContext(), new TextFieldDialogContent(title, placeholder, options), std::move(dialog));
    const std::optional<QVariant> answer = co_await shown;
    if (!answer)
        co_return std::nullopt;
    co_return answer->toString();
}
