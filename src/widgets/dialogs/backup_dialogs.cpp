/*
 * Builds a modal sheet that compares server and local data and resolves to true once the user has
 * copied a given phrase. `show()` puts it over the root window, waits for it to close and reduces
 * the dialog's result to a bool. The constructor lays everything out at once with a local count of
 * zero, and a zero timer then replaces that with the real count. Both the field's submit and the
 * confirm button end in `onConfirm()`, which compares the typed text with the phrase. `input_`
 * ties the controls together: the field edits it, the fill button writes the phrase into it and
 * the confirm button reads it.
 */
#include "widgets/dialogs/backup_dialogs.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/bill_controller.h"
#include "widgets/app_icons.h"
#include "widgets/contact_us_hook.h"
#include "widgets/decorated_box.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_node.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/text_controller.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double kSheetRadius = 16;
// Counted on both sides wherever it is used: the scroll area is at least 400 - 2 × 10 = 380 wide,
// and the dialog is allowed 400 + 2 × 10 = 420.
constexpr int kSheetMargin = 10;

// The label is a fixed square and scales its pixmap to fit, so the pixmap's own pixel size does
// not affect the layout. A fractional `size` is cut to whole pixels for the label.
QLabel *iconLabel(AppIcon icon, const QColor &color, double size)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, 2.0));
    label->setFixedSize(int(size), int(size));
    label->setScaledContents(true);
    return label;
}

// A tinted card: an icon, a bold heading, a trailing value and rows below.
DecoratedBox *dataCard(AppIcon icon, const QString &heading, QLabel *trailing, const QList<QLabel *> &rows,
                       const QColor &tint, const QColor &text)
{
    // `trailing` must not be null, and it and the rows end up as children of `body` through the
    // layouts, so the caller keeps plain pointers to them and does not delete them.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(iconLabel(icon, tint, 20));
    QLabel *title = PageKit::text(heading,
                                  PageKit::TextLook {.size = 15,
                                                     .weight = QFont::DemiBold,
                                                     .color = text,
                                                     .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                     .wrap = true});
    // Keeps the heading on one line, so a long trailing text such as a device name wraps in its
    // own share of the row instead of squeezing the heading into several lines.
    title->setWordWrap(false);
    top->addWidget(title);
    top->addStretch(1);
    trailing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(trailing, 1);
    // Until this call `top` belongs to no widget; adding it to the column is what gives its labels
    // their parent.
    column->addLayout(top);
    for (QLabel *row : rows)
        column->addWidget(row);
    // Opaque: the tint mixed into the card colour at paint time, so the card
    // reads the same over any background and follows the theme.
    return new DecoratedBox(body, [tint](const QWidget *place) {
        // Looked up from the widget being painted, not captured when the card is built; only the
        // tint is captured.
        const QColor card = standardThemeAt(place).card;
        // The tint's weight in the mix, larger in the dark theme. The two weights add up to 1, so
        // each channel stays within the 0 to 1 that `fromRgbF` accepts: with 0.12, a card channel
        // of 1.0 and a tint channel of 0.5 give 0.88 + 0.06 = 0.94.
        const double share = ZyContextExtensions::isAppDark() ? 0.22 : 0.12;
        BoxDecoration decoration;
        decoration.fill = QColor::fromRgbF(float(card.redF() * (1 - share) + tint.redF() * share),
                                           float(card.greenF() * (1 - share) + tint.greenF() * share),
                                           float(card.blueF() * (1 - share) + tint.blueF() * share));
        decoration.radius = 10;
        decoration.shadowColor = QColor(Qt::transparent);
        return decoration;
    });
}

ZyCupertinoButton *sheetFilledButton(const QString &text, const QColor &fill, const QColor &ink, std::function<void()> press)
{
    QLabel *label = PageKit::text(
        text,
        PageKit::TextLook {
            .size = 15, .weight = QFont::Medium, .color = ink, .alignment = Qt::AlignCenter, .wrap = true});
    label->setWordWrap(false);
    ZyCupertinoButton::Options options;
    options.padding = QMargins(8, 10, 8, 10);
    options.color = fill;
    return new ZyCupertinoButton(label, std::move(press), options);
}

} // namespace

