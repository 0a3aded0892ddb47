/*
 * Builds a card of rows whose values live outside the widget: the upload choice in the key-value
 * store and the size of the temporary folder on disk. Choosing a line or clearing the cache
 * changes that outside state and then calls refresh(), which reads it again, so the labels are
 * never a second copy to keep in step. Nothing here listens to the store or the folder, so a
 * change made elsewhere shows only at the next refresh().
 */
#include "features/settings/setting_other_panel.h"

#include "app/data_center.h"
#include "common/app_folders.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "features/home/home_shell_controller.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_card.h"

#include <QLabel>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace {

MyListTile *otherPanelRow(const QString &title, const QString &subtitle, QWidget *trailing, std::function<void()> onTap,
                          const char *name)
{
    return SettingSheetRows::valueRow(translate(title), subtitle.isEmpty() ? QString() : translate(subtitle), trailing,
                                      std::move(onTap), QString::fromLatin1(name));
}

} // namespace

SettingOtherPanel::SettingOtherPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingOtherPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->addWidget(SettingSheetRows::sectionTitle(translate(QStringLiteral("其他"))));

    serverLineValue_ = SettingSheetRows::trailingText(QString());
    serverLine_ = otherPanelRow(QStringLiteral("服务器线路"), QStringLiteral("手动设置后优先使用用户选择，未设置时自动判断"),
                                serverLineValue_, [this] {
                                    // A QCoro task starts at once and runs on after its handle is
                                    // dropped, so the tap handler does not wait for the sheet to
                                    // close.
                                    QCoro::Task<> choosing = chooseServerLine();
                                    Q_UNUSED(choosing);
                                }, "otherServerLine");
    cacheValue_ = SettingSheetRows::trailingText(QString());
    cache_ = otherPanelRow(QStringLiteral("清理缓存"), QString(), cacheValue_, [this] { clearCache(); }, "otherCache");
    language_ = otherPanelRow(QStringLiteral("语言"), QString(), nullptr, [this] { openLanguage(); }, "otherLanguage");
    column->addWidget(SettingSheetRows::card({serverLine_, cache_, language_}));
    column->addStretch(1);
    // Both value labels start empty and must exist by now, since refresh() writes to them without
    // a null check.
    refresh();
}

std::optional<bool> SettingOtherPanel::storedUploadOverseas()
{
    const KeyValueStore &store = KeyValueStore::instance();
    const QString key = QString::fromLatin1(kUploadOverseasKey);
    if (!store.hasData(key))
        return std::nullopt;
    const auto value = store.read(key);
    // A value of another type counts as no choice: a stored string "true" gives nullopt, and the
    // row reads "自动".
    if (!value.is_boolean())
        return std::nullopt;
    return value.get<bool>();
}

QString SettingOtherPanel::cacheSizeText()
{
    const double size = FileUtil::getTotalSizeOfFilesInDir(appTemporaryPath());
    return size > 0 ? FileUtil::renderSize(size) : translate(QStringLiteral("一尘不染"));
}

QString SettingOtherPanel::serverLineText() const
{
    return serverLineValue_->text();
}

QString SettingOtherPanel::cacheText() const
{
    return cacheValue_->text();
}

void SettingOtherPanel::refresh()
{
    const std::optional<bool> overseas = storedUploadOverseas();
    // `!overseas` asks whether a choice exists, not whether it is false, and has to come before
    // the dereference: nullopt gives "自动", true "海外", false "国内".
    serverLineValue_->setText(translate(!overseas ? QStringLiteral("自动")
                                        : *overseas ? QStringLiteral("海外")
                                                    : QStringLiteral("国内")));
    cacheValue_->setText(cacheSizeText());
}

QCoro::Task<> SettingOtherPanel::chooseServerLine()
{
    // The panel can be destroyed while the sheet is open; the guarded pointer tells the coroutine
    // whether its labels still exist.
    QPointer<SettingOtherPanel> self(this);
    const auto choice = [](const char *title, const char *value) {
        return QVariantMap {{QStringLiteral("title"), translate(QString::fromUtf8(title))},
                            {QStringLiteral("value"), QString::fromLatin1(value)}};
    };
    QCoro::Task<std::optional<QVariant>> asking = showActionSheetDialog(
        this, translate(QStringLiteral("服务器线路")),
        QVariantList {choice("自动", "auto"), choice("海外线路", "overseas"), choice("国内线路", "domestic")});
    const std::optional<QVariant> chosen = co_await asking;
    // Closing the sheet gives nullopt and leaves the stored line alone, whereas "auto" is a real
    // choice that passes nullopt on to DataCenter.
    if (!chosen)
        co_return;
    const QString value = chosen->toString();
    if (value == QLatin1String("overseas"))
        DataCenter::instance().setUploadOverseas(true);
    else if (value == QLatin1String("domestic"))
        DataCenter::instance().setUploadOverseas(false);
    else if (value == QLatin1String("auto"))
        DataCenter::instance().setUploadOverseas(std::nullopt);
    if (self)
        self->refresh();
}

void SettingOtherPanel::clearCache()
{
    LoadingGuard loading;
    // Only the application's own temporary folder: the shared one belongs to
    // every program of the session.
    FileUtil::delDir(appTemporaryPath(), false);
    loading.hide();
    showToast(translate(QStringLiteral("清理完成")));
    refresh();
}

void SettingOtherPanel::openLanguage()
{
    // The key is set before the switch, so it is already waiting when the "更多" content is built.
    // Without a shell the key is skipped and only the navigation is tried.
    if (HomeShellController *shell = HomeShellController::find())
        shell->pendingPersonalizationMenuKey.set(QStringLiteral("language"));
    QCoro::Task<> going = HomeShellController::goToSettingEntry(SettingEntry::billMore);
    Q_UNUSED(going);
}
