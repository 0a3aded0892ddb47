#include "features/settings/setting_about_panel.h"

#include "app/data_center.h"
#include "app/document_links.h"
#include "common/translation_service.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/app_update_dialog.h"
#include "features/settings/app_version_history_page.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/jump_document.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_card.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

MyListTile *aboutTile(const QString &title, const QString &subtitle, QWidget *trailing, std::function<void()> onTap,
                      const char *name)
{
    MyListTileOptions options;
    options.title = translate(title);
    options.subtitle = subtitle;
    options.trailing = trailing;
    options.showArrow = true;
    options.margin = QMargins();
    options.onTap = std::move(onTap);
    auto *tile = new MyListTile(options);
    tile->setObjectName(QString::fromLatin1(name));
    tile->setAccessibleName(options.title);
    return tile;
}

} // namespace

SettingAboutPanel::SettingAboutPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingAboutPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    policy_ = aboutTile(QStringLiteral("隐私政策"), QString(), nullptr, [this] {
        jumpDocument(this, translate(QStringLiteral("隐私政策")), DataCenter::instance().links().policyDocUrl());
    }, "aboutPolicy");
    const PackageInformation package = DataCenter::instance().getPackageInfo();
    QLabel *badge = nullptr;
    HomeShellController *shell = HomeShellController::find();
    if (shell && shell->showAboutUpdateDot()) {
        badge = new QLabel(translate(QStringLiteral("新版本")));
        badge->setObjectName(QStringLiteral("aboutNewVersion"));
        badge->setStyleSheet(QStringLiteral("color: white; background: #f44336; border-radius: 8px; padding: 1px 6px;"));
    }
    version_ = aboutTile(QStringLiteral("版本号"), package.version, badge, [this] {
        if (HomeShellController *current = HomeShellController::find())
            current->markAboutUpdateDotRead();
        QCoro::Task<> showing = showAppUpdateDialog(this);
        Q_UNUSED(showing);
    }, "aboutVersion");
    history_ = aboutTile(QStringLiteral("版本记录"), QString(), nullptr, [this] {
        QCoro::Task<> showing = showVersionHistory(this);
        Q_UNUSED(showing);
    }, "aboutHistory");
    column->addWidget(SettingSheetRows::card({policy_, version_, history_}));
    column->addStretch(1);
}

QCoro::Task<> SettingAboutPanel::showVersionHistory(QWidget *context)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new AppVersionHistoryPage, options);
}
