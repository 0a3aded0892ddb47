#include "features/settings/setting_about_panel.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/document_links.h"
#include "common/aes_crypt_file.h"
#include "common/app_settings.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/private_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/db.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/app_update_dialog.h"
#include "features/settings/app_version_history_page.h"
#include "platform/platform_registry.h"
#include "platform/url_launcher.h"
#include "widgets/asset_picture.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/jump_document.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/user_file_save.h"
#include "widgets/zy_card.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

VersionMenuCheck::VersionMenuCheck(QObject *parent)
    : QObject(parent)
{
}

void VersionMenuCheck::start(Checker checker)
{
    if (started_)
        return;
    started_ = true;
    QCoro::Task<> running = run(checker ? std::move(checker) : Checker(&VersionMenuCheck::checkWithService));
    Q_UNUSED(running);
}

QCoro::Task<bool> VersionMenuCheck::checkWithService()
{
    if (const auto check = homeShellServices().checkForUpdates) {
        QCoro::Task<DesktopUpdateInfo> checking = check();
        const DesktopUpdateInfo info = co_await checking;
        co_return info.hasNewVersion();
    }
    DesktopAppUpdateService service;
    QCoro::Task<DesktopUpdateInfo> checking = service.checkForUpdates(false);
    const DesktopUpdateInfo info = co_await checking;
    co_return info.hasNewVersion();
}

QCoro::Task<> VersionMenuCheck::run(Checker checker)
{
    QPointer<VersionMenuCheck> self(this);
    const QString versionName = DataCenter::instance().getPackageInfo().version;
    bool available = false;
    try {
        QCoro::Task<bool> checking = checker();
        available = co_await checking;
        if (HomeShellController *shell = HomeShellController::find())
            shell->syncUpdateBadgeState(available);
    } catch (const std::exception &error) {
        logError(QStringLiteral("settings version check"), error);
        available = false;
        if (HomeShellController *shell = HomeShellController::find())
            shell->syncUpdateBadgeState(false);
    }
    if (self)
        self->state_.set(VersionMenuState {versionName, available});
}

QCoro::Task<std::optional<VersionMenuState>> VersionMenuCheck::wait()
{
    QPointer<VersionMenuCheck> self(this);
    while (self && !self->state_.get())
        co_await qCoro(static_cast<ObservableBase *>(&self->state_), &ObservableBase::changed);
    if (!self)
        co_return std::nullopt;
    co_return self->state_.get();
}

namespace {

constexpr const char *kPlatformPicture = "assets/images/platform.png";

// The platform picture, 300 wide at its own proportions.
class AboutPlatformPicture : public QWidget
{
public:
    AboutPlatformPicture()
    {
        const QSizeF natural = AssetPicture::naturalSize(QString::fromLatin1(kPlatformPicture));
        const double height = natural.width() > 0 ? 300 * natural.height() / natural.width() : 150;
        setFixedSize(300, qRound(height));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AssetPicture::paint(painter, rect(), QString::fromLatin1(kPlatformPicture));
    }
};

} // namespace

