/*
 * Builds the backup page from three folding cards, for the server, local files and WebDAV, and
 * runs the work behind their buttons. A tap or switch starts a coroutine, which asks for consent
 * where data would be replaced and hands the transfer to BackupSyncManager or WebDavManager.
 * backup_ is the shared state: the first show loads it, an upload replaces it, a deletion clears
 * it, and the status line, the switch setters and the server restore read it. The switches
 * themselves are drawn from the profile in DataCenter. The page can be gone after a co_await, so
 * methods that touch members afterwards hold a QPointer and check it first.
 */
#include "features/settings/backup_page.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_text_button.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "app/document_links.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/confirm_dialog.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/http_fetch.h"
#include "common/pin_code_prompt.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/cloud_backup_apis.h"
#include "core/http/response_bean.h"
#include "core/managers/backup_sync_manager.h"
#include "core/managers/webdav_manager.h"
#include "platform/file_selector.h"
#include "platform/key_value_store.h"
#include "platform/platform_registry.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/jump_document.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/webdav/webdav_pages.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"

#include <QCoreApplication>
#include <QIcon>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Passed to the dialog as its key by confirmWithCountdown, so the upload question and the server
// restore question share one key.
const QString kBackupConfirmKey = QStringLiteral("dialog_backup_confirm_key");

// Built on each call, so the label is translated at that moment. The suffix is the last part
// alone: the suggested export name ends in ".zip.velnor" and so still matches "velnor".
QList<FileTypeFilter> backupFilters()
{
    return {FileTypeFilter {translate(QStringLiteral("备份文件")), {QStringLiteral("velnor"), QStringLiteral("db")}}};
}

// A system dialog in front: the application lock waits until it is gone.
QCoro::Task<std::optional<QString>> askForFile(bool saving, FileDialogOptions options)
{
    FileSelector *selector = PlatformRegistry::instance().find<FileSelector>();
    // Leaves before the lock is paused, so this early return owes no secureUnpause.
    if (!selector)
        co_return std::nullopt;
    AppLock &lock = DataCenter::instance().lock();
    lock.securePause();
    std::optional<QString> chosen;
    // The exception is caught here so that control still reaches secureUnpause below; without that
    // the lock would stay paused. A failed dialog therefore comes back as nullopt, and the caller
    // cannot tell it from the result of a missing selector.
    try {
        chosen = saving ? co_await selector->saveFileLocation(std::move(options))
                        : co_await selector->openFile(std::move(options));
    } catch (const std::exception &error) {
        logError(QStringLiteral("backup file dialog"), error);
    }
    lock.secureUnpause();
    co_return chosen;
}

// Runs a page action from a tap; the page outlives it or the action
// checks that itself.
std::function<void()> runs(std::function<QCoro::Task<>()> action)
{
    // The returned closure owns the action for as long as the tile or button keeps it. A coroutine
    // lambda reads its captures through that stored object, not from its own frame, so it should
    // use them before its first suspension in case the widget is deleted meanwhile.
    return [action = std::move(action)] {
        // QCoro starts a task as soon as it is called, so the action runs now up to its first
        // wait. Nobody awaits the result: an action has to catch and report its own errors.
        QCoro::Task<> running = action();
        Q_UNUSED(running);
    };
}

// The shared question before a server backup is overwritten or restored from. The confirm button
// carries a countdown of 5 seconds.
QCoro::Task<bool> confirmWithCountdown(QString title, QString message)
{
    AlertDialogOptions options;
    options.okText = translate(QStringLiteral("继续"));
    options.confirmSeconds = 5;
    options.dialogKey = kBackupConfirmKey;
    // The answer has three states: true, false and none. Comparing the optional with true makes
    // both false and an empty answer count as a refusal.
    const std::optional<bool> answer = co_await showAlertDialog(title, message, options);
    co_return answer == true;
}

// Picks the text for a failure toast: an AppException brings its own message, any other exception
// is replaced by `otherwise`. The result is still untranslated; callers pass it through
// translate().
QString messageOf(const std::exception &error, const QString &otherwise)
{
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return otherwise;
}

// Packs icon and text into one widget with a stretch on each side, which keeps the pair centred at
// any button width.
ZyCupertinoButton *bigButton(AppIcon icon, const QString &text, const QColor &fill, std::function<void()> press)
{
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    auto *glyph = new QLabel;
    glyph->setPixmap(AppIcons::pixmap(icon, 22, Qt::white, 2.0));
    glyph->setFixedSize(22, 22);
    glyph->setScaledContents(true);
    row->addWidget(glyph);
    QLabel *label = PageKit::text(
        text,
        PageKit::TextLook {
            .size = 16, .weight = QFont::DemiBold, .color = Qt::white, .alignment = Qt::AlignCenter, .wrap = true});
    // The button has a fixed height of 60, so the text is held to one line instead of growing
    // downwards.
    label->setWordWrap(false);
    row->addWidget(label);
    row->addStretch(1);
    ZyCupertinoButton::Options options;
    options.color = fill;
    options.padding = QMargins(8, 0, 8, 0);
    auto *button = new ZyCupertinoButton(inner, std::move(press), options);
    button->setFixedHeight(60);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The visible text belongs to a child label, so the button needs the name set on itself for
    // assistive tools.
    button->setAccessibleName(text);
    return button;
}