// The request is moved into `request_` first, so everything below, including the callbacks that
// run later, reads the member and not the parameter. `input_` is a child of the sheet and lives as
// long as the callbacks that use it.
AutoBackConfirmSheet::AutoBackConfirmSheet(BackupConfirmRequest request, QWidget *parent)
    : QWidget(parent)
    , request_(std::move(request))
    , input_(new TextController(QString(), this))
{
    setObjectName(QStringLiteral("AutoBackConfirmSheet"));
    const QColor text87 = ZyContextExtensions::color87(this);
    const QColor text54 = ZyContextExtensions::color54(this);
    // Blue tints the server's card, green the local one, and red colours the phrase to copy. Each
    // has a lighter shade for the dark theme.
    const bool dark = ZyContextExtensions::isAppDark();
    const QColor blue = dark ? QColor(0x64, 0xB5, 0xF6) : QColor(0x1E, 0x88, 0xE5);
    const QColor green = dark ? QColor(0x81, 0xC7, 0x84) : QColor(0x43, 0xA0, 0x47);
    const QColor red = dark ? QColor(0xEF, 0x73, 0x73) : QColor(0xE5, 0x39, 0x35);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(10);

    auto *bar = new QHBoxLayout;
    // As wide as the round button at the other end of the bar, so the title between them sits in
    // the middle of the sheet.
    bar->addSpacing(36);
    QLabel *title = PageKit::text(
        request_.title,
        PageKit::TextLook {
            .size = 18, .weight = QFont::DemiBold, .color = text87, .alignment = Qt::AlignCenter, .wrap = true});
    title->setObjectName(QStringLiteral("SheetTitle"));
    bar->addWidget(title, 1);
    auto *service = new RoundIconButton(AppIcon::helpOutline, 36, 20, [this] { openContactUsPage(this); });
    service->setObjectName(QStringLiteral("SheetContactUs"));
    service->setToolTip(translate(QStringLiteral("联系我们")));
    bar->addWidget(service);
    column->addLayout(bar);

    QLabel *message = PageKit::text(request_.content,
                                    PageKit::TextLook {.size = 14,
                                                       .weight = QFont::Normal,
                                                       .color = text87,
                                                       .alignment = Qt::AlignLeft | Qt::AlignTop,
                                                       .wrap = true});
    message->setObjectName(QStringLiteral("SheetContent"));
    column->addWidget(message);

    // Device names come from the server: plain text, never markup.
    QLabel *device = PageKit::text(
        request_.serverDevice,
        PageKit::TextLook {
            .size = 13, .weight = QFont::Normal, .color = text54, .alignment = Qt::AlignRight, .wrap = true});
    device->setTextFormat(Qt::PlainText);
    device->setObjectName(QStringLiteral("ServerDevice"));
    QList<QLabel *> serverRows {PageKit::text(
        translate(QStringLiteral("备份时间：")) + request_.serverBackDate,
        PageKit::TextLook {
            .size = 13, .weight = QFont::Normal, .color = text54, .alignment = Qt::AlignLeft, .wrap = true})};
    serverRows.first()->setObjectName(QStringLiteral("ServerTime"));
    // A count of zero or less adds no row at all, so the server card then shows just the device
    // and the backup time.
    if (request_.serverBillCount > 0) {
        serverRows.append(PageKit::text(
            translate(QStringLiteral("账单数量：")) + QString::number(request_.serverBillCount),
            PageKit::TextLook {
                .size = 13, .weight = QFont::Normal, .color = text54, .alignment = Qt::AlignLeft, .wrap = true}));
        serverRows.last()->setObjectName(QStringLiteral("ServerBills"));
    }
    // The backup time is also text from the request, so these rows are held to plain text like the
    // device name.
    for (QLabel *row : serverRows)
        row->setTextFormat(Qt::PlainText);
    serverCard_ = dataCard(AppIcon::cloud, translate(QStringLiteral("服务器数据")), device, serverRows, blue, text87);
    serverCard_->setObjectName(QStringLiteral("ServerCard"));
    column->addWidget(serverCard_);

    // Created empty and filled by `setLocalBillCount()`, which writes to this label and so must
    // not run before this point.
    localLine_ = PageKit::text(
        QString(),
        PageKit::TextLook {
            .size = 13, .weight = QFont::Normal, .color = text54, .alignment = Qt::AlignRight, .wrap = true});
    localLine_->setObjectName(QStringLiteral("LocalBills"));
    DecoratedBox *local = dataCard(AppIcon::home, translate(QStringLiteral("本机数据")), localLine_, {}, green, text87);
    local->setObjectName(QStringLiteral("LocalCard"));
    column->addWidget(local);
    // Gives the card its \"no bills\" text from the start, which also stays there if reading the
    // real count fails later.
    setLocalBillCount(0);

    column->addWidget(PageKit::text(
        translate(QStringLiteral("为保障您的数据安全，请输入以下文字进行确认：")),
        PageKit::TextLook {
            .size = 12, .weight = QFont::Normal, .color = text54, .alignment = Qt::AlignLeft, .wrap = true}));
    QLabel *phrase = PageKit::text(
        request_.confirmText,
        PageKit::TextLook {.size = 15, .weight = QFont::Bold, .color = red, .alignment = Qt::AlignLeft, .wrap = true});
    // Plain text shows the phrase character for character, which matters because `onConfirm()`
    // compares against this same string.
    phrase->setTextFormat(Qt::PlainText);
    phrase->setObjectName(QStringLiteral("ConfirmPhrase"));
    phrase->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(phrase);

    field_ = new ZyTextField(input_);
    field_->setObjectName(QStringLiteral("ConfirmField"));
    field_->setMaxLines(2);
    field_->setMinLines(2);
    field_->setKeyboardType(ZyTextField::KeyboardType::multiline);
    field_->setTextInputAction(ZyTextField::TextInputAction::done);
    // Submitting from the keyboard takes the same check as the confirm button, so it cannot get
    // past a wrong phrase.
    field_->setOnSubmitted([this](const QString &typed) { onConfirm(typed); });
    field_->focusNode()->requestFocusWhenShown(this);
    field_->setBackgroundColor(standardThemeAt(this).pageBackground);
    field_->setBorderRadius(CornerRadii::all(8));
    field_->setContentPadding(QMargins(8, 8, 8, 8));
    // The instruction above is a separate label, so its text is repeated here for screen readers
    // that land on the field.
    field_->setAccessibleName(translate(QStringLiteral("为保障您的数据安全，请输入以下文字进行确认：")));
    column->addWidget(field_);
    QLabel *fillText = PageKit::text(translate(QStringLiteral("一键输入")),
                                     PageKit::TextLook {.size = 13,
                                                        .weight = QFont::Medium,
                                                        .color = ZyContextExtensions::tintColor,
                                                        .alignment = Qt::AlignCenter,
                                                        .wrap = true});
    fillText->setWordWrap(false);
    // Fills the field without confirming: the user still has to submit or press the confirm
    // button, and the comparison then succeeds because both sides are the same string.
    fill_ = new ZyTextButton(fillText, [this] { input_->setText(request_.confirmText); });
    fill_->setObjectName(QStringLiteral("FillButton"));
    auto *fillRow = new QHBoxLayout;
    fillRow->addStretch(1);
    fillRow->addWidget(fill_);
    column->addLayout(fillRow);

    // Closes with an explicit false, which `show()` returns as it does for a dialog that closed
    // without an answer.
    cancel_ = greyCancelButton(translate(QStringLiteral("取 消")), [this] { closeZyDialog(this, false); }, 15);
    cancel_->setObjectName(QStringLiteral("SheetCancel"));
    // The text is read when the button is pressed, so it is whatever was typed or filled in last.
    confirm_ = sheetFilledButton(translate(QStringLiteral("确 认")), ZyContextExtensions::tintColor(this),
                            ZyContextExtensions::blackOrWhiteOnTintColor(this), [this] { onConfirm(input_->text()); });
    confirm_->setObjectName(QStringLiteral("SheetConfirm"));
    auto *buttons = new QWidget;
    buttons->setLayout(buttonRow({cancel_, confirm_}, 12));
    column->addWidget(buttons);
    // Chains the four controls in the order they appear on the sheet. This runs after all of them
    // were placed under `content`, because Qt wants both widgets of a pair in the same window.
    setTabOrder(field_, fill_);
    setTabOrder(fill_, cancel_);
    setTabOrder(cancel_, confirm_);

    // Scrolls when the window is too low for the whole sheet.
    auto *scroll = new FittedScrollArea(content);
    // As wide as the dialog allows rather than as narrow as the texts.
    scroll->setMinimumWidth(kMaxWidth - 2 * kSheetMargin);
    // Names the theme's card colour by member pointer rather than passing a colour value read
    // here.
    DecoratedBox *card = dialogCard(scroll, &StandardThemeData::card, kSheetRadius,
                                    QMargins(kSheetMargin, kSheetMargin, kSheetMargin, kSheetMargin));
    QVBoxLayout *outer = bareColumn(this);
    outer->addWidget(card);

    // The count arrives after the sheet is up; a sheet closed by then takes
    // nothing.
    QTimer::singleShot(0, this, [this] {
        // An exception must not leave a callback run by Qt's event loop, so a failed count is
        // logged and the sheet remains usable with the text it already has.
        try {
            setLocalBillCount(BillController::instance().totalBillCount());
        } catch (const std::exception &error) {
            logError(QStringLiteral("AutoBackConfirmSheet bill count"), error);
        }
    });
}

