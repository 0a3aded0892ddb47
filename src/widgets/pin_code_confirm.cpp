/*
 * Builds the confirmation card and decides its answer. The constructor draws the code once, keeps
 * it as text and lays out title, message, optional tip, code line, digit field and cancel button.
 * From then on the field drives the dialog: its textChanged runs `check`, which clears the error,
 * sets it, or closes the dialog with true. `show` wraps this in a coroutine that waits for the
 * dialog and turns its answer into an optional bool. The replaceable code source is shared by all
 * dialogs of the process.
 */
#include "widgets/pin_code_confirm.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "platform/haptics.h"
#include "widgets/decorated_box.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_field.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/zy_cupertino_button.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The large and the medium title styles of the dialogs' texts.
constexpr int kPinTitleSize = 20;
constexpr int kContentSize = 16;
constexpr int kTitleBarHeight = 56;

// One source for the whole process, created at first use; empty means the random draw.
std::function<int()> &codeSource()
{
    static std::function<int()> source;
    return source;
}

int drawCode()
{
    // A copy is called, so a source that replaces itself through `setCodeSource` while running
    // stays alive until it returns.
    if (const std::function<int()> source = codeSource())
        return source();
    // The upper bound is exclusive, so the draw gives 0 to 9999.
    return int(QRandomGenerator::global()->bounded(10000));
}

// The desktop settings' text scale; 1 without desktop settings.
double fontScale()
{
    const auto &desktop = DataCenter::instance().profile().get().ext_setting.pcSetting;
    const double scale = desktop ? desktop->fontScale : 1.0;
    // A stored scale of zero, below zero or not finite would make the code line's font sizes
    // useless, so 1 stands in.
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

} // namespace

// Counts for dialogs built afterwards; an open one keeps the code it drew in its constructor.
void PinCodeConfirmDialog::setCodeSource(std::function<int()> source)
{
    codeSource() = std::move(source);
}

QString PinCodeConfirmDialog::formatCode(int code)
{
    // 42 becomes "0042". A value out of range from a replaced source is clamped, 12345 to "9999",
    // so the code always has as many digits as the field has cells.
    return QStringLiteral("%1").arg(std::clamp(code, 0, 9999), kDigits, 10, QLatin1Char('0'));
}

QString PinCodeConfirmDialog::breakAnywhere(const QString &text)
{
    QString broken;
    // Boundaries are taken between graphemes, not QChars, so a surrogate pair or a letter with its
    // combining marks is never split.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // "abc" gives the ends 1, 2 and 3, then -1, which stops the loop; an empty text gives -1 at
    // once and stays empty. The separator goes before each piece but the first, so none leads or
    // trails.
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        if (start > 0)
            broken.append(QChar(0x200B));
        broken.append(text.mid(start, end - start));
        start = end;
    }
    return broken;
}