// A card whose body opens and closes under its title row; the state is kept
// on the device under `key` (absent: open). The title row takes the
// keyboard: Enter or Space toggles it.
class BackupSection : public QWidget
{
public:
    BackupSection(const QString &title, QWidget *titleTrailing, QWidget *body, const QString &key, QWidget *)
        : key_(key)
        , body_(body)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *header = new QWidget;
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 12, 0);
        row->setSpacing(6);
        toggle_ = new QPushButton;
        toggle_->setObjectName(QStringLiteral("backupSection_") + key);
        toggle_->setFlat(true);
        toggle_->setCursor(Qt::PointingHandCursor);
        toggle_->setAccessibleName(title);
        toggle_->setMinimumHeight(50);
        toggle_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0 12px; }"));
        QFont bold = toggle_->font();
        bold.setBold(true);
        bold.setPixelSize(16);
        toggle_->setFont(bold);
        toggle_->setText(title);
        row->addWidget(toggle_, 1);
        if (titleTrailing)
            row->addWidget(titleTrailing);
        arrow_ = new QLabel;
        row->addWidget(arrow_);
        column->addWidget(header);
        column->addWidget(body_);
        const KeyValueStore &store = KeyValueStore::instance();
        // Only a stored boolean false starts the section closed. An absent key, or a value of
        // another type such as a string, gives open. The order of the tests matters: get<bool> is
        // reached only after the type has been checked.
        const bool open = !store.hasData(key_) || !store.read(key_).is_boolean() || store.read(key_).get<bool>();
        // Applies the state just read without writing it back, so opening the page leaves an
        // absent key absent.
        setOpen(open, false);
        // The arrow is a picture in the theme's colour of the moment.
        ThemeFollow::apply(
            arrow_, [this] { setOpen(open_, false); }, QStringLiteral("arrow"));
        QObject::connect(toggle_, &QPushButton::clicked, this, [this] { setOpen(!open_, true); });
    }

    bool isOpen() const { return open_; }
    QPushButton *toggle() const { return toggle_; }

private:
    // The single place that changes the state, so body, arrow and open_ stay in step. `store` is
    // true only for a click on the title; the initial state and the theme redraw pass false,
    // because neither is a choice by the user.
    void setOpen(bool open, bool store)
    {
        open_ = open;
        body_->setVisible(open);
        // The arrow shows what a click will do: expandLess while open, expandMore while closed.
        // The colour is read at drawing time, which is why a theme change has to come through here
        // again.
        arrow_->setPixmap(AppIcons::pixmap(open ? AppIcon::expandLess : AppIcon::expandMore, 20,
                                           ZyContextExtensions::color54(arrow_), 2.0));
        arrow_->setFixedSize(20, 20);
        arrow_->setScaledContents(true);
        if (store)
            KeyValueStore::instance().write(key_, open);
    }

    QString key_;
    QWidget *body_ = nullptr;
    QPushButton *toggle_ = nullptr;
    QLabel *arrow_ = nullptr;
    bool open_ = true;
};

} // namespace

// Turns the record into the line under the server buttons. No record and an invalid one read the
// same. With 120 bills the text is the backup time followed by ", 账单数: 120"; with a count of 0 or
// less that second part is left out, and a missing time shows as "?".
QString BackupPage::statusText(const std::optional<BackupBean> &backup)
{
    if (!backup || !backup->isValid())
        return translate(QStringLiteral("无云备份数据"));
    QString text = translate(QStringLiteral("上次备份时间: %s"))
                       .replace(QStringLiteral("%s"), backup->updateTime
                                                          ? backup->updateTime->toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                                          : QStringLiteral("?"));
    if (backup->billCount > 0)
        text += translate(QStringLiteral(", 账单数: %s")).replace(QStringLiteral("%s"), QString::number(backup->billCount));
    return text;
}

