/*
 * Lists the user's shared themes and starts a new share from two places, the floating button and
 * the callback handed to buildList(). Both run onShareBtn(), which waits for the composing page
 * and, after a successful share, empties the controller's themes and refreshes the list.
 */
#include "features/functions/theme_share/theme_share_my_share_page.h"

#include "app/app_theme.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_list_view.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_parts.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/zy_icon_button.h"

#include <QPointer>

ThemeShareMySharePage::ThemeShareMySharePage(QWidget *parent)
    : ThemeShareListPage(ThemeShareSourceType::myShare, QStringLiteral("我的分享"), parent)
{
    setObjectName(QStringLiteral("themeShareMySharePage"));
    const auto share = [this] {
        // The task starts at once and runs on after this handle is dropped, so a click does not
        // wait for it.
        QCoro::Task<> sharing = onShareBtn();
        Q_UNUSED(sharing);
    };
    buildList(share);
    ZyFloatingActionButtonOptions look;
    look.backgroundColor = AppTheme::googleGreen();
    look.iconColor = QColor(Qt::white);
    auto *button = new ZyFloatingActionButton(AppIcon::share, share, look);
    button->setObjectName(QStringLiteral("themeShareMyShareButton"));
    button->setAccessibleName(translate(QStringLiteral("分享我的主题")));
    shareButton_ = button;
    setFloatingButton(button);
}

QCoro::Task<> ThemeShareMySharePage::show(QWidget *context)
{
    ZyDialogOptions options;
    options.showHeader = false;
    co_await showZyDialog(context, new ThemeShareMySharePage, options);
}

QCoro::Task<> ThemeShareMySharePage::onShareBtn()
{
    const auto &compose = themeSharePages().resourceEdit;
    if (!compose) {
        logInfo(QStringLiteral("no theme composing page"), themeShareTag());
        co_return;
    }
    QPointer<ThemeShareMySharePage> self(this);
    const std::optional<bool> shared = co_await compose(this, true);
    // The page can be closed while composing, so self is tested before any member is used; no
    // answer and false both leave the list as it is.
    if (!self || shared != true)
        co_return;
    controller().themes.set({});
    listView()->refresh();
}
