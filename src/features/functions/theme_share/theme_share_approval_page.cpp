/*
 * Fixes the shared list page to the approval source and hands the categories to its controller
 * before buildList() runs.
 */
#include "features/functions/theme_share/theme_share_approval_page.h"

#include "features/functions/theme_share/theme_share_controller.h"

ThemeShareApprovalPage::ThemeShareApprovalPage(QList<ThemeShareCategory> categories, QWidget *parent)
    : ThemeShareListPage(ThemeShareSourceType::approval, QStringLiteral("待审核主题"), parent)
{
    setObjectName(QStringLiteral("themeShareApprovalPage"));
    controller().categories = std::move(categories);
    buildList();
}