// Keeps the number and its label in step. Anything below 1 reads as \"no bills\", though the field
// stores the value as given; a count of 12 replaces the `%s` and reads \"账单数量 12\". The
// placeholder is filled after translation, so a translation has to keep it.
void AutoBackConfirmSheet::setLocalBillCount(qint64 count)
{
    localBillCount_ = count;
    localLine_->setText(count < 1 ? translate(QStringLiteral("无账单"))
                                  : translate(QStringLiteral("账单数量 %s")).replace(QStringLiteral("%s"), QString::number(count)));
}

// Spaces and line breaks around either text are ignored, which forgives a stray newline from the
// two-line field; inside the text every character and its case must match. A mismatch leaves the
// sheet open with the typed text untouched.
void AutoBackConfirmSheet::onConfirm(const QString &typed)
{
    if (typed.trimmed() == request_.confirmText.trimmed()) {
        closeZyDialog(this, true);
        return;
    }
    showToast(translate(QStringLiteral("抄写内容有误，可点击一键输入矫正")));
}

// Receives presses on the sheet that no child control took, and uses them to drop the field's
// focus before the normal handling.
void AutoBackConfirmSheet::mousePressEvent(QMouseEvent *event)
{
    field_->focusNode()->unfocus();
    QWidget::mousePressEvent(event);
}