std::optional<QUrl> SettingAboutPanel::websiteUrl()
{
    const QUrl url(AppSettings::instance().value(QStringLiteral("website_url")).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

SettingAboutPanel::SettingAboutPanel(VersionMenuCheck *check, QWidget *parent)
    : QWidget(parent)
    , check_(check)
{
    setObjectName(QStringLiteral("settingAboutPanel"));
    if (!check_) {
        check_ = new VersionMenuCheck(this);
        check_->start();
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);

    auto *picture = new AboutPlatformPicture;
    picture->setObjectName(QStringLiteral("aboutPlatformPicture"));
    column->addWidget(picture, 0, Qt::AlignHCenter);

    if (const std::optional<QUrl> site = websiteUrl()) {
        website_ = SettingSheetRows::panelRow(
            QStringLiteral("访问官网"), site->toString(), nullptr, true,
            [site = *site] {
                auto *launcher = PlatformRegistry::instance().find<UrlLauncher>();
                if (!launcher || !launcher->launchUrl(site))
                    logInfo(QStringLiteral("the website did not open"), QStringLiteral("settings"));
            },
            "aboutWebsite");
        column->addWidget(SettingSheetRows::card({website_}));
    }

    policy_ = SettingSheetRows::panelRow(
        QStringLiteral("隐私政策"), QString(), nullptr, true,
        [this] {
            jumpDocument(this, translate(QStringLiteral("隐私政策")), DataCenter::instance().links().policyDocUrl());
        },
        "aboutPolicy");

    auto *trailing = new QWidget;
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(6);
    newVersionMark_ = new QLabel(translate(QStringLiteral("新版本")));
    newVersionMark_->setObjectName(QStringLiteral("aboutNewVersion"));
    newVersionMark_->setStyleSheet(
        QStringLiteral("color: white; background: #f44336; border-radius: 8px; padding: 1px 6px; font-size: 11px;"));
    newVersionMark_->hide();
    versionLabel_ = SettingSheetRows::trailingText(QString());
    versionLabel_->setObjectName(QStringLiteral("aboutVersionName"));
    trailingRow->addWidget(newVersionMark_);
    trailingRow->addWidget(versionLabel_);

    MyListTileOptions versionOptions;
    versionOptions.title = translate(QStringLiteral("版本号"));
    versionOptions.trailing = trailing;
    versionOptions.showArrow = true;
    versionOptions.margin = QMargins();
    versionOptions.onTap = [this] {
        QCoro::Task<> tapping = onVersionTap();
        Q_UNUSED(tapping);
    };
    versionOptions.onLongPress = [this] {
        QCoro::Task<> menu = onVersionLongTap(this);
        Q_UNUSED(menu);
    };
    version_ = new MyListTile(versionOptions);
    version_->setObjectName(QStringLiteral("aboutVersion"));
    version_->setAccessibleName(versionOptions.title);
    // The keyboard's long press: the menu key or Shift+F10 on the row.
    version_->installEventFilter(this);

    history_ = SettingSheetRows::panelRow(
        QStringLiteral("版本记录"), QString(), nullptr, true,
        [this] {
            QCoro::Task<> showing = showVersionHistory(this);
            Q_UNUSED(showing);
        },
        "aboutHistory");
    column->addWidget(SettingSheetRows::card({policy_, version_, history_}));
    column->addStretch(1);

    check_->stateObservable().listen(this, [this](const auto &) { showVersionState(); });
    showVersionState();
}

bool SettingAboutPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == version_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            QCoro::Task<> menu = onVersionLongTap(this);
            Q_UNUSED(menu);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingAboutPanel::showVersionState()
{
    const std::optional<VersionMenuState> state = check_ ? check_->state() : std::nullopt;
    newVersionMark_->setVisible(state && state->updateAvailable);
    versionLabel_->setText(state ? versionLabelText(*state) : QString());
}

QString SettingAboutPanel::versionLabelText(const VersionMenuState &state)
{
    return state.versionName.isEmpty() ? QString() : QStringLiteral("v") + state.versionName;
}

QString SettingAboutPanel::versionText() const
{
    return versionLabel_->text();
}

bool SettingAboutPanel::showsNewVersionMark() const
{
    return !newVersionMark_->isHidden();
}

QCoro::Task<> SettingAboutPanel::onVersionTap()
{
    QPointer<SettingAboutPanel> self(this);
    if (!check_)
        co_return;
    QCoro::Task<std::optional<VersionMenuState>> waiting = check_->wait();
    const std::optional<VersionMenuState> state = co_await waiting;
    if (!self || !self->isVisible() || !state || !state->updateAvailable)
        co_return;
    QCoro::Task<> showing = showAppUpdateDialog(self);
    co_await showing;
}

QCoro::Task<> SettingAboutPanel::showVersionHistory(QWidget *context)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new AppVersionHistoryPage, options);
}

