/*
 * Offers the free functions through which the rest of the program opens, closes and tunes dialogs,
 * along with the layering of their styles. showZyDialog creates a route for the content and
 * suspends until the route delivers a result; most other functions find that route again from a
 * widget inside the dialog. Guards, edit checks and listener scopes are instead stored as direct
 * child objects of the widget they are set on, so they can be set before the dialog is shown.
 */
#include "widgets/dialogs/zy_dialog.h"

#include "app/app_navigator.h"
#include "app/toast_overlay.h"
#include "common/file_logger.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <QApplication>

#include <QCoro/QCoroSignal>

namespace {

// What counts is whether a value is present, not what it is: a size of 0 above still beats 16
// below.
template<class T> std::optional<T> either(const std::optional<T> &above, const std::optional<T> &below)
{
    return above ? above : below;
}

// The views a dialog takes go with it, also when it cannot be shown.
void discard(QWidget *content, const ZyDialogOptions &options)
{
    // Unset views are null and are skipped. Deletion is deferred to the event loop, so an event
    // handler of one of these views may still be running.
    for (QWidget *view : QList<QWidget *> {content, options.leading, options.titleWidget} + options.actions) {
        if (view)
            view->deleteLater();
    }
}

} // namespace

DialogTextStyle DialogTextStyle::over(const DialogTextStyle &below) const
{
    return DialogTextStyle {either(size, below.size), either(weight, below.weight), either(color, below.color)};
}

QFont DialogTextStyle::applied(QFont font) const
{
    // Only size and weight can go into a font; the colour has to be applied elsewhere. The size is
    // rounded to whole pixels, so 14.5 becomes 15.
    if (size)
        font.setPixelSize(int(std::round(*size)));
    if (weight)
        font.setWeight(QFont::Weight(*weight));
    return font;
}

ZyDialogStyle ZyDialogStyle::over(const ZyDialogStyle &below) const
{
    ZyDialogStyle merged;
    merged.padding = either(padding, below.padding);
    merged.titlePadding = either(titlePadding, below.titlePadding);
    merged.bodyPadding = either(bodyPadding, below.bodyPadding);
    merged.decoration = either(decoration, below.decoration);
    // Two set text styles are merged field by field: a weight above and a size below both survive.
    // Using either() alone would drop the lower size.
    merged.titleStyle
        = titleStyle && below.titleStyle ? titleStyle->over(*below.titleStyle) : either(titleStyle, below.titleStyle);
    merged.bodyStyle
        = bodyStyle && below.bodyStyle ? bodyStyle->over(*below.bodyStyle) : either(bodyStyle, below.bodyStyle);
    return merged;
}

QCoro::Task<std::optional<QVariant>> showZyDialog(QWidget *context, QWidget *content, ZyDialogOptions options)
{
    ZyDialogHost *host = ZyDialogHost::of(context, true);
    if (!host || !content) {
        logInfo(QStringLiteral("no window to show a dialog in"), QStringLiteral("showZyDialog"));
        // The caller has handed these views over, so they are released here as well. The result is
        // the same none as for a dismissed dialog.
        discard(content, options);
        co_return std::nullopt;
    }
    // The completion lives in the coroutine's frame and the route gets its address, so the frame
    // has to last until the result is delivered.
    ZyDialogCompletion completion;
    new ZyDialogRoute(host, context, content, std::move(options), &completion);
    // A result may already be there once the route is constructed. Its signal would then have
    // passed, and waiting for it would never end.
    if (!completion.isDelivered())
        co_await qCoro(&completion, &ZyDialogCompletion::finished);
    co_return completion.result();
}

bool closeZyDialog(QWidget *inside, std::optional<QVariant> result)
{
    ZyDialogRoute *route = ZyDialogRoute::containing(inside);
    if (!route)
        return false;
    route->close(std::move(result));
    return true;
}

void setZyDialogDismissGuard(QWidget *inside, std::function<QCoro::Task<bool>()> allowsDismiss)
{
    if (!inside)
        return;
    // Searching direct children only keeps a holder that belongs to a nested view from being
    // overwritten. A second call on the same view replaces its guard instead of adding another.
    auto *holder = inside->findChild<ZyDialogDismissGuardHolder *>(QString(), Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new ZyDialogDismissGuardHolder(inside);
    holder->allowsDismiss = std::move(allowsDismiss);
}

QObject *zyDialogListenerScope(QWidget *content)
{
    if (!content)
        return nullptr;
    // The scope is looked up before one is made, so repeated calls share it while it exists.
    auto *scope = content->findChild<ZyDialogListenerScope *>(QString(), Qt::FindDirectChildrenOnly);
    return scope ? scope : new ZyDialogListenerScope(content);
}

void setZyDialogEditedContent(QWidget *inside, std::function<bool()> hasEdits)
{
    if (!inside)
        return;
    auto *holder = inside->findChild<ZyDialogEditedContentHolder *>(QString(), Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new ZyDialogEditedContentHolder(inside);
    holder->hasEdits = std::move(hasEdits);
}

bool requestZyDialogDismiss(QWidget *inside)
{
    ZyDialogRoute *route = ZyDialogRoute::containing(inside);
    if (!route)
        return false;
    route->requestDismiss();
    return true;
}

void setZyDialogDefaultButton(QWidget *button)
{
    if (button)
        button->setProperty(zyDialogDefaultButtonProperty(), true);
}

bool isInZyDialog(const QWidget *inside)
{
    return ZyDialogRoute::containing(inside) != nullptr;
}

std::optional<SizeLimits> zyDialogLimits(const QWidget *inside)
{
    const ZyDialogRoute *route = ZyDialogRoute::containing(inside);
    if (!route || route->form() == ZyDialogRoute::Form::fullscreen)
        return std::nullopt;
    return route->limits();
}

QWidget *zyRootContext()
{
    if (AppNavigator *navigator = AppNavigator::global())
        return navigator->window();
    if (QWidget *root = overlayHost())
        return root;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // A window that is shown but not in front still takes the dialog.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // The type must be exactly Qt::Window, which leaves out dialogs, popups and tooltips;
        // these are top-level widgets too, but may vanish under a dialog opened over them.
        if (window->isVisible() && window->windowType() == Qt::Window)
            return window;
    }
    return nullptr;
}