PinCodeConfirmDialog::PinCodeConfirmDialog(const QString &title, const QString &content,
                                           const std::optional<QString> &tip, const std::optional<QString> &cancelText,
                                           QWidget *parent)
    : QWidget(parent)
    , code_(formatCode(drawCode()))
{
    setObjectName(QStringLiteral("PinCodeConfirmDialog"));
    const QColor text87 = ZyContextExtensions::color87(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QLabel *heading = PageKit::text(title,
                                    PageKit::TextLook {.size = double(kPinTitleSize),
                                                       .weight = QFont::Medium,
                                                       .color = text87,
                                                       .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                       .wrap = true});
    heading->setObjectName(QStringLiteral("DialogTitle"));
    // The title keeps to one line whatever the look above asks for.
    heading->setWordWrap(false);
    heading->setMinimumHeight(kTitleBarHeight);
    heading->setContentsMargins(16, 0, 16, 0);
    column->addWidget(heading);

    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(8, 0, 8, 0);
    inner->setSpacing(0);
    QLabel *message = PageKit::text(breakAnywhere(content),
                                    PageKit::TextLook {.size = double(kContentSize),
                                                       .weight = QFont::Normal,
                                                       .color = text87,
                                                       .alignment = Qt::AlignLeft | Qt::AlignTop,
                                                       .wrap = true});
    message->setObjectName(QStringLiteral("DialogMessage"));
    inner->addWidget(message);
    // A tip that is given but empty is treated like none, so no blank line appears.
    if (tip && !tip->isEmpty()) {
        const QColor warning
            = ZyContextExtensions::isAppDark() ? ColorExt::withSafeOpacity(Qt::white, 0.7) : AppTheme::googleRed();
        QLabel *tipLine = PageKit::text(
            *tip,
            PageKit::TextLook {
                .size = 12, .weight = QFont::Normal, .color = warning, .alignment = Qt::AlignCenter, .wrap = true});
        tipLine->setObjectName(QStringLiteral("DialogTip"));
        inner->addWidget(tipLine);
    }
    inner->addSpacing(8);

    const double scale = fontScale();
    codeLine_ = new QLabel;
    codeLine_->setObjectName(QStringLiteral("CodeLine"));
    codeLine_->setTextFormat(Qt::RichText);
    codeLine_->setAlignment(Qt::AlignCenter);
    // Rich text lets label and code differ in size and weight within one label. The sizes are
    // fixed pixels, so the user's text scale is multiplied in here: at 1.25 the label gets 18 px
    // (17.5 rounded) and the code 20 px. The translated label is escaped, or a "<" in it would be
    // read as markup.
    codeLine_->setText(QStringLiteral("<span style=\"font-size:%1px; color:%2\">%3</span>"
                                      "<span style=\"font-size:%4px; font-weight:700; color:%2\">%5</span>")
                           .arg(qRound(14 * scale))
                           .arg(text87.name(QColor::HexArgb))
                           .arg(translate(QStringLiteral("输入确认码：")).toHtmlEscaped())
                           .arg(qRound(16 * scale))
                           .arg(code_));
    inner->addWidget(codeLine_);
    inner->addSpacing(8);
    field_ = new PinCodeField(kDigits);
    inner->addWidget(field_);
    connect(field_, &PinCodeField::textChanged, this, &PinCodeConfirmDialog::check);

    // Closes with false, which `show` keeps apart from a dismissal without an answer. The default
    // label replaces only an absent text, not an empty one.
    cancel_ = greyCancelButton(
        cancelText.value_or(translate(QStringLiteral("取消"))), [this] { closeZyDialog(this, false); }, 16);
    cancel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    inner->addSpacing(20);
    inner->addWidget(cancel_);
    inner->addSpacing(8);
    column->addLayout(inner);

    DecoratedBox *card = dialogCard(body, &StandardThemeData::card, kRadius, QMargins(kSideMargin, 0, kSideMargin, 0));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

QString PinCodeConfirmDialog::errorText() const
{
    return field_->errorText();
}

void PinCodeConfirmDialog::showEvent(QShowEvent *event)
{
    // The focus is set from the event loop, once this show event is through. The field is the
    // timer's context object, so the call is dropped if the field is gone by then.
    QWidget::showEvent(event);
    // The code can be typed at once.
    QTimer::singleShot(0, field_, [field = field_] { field->setFocus(Qt::OtherFocusReason); });
}

// Runs at every change of the entry. With the code "0042", typing "0043" sets the error, Backspace
// leaves "004" and clears it, and "2" then closes with true. Texts are compared, not numbers, so
// leading zeros count.
void PinCodeConfirmDialog::check(const QString &entered)
{
    if (entered.size() != kDigits) {
        field_->setErrorText(QString());
        return;
    }
    Haptics::current().mediumImpact();
    if (entered == code_) {
        closeZyDialog(this, true);
        return;
    }
    // The entry stays: the user deletes digits to try again.
    field_->setErrorText(translate(QStringLiteral("验证错误")));
}

// The parameters are taken by value because the coroutine may outlive the caller's strings while
// it waits.
QCoro::Task<std::optional<bool>> PinCodeConfirmDialog::show(QString title, QString content, std::optional<QString> tip,
                                                            std::optional<QString> cancelText)
{
    // Without a root widget there is nowhere to show the question; it is logged and answered with
    // none, so a caller that goes ahead only on true does nothing.
    QWidget *context = zyRootContext();
    if (!context) {
        logInfo(title + QStringLiteral(": ") + content, QStringLiteral("pinCodeConfirm"));
        co_return std::nullopt;
    }
    // The card's side margins lie inside the dialog, so they are added to its width: 400 + 2 × 25
    // = 450.
    ZyDialogOptions options = cardDialogOptions(kMaxWidth + 2 * kSideMargin);
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new PinCodeConfirmDialog(title, content, tip, cancelText), std::move(options));
    const std::optional<QVariant> answer = co_await shown;
    // None must not turn into false here: false stands for the cancel button alone.
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}