// The cards come first because refresh() writes to the switches and labels they create. The
// profile listener is tied to this widget.
BackupPage::BackupPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("backupPage"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    column->addWidget(cloudCard());
    column->addWidget(fileCard());
    column->addWidget(webdavCard());
    column->addStretch(1);
    QScrollArea *scroll = PageKit::plainScroll(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bareColumn(this)->addWidget(scroll);

    // The switches follow the profile, whoever changes it.
    DataCenter::instance().profile().listen(this, [this](const ProfileBean &) { refresh(); });
    // Puts the present profile values on the switches at once, without waiting for the first
    // change to the profile.
    refresh();
}

QWidget *BackupPage::cloudCard()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    // Makes a titled row with a switch and stores the switch through `made`, which is how
    // refresh() can reach it later. Flipping it only starts `change`; the lasting value is the
    // profile's, and refresh() draws that one.
    const auto switchTile = [this](const QString &title, const QString &subtitle, ZyCupertinoSwitch **made,
                                   std::function<QCoro::Task<>(bool)> change) {
        *made = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(this), [change](bool on) {
            QCoro::Task<> running = change(on);
            Q_UNUSED(running);
        }, std::nullopt, false);
        (*made)->setAccessibleName(title);
        MyListTileOptions options;
        options.title = title;
        options.subtitle = subtitle;
        options.trailing = *made;
        return new MyListTile(options);
    };
    column->addWidget(switchTile(translate(QStringLiteral("自动备份")),
                                 translate(QStringLiteral("开启后每隔24小时自动备份到服务器")), &autoBackup_,
                                 [this](bool on) { return setAutoBackup(on); }));
    autoBackup_->setObjectName(QStringLiteral("backupAutoBackup"));
    column->addWidget(switchTile(translate(QStringLiteral("首页下拉同步")),
                                 translate(QStringLiteral("在个人账本首页中下拉列表快速同步数据")), &pullSync_,
                                 [this](bool on) { return setPullSync(on); }));
    pullSync_->setObjectName(QStringLiteral("backupPullSync"));
    {
        // Built by hand rather than with switchTile because the title holds a help icon next to
        // the text, and because tapping the row opens the explanation while the switch does the
        // switching.
        autoSync_ = new ZyCupertinoSwitch(ZyContextExtensions::tintColor(this), [this](bool on) {
            QCoro::Task<> running = setAutoSync(on);
            Q_UNUSED(running);
        }, std::nullopt, false);
        autoSync_->setAccessibleName(translate(QStringLiteral("自动同步")));
        auto *title = new QWidget;
        auto *titleRow = new QHBoxLayout(title);
        titleRow->setContentsMargins(0, 0, 0, 0);
        titleRow->setSpacing(4);
        titleRow->addWidget(PageKit::text(translate(QStringLiteral("自动同步")),
                                          PageKit::TextLook {.size = 14,
                                                             .weight = QFont::Normal,
                                                             .color = ZyContextExtensions::color87,
                                                             .alignment = Qt::AlignLeft | Qt::AlignVCenter,
                                                             .wrap = true}));
        auto *help = new QLabel;
        help->setObjectName(QStringLiteral("backupAutoSyncHelp"));
        // Drawn in the dimmed text colour, which a theme switch changes.
        ThemeFollow::apply(help, [help] {
            help->setPixmap(AppIcons::pixmap(AppIcon::helpOutline, 16, ZyContextExtensions::color54(help), 2.0));
        });
        help->setFixedSize(16, 16);
        help->setScaledContents(true);
        titleRow->addWidget(help);
        titleRow->addStretch(1);
        MyListTileOptions options;
        options.titleWidget = title;
        options.trailing = autoSync_;
        options.onTap = runs([this] { return showAutoSyncHelp(); });
        autoSyncTile_ = new MyListTile(options);
        autoSyncTile_->setObjectName(QStringLiteral("backupAutoSyncTile"));
        autoSyncTile_->setAccessibleName(translate(QStringLiteral("自动同步说明")));
        column->addWidget(autoSyncTile_);
    }
    autoSync_->setObjectName(QStringLiteral("backupAutoSync"));

    toServer_ = bigButton(AppIcon::cloudUpload, translate(QStringLiteral("备份到服务器")), QColor(0xFF, 0xA7, 0x26),
                          runs([this]() -> QCoro::Task<> { co_await onExportToServer(); }));
    toServer_->setObjectName(QStringLiteral("backupToServer"));
    fromServer_ = bigButton(AppIcon::cloudDownload, translate(QStringLiteral("从服务器恢复")), QColor(0x42, 0xA5, 0xF5),
                            runs([this] { return onImportFromServer(); }));
    fromServer_->setObjectName(QStringLiteral("backupFromServer"));
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 0);
    buttons->setSpacing(12);
    buttons->addWidget(toServer_);
    buttons->addWidget(fromServer_);
    column->addLayout(buttons);
    // Starts with the text for "no backup", since nothing has been asked of the server yet;
    // refresh() replaces it when loadServerBackup has its answer.
    status_ = PageKit::text(statusText(std::nullopt),
                            PageKit::TextLook {.size = 10,
                                               .weight = QFont::DemiBold,
                                               .color = ZyContextExtensions::color54,
                                               .alignment = Qt::AlignCenter,
                                               .wrap = true});
    status_->setObjectName(QStringLiteral("backupStatus"));
    status_->setContentsMargins(12, 8, 12, 0);
    column->addWidget(status_);
    deleteCloud_ = new QPushButton(translate(QStringLiteral("删除云端备份文件")));
    deleteCloud_->setObjectName(QStringLiteral("backupDeleteCloud"));
    deleteCloud_->setFlat(true);
    deleteCloud_->setCursor(Qt::PointingHandCursor);
    QFont underlined = deleteCloud_->font();
    underlined.setUnderline(true);
    deleteCloud_->setFont(underlined);
    ThemeFollow::setStyleSheet(deleteCloud_, [=](const QWidget *place) {
        return QStringLiteral("QPushButton { border: none; color: %1; }")
            .arg(ZyContextExtensions::color54(place).name(QColor::HexArgb));
    });
    connect(deleteCloud_, &QPushButton::clicked, this, runs([this] { return deleteServerBackup(); }));
    // Hidden until a record is known; refresh() shows it as soon as backup_ holds one.
    deleteCloud_->hide();
    column->addWidget(deleteCloud_, 0, Qt::AlignHCenter);
    auto *section = new BackupSection(translate(QStringLiteral("云备份")), nullptr, body,
                                      QString::fromLatin1(kServerExpandKey), this);
    return new ZyCard(section);
}

