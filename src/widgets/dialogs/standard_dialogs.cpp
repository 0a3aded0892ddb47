/*
 * Shows the ready-made dialogs as coroutines: a function builds a view, picks size limits and
 * barrier behaviour, hands both to `showZyDialog`, and suspends until the dialog ends. The
 * optional `QVariant` that comes back is then narrowed to the caller's type, with an empty one
 * meaning that no answer was given. Alerts, tips, tick-box confirmations and the action sheets
 * asked for by core need a root context; without one they write to the log and return at once.
 * `installStandardDialogPresenters` connects the lower layers to these functions, so it has to run
 * before their requests can end up here.
 */
#include "widgets/dialogs/standard_dialogs.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/action_sheet_dialog.h"
#include "common/confirm_dialog.h"
#include "common/file_logger.h"
#include "common/pin_code_prompt.h"
#include "common/tip_dialog.h"
#include "common/translation_service.h"
#include "widgets/contact_us_hook.h"
#include "widgets/dialogs/standard_dialog_views.h"
#include "widgets/pin_code_confirm.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The barrier of the confirmations, a little stronger than the default.
QColor confirmationBarrier()
{
    // The leading byte is the alpha: 0x3D is about 24 % white on dark, 0x42 about 26 % black on
    // light. `fromRgba` is needed because the plain `QColor(QRgb)` constructor ignores alpha and
    // would give an opaque barrier.
    return ZyContextExtensions::isAppDark() ? QColor::fromRgba(0x3DFFFFFF) : QColor::fromRgba(0x42000000);
}

// The root widget's size wins; until there is one, the primary screen's area without task bars and
// docks stands in.
QSize windowSize()
{
    if (QWidget *root = zyRootContext())
        return root->size();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableSize();
    return QSize();
}

// A bare dialog whose view draws its own card.
ZyDialogOptions cardDialog(const SizeLimits &limits)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.backgroundColor = QColor(Qt::transparent);
    options.constraints = limits;
    return options;
}

// Wraps the items in maps so that the sheet answers an item's own `value` and not its position: a
// first item with value 7 yields 7, not 0. The parameters are taken by value because the coroutine
// outlives the call that started it, and references could dangle after the first suspension.
QCoro::Task<std::optional<int>> presentActionSheet(QString title, QList<ActionSheetItem> items)
{
    QVariantList choices;
    for (const ActionSheetItem &item : items) {
        QVariantMap choice {{QStringLiteral("title"), item.text}, {QStringLiteral("value"), item.value}};
        if (item.isDestructive)
            choice.insert(QStringLiteral("color"), AppTheme::googleRed());
        choices.append(choice);
    }
    QWidget *context = zyRootContext();
    if (!context) {
        logInfo(title, QStringLiteral("actionSheet"));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QVariant>> shown = showActionSheetDialog(context, title, choices);
    const std::optional<QVariant> chosen = co_await shown;
    if (!chosen)
        co_return std::nullopt;
    co_return chosen->toInt();
}

} // namespace

void openContactUsPage()
{
    // The notices' service buttons go through the one contact opener.
    openContactUsPage(zyRootContext());
}

// Callers must keep none apart from false: false is a pressed Cancel, while none means nobody
// answered, including the case where there was no window to ask in.
QCoro::Task<std::optional<bool>> showAlertDialog(QString title, QString message, AlertDialogOptions options)
{
    QWidget *context = zyRootContext();
    if (!context) {
        logInfo(title + QStringLiteral(": ") + message, QStringLiteral("alert"));
        co_return std::nullopt;
    }
    // Equal minimum and maximum width fix the card at 400; the height is free to follow the
    // message.
    ZyDialogOptions dialog = cardDialog(SizeLimits {400, 400, 0, kUnbounded});
    dialog.barrierColor = confirmationBarrier();
    dialog.barrierDismissible = false;
    dialog.dismissWithEsc = false;
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new AlertDialogView(title, message, options), std::move(dialog));
    const std::optional<QVariant> answer = co_await shown;
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}

QCoro::Task<> showTipDialog(QString title, QString message, TipDialogOptions options)
{
    QWidget *context = zyRootContext();
    if (!context) {
        // A notice that cannot be shown still reaches the log.
        logInfo(title + QStringLiteral(": ") + message, QStringLiteral("tip"));
        co_return;
    }
    // Only the minimum width of the preset survives; the other three limits are set below.
    SizeLimits limits = DesktopDialogWidget::instance().alertCons();
    limits.minHeight = 0;
    limits.maxHeight = options.maxDialogHeight.value_or(260);
    limits.maxWidth = options.maxDialogWidth.value_or(350);
    // The view draws its own card, inset from the box: a box of the plain
    // background would show as a frame around it.
    auto *view = new TipDialogView(title, message, options);
    if (options.growForText) {
        // Growth only ever raises the limit. In a window 1000 high with the base of 260, a message
        // needing 400 gets 400 and one needing 900 stops at 700. In a window 300 high the cap is
        // 210, so the outer `max` keeps 260. This has to happen before `cardDialog` copies the
        // limits.
        const double needed = view->heightForWidth(int(limits.maxWidth));
        limits.maxHeight = std::max(limits.maxHeight, std::min(needed, 0.7 * context->height()));
    }
    ZyDialogOptions dialog = cardDialog(limits);
    dialog.barrierDismissible = false;
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, view, std::move(dialog));
    co_await shown;
}