std::optional<QString> SettingAboutPanel::encryptedLogCopy()
{
    FileLogger::instance().flushLogs();
    const QString logPath = FileLogger::instance().getLogFilePath();
    if (!QFile::exists(logPath)) {
        showToast(translate(QStringLiteral("没有日志")));
        return std::nullopt;
    }
    try {
        const QString password = AppSettings::instance().backupFilePassword();
        if (password.isEmpty())
            throw StateError(QStringLiteral("the backup-file password is not configured"));
        QFile log(logPath);
        if (!log.open(QIODevice::ReadOnly))
            throw StateError(QStringLiteral("the log cannot be read"));
        const QString target = FileUtil::generateCacheFilePath(QStringLiteral("log"));
        QString failure;
        if (!writePrivateFileAtomically(target, AesCryptFile::encrypt(log.readAll(), password), &failure))
            throw StateError(failure);
        return target;
    } catch (const std::exception &error) {
        logError(QStringLiteral("导出日志"), error);
        showToast(translate(QStringLiteral("导出失败")));
        return std::nullopt;
    }
}

QCoro::Task<> SettingAboutPanel::onVersionLongTap(QWidget *context)
{
    QPointer<QWidget> guard(context);
    QVariantMap repair {{QStringLiteral("title"), translate(QStringLiteral("数据修复"))},
                        {QStringLiteral("color"), AppTheme::googleRed()},
                        {QStringLiteral("value"), 1}};
    QVariantMap exportLog {{QStringLiteral("title"), translate(QStringLiteral("导出日志"))}, {QStringLiteral("value"), 2}};
    QCoro::Task<std::optional<QVariant>> asking
        = showActionSheetDialog(context, QStringLiteral("维护"), QVariantList {repair, exportLog});
    const std::optional<QVariant> chosen = co_await asking;
    if (!chosen)
        co_return;
    if (chosen->toInt() == 1) {
        AlertDialogOptions options;
        options.tipText = translate(QStringLiteral("请在官方开发人员指导下进行该操作"));
        QCoro::Task<std::optional<bool>> confirming = showAlertDialog(
            translate(QStringLiteral("数据修复")), translate(QStringLiteral("是否继续执行数据修复？")), options);
        if (co_await confirming != std::optional<bool>(true))
            co_return;
        LoadingGuard loading;
        const std::optional<QString> error = DB::instance().fixDB();
        loading.hide();
        if (!error) {
            showToast(translate(QStringLiteral("修复完成")));
            co_return;
        }
        AlertDialogOptions plain;
        plain.cancelText = QString();
        QCoro::Task<std::optional<bool>> telling
            = showAlertDialog(translate(QStringLiteral("错误信息")), *error, plain);
        co_await telling;
        co_return;
    }
    if (chosen->toInt() == 2)
        co_await SettingAboutPanel::exportLog();
}

QCoro::Task<std::optional<QString>> SettingAboutPanel::exportLog()
{
    const std::optional<QString> copy = encryptedLogCopy();
    if (!copy)
        co_return std::nullopt;
    FileDialogOptions where;
    where.title = translate(QStringLiteral("导出日志"));
    where.suggestedName = UserFileSave::fileNameFor(
        QStringLiteral("pimo_log_") + Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")), QStringLiteral("log"));
    const std::optional<QString> target = co_await UserFileSave::askLocation(std::move(where), QStringLiteral("log"));
    // The encrypted copy in the private folder goes whatever the answer.
    QFile encrypted(*copy);
    const QByteArray bytes = encrypted.open(QIODevice::ReadOnly) ? encrypted.readAll() : QByteArray();
    encrypted.close();
    FileUtil::deleteFile(*copy);
    if (!target) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return std::nullopt;
    }
    QString failure;
    if (bytes.isEmpty() || !writePrivateFileAtomically(*target, bytes, &failure)) {
        logError(QStringLiteral("导出日志"),
                 failure.isEmpty() ? QStringLiteral("the encrypted copy is empty") : failure);
        showToast(translate(QStringLiteral("导出失败")));
        co_return std::nullopt;
    }
    UserFileSave::showSaved(*target);
    co_return *target;
}