QWidget *BackupPage::fileCard()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);
    QLabel *tip = PageKit::text(
        translate(QStringLiteral("导出App自定义格式的备份文件（*.zip.velnor），可自行保存便于从该备份文件恢复数据。")),
        PageKit::TextLook {.size = 12,
                           .weight = QFont::Normal,
                           .color = ZyContextExtensions::color54,
                           .alignment = Qt::AlignLeft,
                           .wrap = true});
    tip->setContentsMargins(12, 0, 12, 6);
    column->addWidget(tip);
    // Unlike the switch rows, these tiles have no state on the page: each tap runs its action from
    // the start.
    const auto tile = [](const QString &title, const QString &subtitle, std::function<QCoro::Task<>()> action) {
        MyListTileOptions options;
        options.title = title;
        options.subtitle = subtitle;
        options.showArrow = true;
        options.onTap = runs(std::move(action));
        auto *row = new MyListTile(options);
        row->setAccessibleName(title);
        return row;
    };
    export_ = tile(translate(QStringLiteral("导出备份文件")), QString(), [this] { return exportBackupFile(); });
    export_->setObjectName(QStringLiteral("backupExportFile"));
    restore_ = tile(translate(QStringLiteral("从备份文件恢复")), translate(QStringLiteral("点击选择备份文件")),
                    [this] { return restoreFromFile(); });
    restore_->setObjectName(QStringLiteral("backupRestoreFile"));
    column->addWidget(export_);
    column->addWidget(restore_);
    auto *section = new BackupSection(translate(QStringLiteral("文件备份")), nullptr, body,
                                      QString::fromLatin1(kFileExpandKey), this);
    return new ZyCard(section);
}

QWidget *BackupPage::webdavCard()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(0);
    webdavRows_ = new QVBoxLayout;
    webdavRows_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(webdavRows_);
    // webdavRows_ must already exist here, because the rows are added to it. Giving them a layout
    // of their own lets a later rebuild swap the rows without touching the rest of the card.
    rebuildWebdavRows();
    // The spaces around the text are part of the translation key, so they are cut only after the
    // lookup. The link sits in the title row and stays reachable while the card is closed.
    QPushButton *tutorial
        = inlineLinkButton(translate(QStringLiteral(" 查看教程 ")).trimmed(), [this] { openWebdavTutorial(); });
    tutorial->setObjectName(QStringLiteral("backupWebdavTutorial"));
    auto *section = new BackupSection(translate(QStringLiteral("网盘备份")), tutorial, body,
                                      QString::fromLatin1(kWebdavExpandKey), this);
    return new ZyCard(section);
}

// Replaces all WebDAV rows, since both their number and their texts depend on whether a
// configuration exists. It has to be called after each change to the configuration; nothing here
// watches WebDavManager.
void BackupPage::rebuildWebdavRows()
{
    // deleteLater rather than delete: the old rows may still be on the call stack, as a tap on one
    // of them can lead to this rebuild. They vanish once control is back in the event loop.
    if (webdavBody_)
        webdavBody_->deleteLater();
    auto *rows = new QWidget;
    webdavBody_ = rows;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool configured = WebDavManager::instance().config().has_value();
    const auto tile = [](const QString &title, std::function<QCoro::Task<>()> action, const char *name) {
        MyListTileOptions options;
        options.title = title;
        options.showArrow = true;
        options.onTap = runs(std::move(action));
        auto *row = new MyListTile(options);
        row->setObjectName(QLatin1String(name));
        row->setAccessibleName(title);
        return row;
    };
    MyListTileOptions config;
    config.title = translate(QStringLiteral("WebDav认证配置"));
    config.subtitle = configured ? translate(QStringLiteral("长按可删除配置")) : QString();
    QLabel *state
        = PageKit::text(configured ? translate(QStringLiteral("已配置")) : translate(QStringLiteral("未配置")),
                        PageKit::TextLook {.size = 12,
                                           .weight = QFont::Normal,
                                           .color = ZyContextExtensions::color54,
                                           .alignment = Qt::AlignRight,
                                           .wrap = true});
    state->setWordWrap(false);
    config.trailing = state;
    config.showArrow = true;
    config.onTap = runs([this] { return editWebdavConfig(); });
    // The long press is attached only while there is something to delete, matching the subtitle
    // that announces it.
    if (configured)
        config.onLongPress = runs([this] { return deleteWebdavConfig(); });
    webdavConfig_ = new MyListTile(config);
    webdavConfig_->setObjectName(QStringLiteral("webdavConfig"));
    webdavConfig_->setAccessibleName(config.title);
    column->addWidget(webdavConfig_);
    // Cleared first, because the old tile is on its way to deletion and a new one is made only
    // when configured. Otherwise the member would keep pointing at a dead widget.
    webdavSetting_ = nullptr;
    if (configured) {
        webdavSetting_ = tile(translate(QStringLiteral("高级配置")), [this]() -> QCoro::Task<> {
            WebdavSettingPage::show(this);
            co_return;
        }, "webdavSetting");
        column->addWidget(webdavSetting_);
    }
    // This row and the restore row are present without a configuration as well; their handlers
    // check for it and show a toast.
    webdavBackup_ = tile(translate(QStringLiteral("备份至网盘")), [this] { return onWebdavExportBackup(); }, "webdavBackup");
    column->addWidget(webdavBackup_);
    webdavRestore_ = tile(translate(QStringLiteral("从网盘恢复")), [this] { return onWebdavImportTap(); }, "webdavRestore");
    column->addWidget(webdavRestore_);
    webdavRows_->addWidget(rows);
}