// The request is taken by value, so the coroutine owns its texts until they are moved into the
// sheet.
QCoro::Task<bool> AutoBackConfirmSheet::show(BackupConfirmRequest request)
{
    QWidget *context = zyRootContext();
    // Without a window nobody can be asked, and the answer falls to false, so the caller never
    // takes silence for consent.
    if (!context) {
        logInfo(request.title + QStringLiteral(": no window"), QStringLiteral("AutoBackConfirmSheet"));
        co_return false;
    }
    const double windowHeight = context->window() ? context->window()->height() : context->height();
    ZyDialogOptions options = cardDialogOptions(kMaxWidth + 2 * kSheetMargin);
    // Caps the sheet at 85% of the window's height, 680 in a window 800 high; content beyond that
    // scrolls. `constraints` is dereferenced unchecked and relies on `cardDialogOptions()` having
    // set it.
    options.constraints->maxHeight = windowHeight * 0.85;
    // With outside clicks and Esc both off, a stray click or key press cannot discard the
    // question.
    options.barrierDismissible = false;
    options.dismissWithEsc = false;
    options.barrierColor = ZyContextExtensions::isAppDark() ? ColorExt::withSafeOpacity(Qt::white, 0.24)
                                                           : ColorExt::withSafeOpacity(Qt::black, 0.26);
    // `request` is empty-handed after this move, so its title has to be logged before it.
    auto *sheet = new AutoBackConfirmSheet(std::move(request));
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, sheet, std::move(options));
    const std::optional<QVariant> answer = co_await shown;
    // Three conditions in order: there is an answer, it holds a bool, and that bool is true. The
    // type check keeps another kind of value from being converted to true by `toBool()`.
    co_return answer && answer->typeId() == QMetaType::Bool && answer->toBool();
}