QCoro::Task<QList<bool>> showAlertCheckDialog(QString title, QString message, QString checkText,
                                              std::optional<QString> okText)
{
    QWidget *context = zyRootContext();
    if (!context) {
        logInfo(title + QStringLiteral(": ") + message, QStringLiteral("alertCheck"));
        co_return QList<bool> {false, false};
    }
    auto *view = new AlertCheckView(title, message, checkText, okText.value_or(translate(QStringLiteral("确定"))));
    // Taken before the dialog is shown, since the view may be gone when the coroutine resumes. The
    // shared pointer keeps the flag alive, so reading it at the end doesn't touch `view`.
    const std::shared_ptr<const bool> ticked = view->tickState();
    ZyDialogOptions dialog = cardDialog(SizeLimits {0, 368, 0, 756});
    dialog.barrierDismissible = false;
    dialog.dismissWithEsc = false;
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, view, std::move(dialog));
    const std::optional<QVariant> answer = co_await shown;
    // A missing answer counts as not confirmed. The tick is reported regardless, so a ticked box
    // followed by Cancel gives {false, true}.
    const bool confirmed = answer && answer->toBool();
    co_return QList<bool> {confirmed, *ticked};
}

QCoro::Task<std::optional<QVariant>> showActionSheetDialog(QWidget *context, QVariant title, QVariantList items,
                                                           ActionSheetDialogOptions options)
{
    ZyDialogOptions dialog;
    dialog.showHeader = false;
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new ActionSheetView(title, items, options), std::move(dialog));
    co_return co_await shown;
}

QCoro::Task<std::optional<QVariant>> showCommonDialog(QWidget *view, QWidget *context)
{
    // Measured on the top-level window, not on `context` itself, which may be a small child: a
    // window 1000 high gives 600.
    const double viewHeight = context ? 0.6 * context->window()->height() : 0;
    ZyDialogOptions dialog;
    dialog.showHeader = false;
    // The panel handles the clicks beside the view and closes the dialog itself, so the barrier
    // stays both inert and invisible.
    dialog.barrierDismissible = false;
    dialog.barrierColor = QColor(Qt::transparent);
    dialog.backgroundColor = QColor(Qt::transparent);
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new CommonDialogPanel(view, viewHeight), std::move(dialog));
    co_return co_await shown;
}

// An unset `initial` starts the switch at off, so the caller can't tell from an answer of false
// whether a value was set before.
QCoro::Task<std::optional<bool>> showBoolDialog(QString title, std::optional<bool> initial)
{
    QWidget *context = zyRootContext();
    const double windowHeight = context ? context->height() : 0;
    ZyDialogOptions dialog = cardDialog(SizeLimits {0, 400, 0, 0.85 * windowHeight});
    dialog.barrierColor = confirmationBarrier();
    QCoro::Task<std::optional<QVariant>> shown
        = showZyDialog(context, new BoolDialogView(title, initial.value_or(false)), std::move(dialog));
    const std::optional<QVariant> answer = co_await shown;
    if (!answer)
        co_return std::nullopt;
    co_return answer->toBool();
}

DesktopDialogWidget &DesktopDialogWidget::instance()
{
    static DesktopDialogWidget holder;
    return holder;
}

SizeLimits DesktopDialogWidget::alertCons() const
{
    return SizeLimits {0, 350, 0, kUnbounded};
}

SizeLimits DesktopDialogWidget::desktop() const
{
    const QSize size = windowSize();
    // Minimum and maximum height are the same, which fixes the height, while the width is only
    // capped: a window of 1000 by 800 gives a width up to 618 and a height of 494.4.
    return SizeLimits {0, 0.618 * size.width(), 0.618 * size.height(), 0.618 * size.height()};
}

void installStandardDialogPresenters()
{
    setTipDialogPresenter([](const QString &title, const QString &message) {
        // The explicit options select the three-argument overload. With two arguments the call
        // would go to the form in common/tip_dialog.h, which leads back to this presenter.
        return showTipDialog(title, message, TipDialogOptions {});
    });
    setSizedTipDialogPresenter([](const QString &title, const QString &message, TipDialogSize maxSize) {
        TipDialogOptions options;
        options.maxDialogWidth = maxSize.maxWidth;
        options.maxDialogHeight = maxSize.maxHeight;
        // Makes the passed height a starting limit and not a hard one: longer text may exceed it,
        // up to 70 % of the window.
        options.growForText = true;
        return showTipDialog(title, message, options);
    });
    setConfirmDialogPresenter(
        [](const QString &title, const QString &message, const QString &okText, const QString &cancelText) {
            AlertDialogOptions options;
            // An empty OK text leaves the option unset, so the default label applies. The cancel
            // text is passed on even when empty, because there an empty string means no cancel
            // button.
            if (!okText.isEmpty())
                options.okText = okText;
            options.cancelText = cancelText;
            return showAlertDialog(title, message, options);
        });
    setActionSheetPresenter(
        [](const QString &title, const QList<ActionSheetItem> &items) { return presentActionSheet(title, items); });
    setPinCodeConfirmPresenter([](const QString &title, const QString &content, const std::optional<QString> &tip) {
        return PinCodeConfirmDialog::show(title, content, tip);
    });
}