// Copies profile and backup_ into the widgets and changes neither, so it can be called at any time
// and repeatedly. After a refused or failed change it also puts a switch back to the stored value.
void BackupPage::refresh()
{
    const ProfileBean &profile = DataCenter::instance().profile().get();
    if (autoBackup_)
        autoBackup_->setValue(profile.auto_backup);
    if (pullSync_)
        pullSync_->setValue(profile.ext_setting.pullSync);
    if (autoSync_)
        autoSync_->setValue(profile.ext_setting.autoSync);
    if (status_)
        status_->setText(statusText(backup_));
    // A record without an address is no backup for the status line, but it
    // can still be deleted.
    if (deleteCloud_)
        deleteCloud_->setVisible(backup_.has_value());
}

void BackupPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the page reappears, but the server request and the WebDAV
    // question belong to the first one only.
    if (asked_)
        return;
    asked_ = true;
    // Both tasks are started without waiting, so the question about the held settings does not
    // hold up the server record, nor the other way round.
    QCoro::Task<> loading = loadServerBackup();
    Q_UNUSED(loading);
    QCoro::Task<> held = askAboutHeldWebdav();
    Q_UNUSED(held);
}

// Settles WebDAV settings that WebDavManager is holding back because they name another server.
// Without a held host there is nothing to ask. Otherwise the manager gets an answer either way,
// even if the page has closed meanwhile; only the redraw of the rows needs the page.
QCoro::Task<> BackupPage::askAboutHeldWebdav()
{
    const std::optional<QString> host = WebDavManager::instance().heldHost();
    if (!host)
        co_return;
    QPointer<BackupPage> self(this);
    AlertDialogOptions options;
    options.okText = translate(QStringLiteral("使用"));
    const std::optional<bool> use
        = co_await showAlertDialog(translate(QStringLiteral("提示")),
                                   translate(QStringLiteral("备份里的 WebDAV 设置指向另一台服务器：%s，是否使用？"))
                                       .replace(QStringLiteral("%s"), *host),
                                   options);
    // Only the confirm button takes them: a dialog closed another way keeps
    // the settings from before, as "取消" does.
    co_await WebDavManager::instance().answerHeldServer(use == true);
    if (self)
        rebuildWebdavRows();
}

QCoro::Task<> BackupPage::loadServerBackup()
{
    // Also set here, so that a direct call before the first show keeps showEvent from sending the
    // request a second time.
    asked_ = true;
    QPointer<BackupPage> self(this);
    std::optional<BackupBean> backup;
    try {
        backup = co_await Apis::getBackupV1(1);
    } catch (const std::exception &error) {
        logError(QStringLiteral("backup page record"), error);
    }
    if (!self)
        co_return;
    // After a failed request this is empty, and the page then behaves as if the server had no
    // backup.
    backup_ = std::move(backup);
    // Says that the request has ended, not that a backup was found: it becomes true after a
    // failure too.
    loaded_ = true;
    refresh();
}

// --- switches ---------------------------------------------------------------------

QCoro::Task<> BackupPage::changeSwitch(bool backUpFirst, std::function<void(ProfileBean &)> apply, bool tip)
{
    // Common path of the three switches: optional upload, profile change, then sync. `apply` must
    // capture values only, not the page, because it runs after the upload, when the page may be
    // gone.
    QPointer<BackupPage> self(this);
    // The switch stays as it was when the backup it needs did not happen.
    if (backUpFirst && !co_await onExportToServer()) {
        if (self)
            refresh();
        co_return;
    }
    DataCenter &center = DataCenter::instance();
    // Copied only now, after the possible upload, so that profile changes made during it are kept.
    // `apply` then alters its one field and the whole profile is stored.
    ProfileBean profile = center.profile().get();
    apply(profile);
    center.profile().set(profile);
    // The profile is already set locally at this point. A failed sync does not undo it; the result
    // only picks the toast, and with `tip` false no toast is shown here at all.
    const bool synced = co_await center.profileSync().syncProfile(tip);
    if (tip)
        showToast(translate(synced ? QStringLiteral("设置已生效") : QStringLiteral("设置失败，请重试")));
}

// Turning it on without a valid server backup uploads one first. Turning it on with a backup in
// place, or turning it off, goes straight to the profile change.
QCoro::Task<> BackupPage::setAutoBackup(bool on)
{
    const bool noBackup = !(backup_ && backup_->isValid());
    co_await changeSwitch(on && noBackup, [on](ProfileBean &profile) { profile.auto_backup = on; }, true);
}

// Same condition as setAutoBackup, but without a toast about the outcome.
QCoro::Task<> BackupPage::setAutoSync(bool on)
{
    const bool noBackup = !(backup_ && backup_->isValid());
    co_await changeSwitch(on && noBackup, [on](ProfileBean &profile) { profile.ext_setting.autoSync = on; }, false);
}

QCoro::Task<> BackupPage::setPullSync(bool on)
{
    // With a server backup in place turning it on asks to replace it first.
    const bool hasBackup = backup_ && backup_->isValid();
    co_await changeSwitch(on && hasBackup, [on](ProfileBean &profile) { profile.ext_setting.pullSync = on; }, false);
}

