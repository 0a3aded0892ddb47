/*
 * Builds the liked list for one mode and narrows the dialog's result to an optional picked
 * address.
 */
#include "features/functions/theme_share/theme_share_my_like_page.h"

#include "features/functions/theme_share/theme_share_controller.h"
#include "widgets/dialogs/zy_dialog.h"

ThemeShareMyLikePage::ThemeShareMyLikePage(int mode, QWidget *parent)
    : ThemeShareListPage(ThemeShareSourceType::myLike, QStringLiteral("我的收藏"), parent)
    , mode_(mode)
{
    setObjectName(QStringLiteral("themeShareMyLikePage"));
    // Set before buildList(), so the list is built with the mode already in place.
    controller().likedPageMode = mode;
    buildList();
}

QCoro::Task<std::optional<QString>> ThemeShareMyLikePage::show(QWidget *context, int mode)
{
    ZyDialogOptions options;
    options.showHeader = false;
    const std::optional<QVariant> result = co_await showZyDialog(context, new ThemeShareMyLikePage(mode), options);
    // Closing without a result and closing with a non-string value both count as no pick.
    if (!result || result->typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result->toString();
}
