#include "widgets/response_layouts/responsive_layout_push.h"

#include "widgets/response_layouts/responsive_dialog_opener.h"

#include <QGuiApplication>
#include <QScreen>

QCoro::Task<std::optional<QVariant>>
ResponsiveLayoutPush::pushOrShowResult(QWidget *context, ResponsivePushPageBuilder builder, bool barrierDismissible,
                                       std::optional<SizeLimits> dialogConstraints, std::optional<QString> dialogTitle)
{
    if (ResponsiveLayoutScopeState *state = ResponsiveNavigator::maybeOf(context)) {
        auto pageBuilder = [builder = std::move(builder)](ResponsiveLayoutScopeState &scope, int level,
                                                          QWidget *place) -> QWidget * {
            const bool isDialog = ResponsiveNavigator::maybeRouteIsDialog(place).value_or(true);
            QPointer<ResponsiveLayoutScopeState> owner(&scope);
            QPointer<QWidget> frame(place);
            auto close = [owner, frame, level] {
                // A page that has left already closes nothing: another page
                // may stand at its level by now.
                if (!owner || owner->indexOfFrame(frame) < 0)
                    return;
                // Whether in a column or at the top of the dialog, the page
                // and every page to its right leave.
                owner->popForNominalLevel(level);
            };
            return builder ? builder(level, isDialog, std::move(close)) : nullptr;
        };
        co_return co_await state->pushPageResult(context, std::move(pageBuilder), barrierDismissible,
                                                 std::move(dialogConstraints));
    }

    const auto shown = std::make_shared<QPointer<QWidget>>();
    auto close = [shown] {
        if (*shown)
            closeResponsiveDialog(*shown);
    };
    QWidget *page = builder ? builder(0, true, std::move(close)) : nullptr;
    if (!page)
        co_return std::nullopt;
    *shown = page;

    std::shared_ptr<ResponsiveFallbackDialogChrome::ToolbarActions> toolbarActions;
    QWidget *content = page;
    if (dialogTitle) {
        toolbarActions = std::make_shared<ResponsiveFallbackDialogChrome::ToolbarActions>();
        content = new ResponsiveFallbackDialogChrome(page, toolbarActions);
    }
    ZyDialogOptions options;
    options.title = dialogTitle.value_or(QString());
    options.toolbarActionsNotifier = toolbarActions.get();
    options.barrierDismissible = barrierDismissible;
    if (dialogConstraints)
        options.constraints = dialogConstraints;
    else if (!dialogTitle)
        options.constraints = fallbackConstraints(context);
    options.showHeader = dialogTitle.has_value();
    // `toolbarActions` stays alive with this call until the dialog is gone.
    co_return co_await openResponsiveDialog(context, content, std::move(options));
}

SizeLimits ResponsiveLayoutPush::fallbackConstraints(const QWidget *context)
{
    double windowHeight = 0;
    if (context && context->window())
        windowHeight = context->window()->height();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        windowHeight = screen->availableGeometry().height();
    SizeLimits limits;
    limits.maxWidth = kFallbackMaxWidth;
    limits.maxHeight = kFallbackHeightShare * windowHeight;
    return limits;
}

void ResponsiveLayoutPush::popReturnAtNominalLevel(QWidget *context, int level, std::optional<QVariant> result)
{
    if (ResponsiveLayoutScopeState *state = ResponsiveNavigator::maybeOf(context))
        state->popUntilDepthWithResult(std::max(level - state->rootCount(), 0), std::move(result));
}

ResponsiveFallbackDialogChrome::ResponsiveFallbackDialogChrome(QWidget *page,
                                                               std::shared_ptr<ToolbarActions> toolbarActions,
                                                               QWidget *parent)
    : PageHolder(parent)
    , toolbarActions_(std::move(toolbarActions))
{
    setPage(page);
}

bool ResponsiveFallbackDialogChrome::usesOuterDialogTitleBar(const QWidget *context)
{
    return nearestOfType<ResponsiveFallbackDialogChrome>(context) != nullptr;
}

ResponsiveFallbackDialogChrome::ToolbarActions *ResponsiveFallbackDialogChrome::toolbarNotifier(const QWidget *context)
{
    const ResponsiveFallbackDialogChrome *chrome = nearestOfType<ResponsiveFallbackDialogChrome>(context);
    return chrome ? chrome->toolbarActions_.get() : nullptr;
}