// --- server ---------------------------------------------------------------------

QCoro::Task<bool> BackupPage::onExportToServer()
{
    // Returns true only when a valid record came back from the upload. changeSwitch relies on this
    // to decide whether the switch may change.
    QPointer<BackupPage> self(this);
    if (backup_ && backup_->isValid()
        && !co_await confirmWithCountdown(translate(QStringLiteral("数据备份")),
                                          translate(QStringLiteral("备份后，服务器上次备份的数据将会被替换，是否继续？"))))
        co_return false;
    // Checked after the dialog, not before: while the question was open the page may have closed
    // or another upload may have begun. uploading_ then keeps a second upload from starting beside
    // the first.
    if (!self || uploading_)
        co_return false;
    uploading_ = true;
    LoadingGuard loading(translate(QStringLiteral("正在备份到服务器")));
    BackupSyncManager::offerCancel();
    std::optional<BackupBean> uploaded;
    QString failure;
    try {
        uploaded = co_await BackupSyncManager::instance().uploadBackup();
    } catch (const std::exception &error) {
        if (!dynamic_cast<const AppException *>(&error))
            logError(QStringLiteral("备份数据"), error);
        failure = messageOf(error, QStringLiteral("备份数据失败，请稍后重试"));
    }
    // The loading cover goes before any toast. The flag is released on success and failure alike,
    // as both paths pass here.
    loading.hide();
    if (self)
        uploading_ = false;
    if (!failure.isEmpty()) {
        showToast(translate(failure));
        co_return false;
    }
    // Also catches an exception whose message was empty: `failure` says nothing then, but
    // `uploaded` was never filled, so the attempt still ends as a failure.
    if (!uploaded || !uploaded->isValid()) {
        showToast(translate(QStringLiteral("备份失败，请重试")));
        co_return false;
    }
    showSuccessToast(translate(QStringLiteral("备份成功")));
    // Needs the record the server returned, so it can run only after the validity check. It
    // happens even if the page has closed; only backup_ and the redraw depend on the page.
    co_await BackupSyncManager::instance().updateSyncInfo(*uploaded);
    if (self) {
        backup_ = uploaded;
        refresh();
    }
    co_return true;
}

QCoro::Task<> BackupPage::onImportFromServer()
{
    if (!backup_ || !backup_->isValid()) {
        showToast(translate(QStringLiteral("没找到备份数据")));
        co_return;
    }
    // A copy, because backup_ can be replaced or cleared while the dialog or the download is
    // waiting. The restore and the sync record then speak of the same backup, and no member is
    // read after this line.
    const BackupBean backup = *backup_;
    if (!co_await confirmWithCountdown(translate(QStringLiteral("数据恢复")),
                                       translate(QStringLiteral("恢复后，本地数据将会被替换为服务器上次备份的数据，是否继续？"))))
        co_return;
    bool failed = false;
    LoadingGuard loading(translate(QStringLiteral("正在从服务器恢复")));
    BackupSyncManager::offerCancel();
    try {
        co_await BackupSyncManager::instance().restoreWithUrl(backup.url.value_or(QString()));
        // Runs only after the restore has returned. A restore that throws skips it, so the sync
        // record does not claim data that never arrived.
        co_await BackupSyncManager::instance().updateSyncInfo(backup);
    } catch (const std::exception &error) {
        logError(QStringLiteral("从服务器恢复数据"), error);
        failed = true;
    }
    loading.hide();
    if (failed) {
        showToast(translate(QStringLiteral("数据恢复失败，请稍后重试")));
        co_return;
    }
    showSuccessToast(translate(QStringLiteral("数据已恢复")));
    // Every list reloads once the toast is up.
    TimerSource::current().start(std::chrono::milliseconds(kRestoreEventDelayMs), qApp,
                                 [] { AppEventBus::instance().post(EventBill {BillChange::broad, {}}); });
}

// --- files ------------------------------------------------------------------------

QCoro::Task<> BackupPage::exportBackupFile()
{
    FileDialogOptions options;
    options.title = translate(QStringLiteral("导出备份文件"));
    options.filters = backupFilters();
    // The time has 14 digits, from year to second, so names sort by age and two exports in
    // different seconds do not clash.
    options.suggestedName = QStringLiteral("pimo_%1.zip.velnor")
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    const std::optional<QString> target = co_await askForFile(true, std::move(options));
    if (!target)
        co_return;
    QString failure;
    LoadingGuard loading(translate(QStringLiteral("正在备份数据")));
    BackupSyncManager::offerCancel();
    try {
        const QString made = co_await BackupSyncManager::instance().backup();
        // The chosen file is replaced only by a whole backup.
        const QString partial = *target + QStringLiteral(".part");
        // QFile::copy does not overwrite, so a ".part" file left from an earlier attempt would
        // make the copy fail.
        QFile::remove(partial);
        const bool copied = QFile::copy(made, partial);
        // The backup was made as a separate file and is no longer needed once copied; it is
        // deleted before the result is tested, so a failed copy leaves none behind.
        FileUtil::deleteFile(made);
        // The order counts: QFile::rename refuses an existing target, so the old file has to go
        // first, and the || chain lets that happen only after a complete copy. If the copy fails,
        // the old file has not been touched. Each failure removes the partial file and ends in the
        // same message.
        if (!copied || (QFileInfo::exists(*target) && !QFile::remove(*target)) || !QFile::rename(partial, *target)) {
            QFile::remove(partial);
            throw AppException(QStringLiteral("备份失败，请重试"));
        }
    } catch (const AppException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        logError(QStringLiteral("exportBackupFile"), error);
        failure = QStringLiteral("备份失败，请重试");
    }
    loading.hide();
    if (failure.isEmpty())
        showSuccessToast(translate(QStringLiteral("备份文件已导出")));
    else
        showToast(translate(failure));
}

QCoro::Task<> BackupPage::restoreFromFile()
{
    FileSelector *selector = PlatformRegistry::instance().find<FileSelector>();
    if (!selector)
        co_return;
    FileDialogOptions options;
    options.title = translate(QStringLiteral("从备份文件恢复"));
    AppLock &lock = DataCenter::instance().lock();
    lock.securePause();
    std::optional<QString> chosen;
    // Opens the dialog itself instead of through askForFile, since a failed dialog must be told
    // apart from one closed without a choice: the first gets an alert, the second ends silently.
    // The flag is needed because C++ does not allow co_await inside a catch block.
    bool pickerFailed = false;
    try {
        chosen = co_await selector->openFile(std::move(options));
    } catch (const std::exception &error) {
        logError(QStringLiteral("选择备份文件恢复"), error);
        pickerFailed = true;
    }
    lock.secureUnpause();
    if (pickerFailed) {
        // Linux has no settings page of the application to send the user to.
        AlertDialogOptions alert;
        alert.cancelText = QString();
        co_await showAlertDialog(translate(QStringLiteral("提示")),
                                 translate(QStringLiteral("选择文件失败，请检查存储权限后重试")), alert);
        co_return;
    }
    if (!chosen || chosen->isEmpty())
        co_return;
    // A chosen entry that is no readable local file (a folder, a link to
    // nowhere, a device) never reaches the restore.
    const QFileInfo info(*chosen);
    if (!info.exists() || !info.isFile() || !info.isReadable()) {
        logInfo(QStringLiteral("选择备份文件恢复: not a readable file"), QStringLiteral("backup"));
        showToast(translate(QStringLiteral("无法读取该文件路径，请从「下载」或「文档」中选择备份文件重试")));
        co_return;
    }
    // This path shows no question, loading cover or toast of its own; control passes to
    // restoreWithConfirm with a path that has been checked.
    co_await BackupSyncManager::instance().restoreWithConfirm(*chosen);
}

// --- WebDAV -----------------------------------------------------------------------

QCoro::Task<> BackupPage::editWebdavConfig()
{
    QPointer<BackupPage> self(this);
    const std::optional<WebdavConfig> config = co_await WebdavConfigDialog::show(this, WebDavManager::instance().config());
    if (!config)
        co_return;
    // Saved before the page is checked: the entered configuration counts even if the page closed
    // meanwhile. A dialog that returns nothing leaves the old one in place.
    WebDavManager::instance().saveConfig(config);
    if (self)
        rebuildWebdavRows();
}

QCoro::Task<> BackupPage::deleteWebdavConfig()
{
    QPointer<BackupPage> self(this);
    const std::optional<bool> confirmed
        = co_await showConfirmDialog(translate(QStringLiteral("提示")), translate(QStringLiteral("确定要删除 WebDav 配置吗？")),
                                     translate(QStringLiteral("确定")), translate(QStringLiteral("取消")));
    if (confirmed != true)
        co_return;
    // Saving an empty optional is how the configuration is removed; the rebuild then drops the
    // advanced row and the long press.
    WebDavManager::instance().saveConfig(std::nullopt);
    if (self)
        rebuildWebdavRows();
}

QCoro::Task<> BackupPage::onWebdavExportBackup()
{
    if (!WebDavManager::instance().config()) {
        showToast(translate(QStringLiteral("请先配置WebDav")));
        co_return;
    }
    // Declared outside the try so that the file can be deleted below whether the upload succeeded
    // or threw. It stays empty when the backup itself failed, and then there is nothing to delete.
    QString made;
    QString failure;
    LoadingGuard loading(translate(QStringLiteral("正在备份至WebDav网盘")));
    BackupSyncManager::offerCancel();
    try {
        made = co_await BackupSyncManager::instance().backup();
        // The upload runs to its end once begun.
        setLoadingCancel({});
        // The name is the time to the second plus the full extension of the made file, so each
        // backup gets its own name on the drive unless two fall within the same second.
        const QString name = Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('.')
            + FileUtil::getFullExtension(QFileInfo(made).fileName());
        co_await WebDavManager::instance().uploadFile(made, name);
    } catch (const std::exception &error) {
        if (!dynamic_cast<const AppException *>(&error))
            logError(QStringLiteral("Webdav备份"), error);
        failure = messageOf(error, QStringLiteral("WebDav网盘备份失败"));
    }
    loading.hide();
    if (!made.isEmpty())
        FileUtil::deleteFile(made);
    if (failure.isEmpty())
        showSuccessToast(translate(QStringLiteral("已备份至WebDav网盘")));
    else
        showToast(translate(failure));
}

QCoro::Task<> BackupPage::onWebdavImportTap()
{
    if (!WebDavManager::instance().config()) {
        showToast(translate(QStringLiteral("请先配置WebDav")));
        co_return;
    }
    const std::optional<WebdavFileInfo> file = co_await WebdavChooseFile::show(this);
    if (!file)
        co_return;
    // Asks with a PIN code dialog instead of the countdown and names the chosen file, since this
    // replaces the local bills. Anything but a clear yes is reported as cancelled.
    const std::optional<bool> confirmed = co_await showPinCodeConfirm(
        translate(QStringLiteral("数据恢复")),
        translate(QStringLiteral("确定要恢复备份文件 (%s) 的数据吗？")).replace(QStringLiteral("%s"), file->name()),
        translate(QStringLiteral("恢复后本地记账数据将被替换为该备份文件数据")));
    if (confirmed != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    QString failure;
    QString local;
    LoadingGuard loading(translate(QStringLiteral("正在从WebDav网盘恢复")));
    BackupSyncManager::offerCancel();
    // The same token goes to the download and to the check in the inner catch, so that check
    // speaks of this very transfer.
    const std::shared_ptr<HttpCancelToken> cancel = BackupSyncManager::instance().transferCancelToken();
    try {
        // A cancelled download surfaces as some transfer error. The inner handler first lets
        // throwIfTransferCancelled raise its own exception for that case; if it returns, the
        // original error is passed on unchanged to the outer handler.
        try {
            local = co_await WebDavManager::instance().download(*file, cancel);
        } catch (...) {
            BackupSyncManager::throwIfTransferCancelled(cancel);
            throw;
        }
        co_await BackupSyncManager::instance().restore(local);
    } catch (const std::exception &error) {
        if (!dynamic_cast<const AppException *>(&error))
            logError(QStringLiteral("Webdav恢复"), error);
        failure = messageOf(error, QStringLiteral("WebDav网盘恢复失败"));
    }
    // The download holds the user's data: it goes whatever happened.
    if (!local.isEmpty())
        FileUtil::deleteFile(local);
    loading.hide();
    if (failure.isEmpty())
        showSuccessToast(translate(QStringLiteral("WebDav恢复完成")));
    else
        showToast(translate(failure));
}

// --- help, deletion ---------------------------------------------------------------

QString BackupPage::autoSyncHelpText()
{
    // One key: the lines joined by a line feed and six spaces, as the
    // translations carry it.
    const QString joint = QStringLiteral("\n      ");
    // showAutoSyncHelp passes the joined text to translate(), so editing any line, even its
    // trailing spaces, changes the key and calls for the same edit in the translations.
    return QStringList {QStringLiteral("App会在启动、切换应用或从后台恢复时执行自动同步。"),
                        QStringLiteral("- 若本地数据有更改，将自动备份到云端  "),
                        QStringLiteral("- 若云端备份有更新且本地未修改，将自动恢复云端数据  "),
                        QStringLiteral("- 若两边都有修改，将提示冲突，需要您手动确认备份或恢复"), QString(),
                        QStringLiteral("⚠️注意流量消耗：2万条账单的备份文件约占1MB，若数据量大，建议关闭此功能")}
        .join(joint);
}

QCoro::Task<> BackupPage::showAutoSyncHelp()
{
    // Sizes come from the whole window, not from this page. A window 1000 wide and 800 high gives
    // a dialog of at most 500 by 280; from a width of 1120 on the limit stays at 560.
    const QWidget *top = window();
    const double width = top ? top->width() : 800;
    const double height = top ? top->height() : 600;
    TipDialogOptions options;
    options.isMdText = true;
    options.maxDialogWidth = std::min(width / 2, 560.0);
    options.maxDialogHeight = height * 0.35;
    co_await showTipDialog(translate(QStringLiteral("自动同步说明")), translate(autoSyncHelpText()), options);
}

QCoro::Task<> BackupPage::deleteServerBackup()
{
    QPointer<BackupPage> self(this);
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("删除备份")), translate(QStringLiteral("确定要删除云端的备份文件吗？")));
    if (confirmed != true)
        co_return;
    // Two kinds of failure follow: an exception gives a fixed network message, while a reply that
    // is not ok shows the server's own text, cut to 500 characters. In both cases backup_ is kept,
    // so the button stays for another try.
    ResponseBean answer;
    try {
        answer = co_await Apis::deleteBackup();
    } catch (const std::exception &error) {
        logError(QStringLiteral("手动删除备份"), error);
        showToast(translate(QStringLiteral("网络异常或服务器无响应")));
        co_return;
    }
    const bool ok = answer.isOk();
    logInfo(QStringLiteral("手动删除备份") + (ok ? QStringLiteral("true") : QStringLiteral("false")));
    if (!ok) {
        showToast(answer.msg.left(500));
        co_return;
    }
    // Clearing the record makes refresh() hide the delete button and show "no backup". From then
    // on, turning on auto backup or auto sync uploads first again. The switches themselves are
    // left as they are.
    if (self) {
        self->backup_ = std::nullopt;
        self->refresh();
    }
    showToast(translate(QStringLiteral("删除成功")));
}

void BackupPage::openWebdavTutorial()
{
    jumpDocument(this, translate(QStringLiteral("网盘备份教程")), DataCenter::instance().links().webdavDocUrl());
}
