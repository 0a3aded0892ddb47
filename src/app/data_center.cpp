#include "app/data_center.h"

#include "app/app_theme.h"
#include "app/profile/app_lock_code_store.h"
#include "app/translation_service.h"
#include "common/app_settings.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "core/controllers/user_controller.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"
#include "core/managers/font_manager.h"
#include "core/managers/sound_manager.h"
#include "features/setting/secure/secure_application_controller.h"
#include "platform/key_value_store.h"
#include "platform/local_auth.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

namespace {

using Json = nlohmann::ordered_json;

QString g_documentsPath;

const QString kStorageProfile = QStringLiteral("kStorageProfile");
const QString kStorageFaceIdEnable = QStringLiteral("kStorageFaceIdEnable");
const QString kStorageFaceIdFallback = QStringLiteral("kStorageFaceIdDevicePasswordFallback");
const QString kStorageLastBookId = QStringLiteral("kStorageLastBookId");
const QString kLocalUuid = QStringLiteral("key_local_uuid");
const QString kStorageServerProfile = QStringLiteral("key_storage_profile");
const QString kUploadOverseas = QStringLiteral("key_upload_user_overseas_manual_v1");

KeyValueStore &store()
{
    return KeyValueStore::instance();
}

ProfileBean readStoredProfile(const Json &stored)
{
    if (!stored.is_object())
        return ProfileBean::fresh();
    try {
        return ProfileBean::fromJson(stored);
    } catch (const std::exception &error) {
        // A stored profile this version cannot read: start from the defaults
        // rather than refuse to start; the broken copy is logged, not kept.
        logError(QStringLiteral("Stored profile unreadable, using defaults"), error);
        return ProfileBean::fresh();
    }
}

} // namespace

QString documentsPath()
{
    return g_documentsPath;
}

DataCenter &DataCenter::instance()
{
    static DataCenter *center = new DataCenter();
    return *center;
}

DataCenter::DataCenter()
    : profile_(ProfileBean::fresh())
{
    lockCodes_ = std::make_unique<AppLockCodeStore>(store());
    reloadStoredState();

    profile_.listen(this, [this](const ProfileBean &profile) {
        store().write(kStorageProfile, profile.toJson());
        onSecureSettingChanged();
    });

    faceIdEnable_.listen(this, [](bool on) { store().write(kStorageFaceIdEnable, on); });
    faceIdAllowDevicePassword_.listen(this, [](bool on) { store().write(kStorageFaceIdFallback, on); });

    currentBookId_.listen(this, [](qint64 bookId) {
        if (!BookManager::instance().isEmpty())
            store().write(kStorageLastBookId, bookId);
    });

    UserController::instance().uidObservable().listen(this, [this](qint64 uid) {
        if (uid <= 0)
            handleSignedOut();
    });

    // Amounts and dates are written the way the profile says.
    NumExtension::setSettingsProvider([this] {
        const ProfileBean &current = profile_.get();
        NumFormatSettings settings;
        settings.twoDeciaml = current.bill_setting.twoDeciaml;
        switch (current.bill_setting.amountGroupStyle) {
        case AmountGroupStyle::none:
            settings.amountGroupSize = 0;
            break;
        case AmountGroupStyle::thousand:
            settings.amountGroupSize = 3;
            break;
        case AmountGroupStyle::tenThousand:
            settings.amountGroupSize = 4;
            break;
        }
        settings.currencyEnable = current.ext_setting.currencyEnable;
        settings.currency = current.ext_setting.currency;
        return settings;
    });
    setDateTextContextProvider([this] {
        DateTextContext context;
        context.languageCode = languageCode();
        context.translate = [](const QString &text) { return ::translate(text); };
        return context;
    });
}

DataCenter::~DataCenter() = default;

void DataCenter::reloadStoredState()
{
    // Profiles stored before the lock codes moved out of them may still hold
    // the codes in the clear: keep the lock working and drop the clear copy.
    const Json stored = store().read(kStorageProfile);
    const bool adopted = stored.is_object() && lockCodes_->adoptStoredProfileCodes(stored);
    profile_.set(readStoredProfile(stored));
    if (adopted)
        store().write(kStorageProfile, profile_.get().toJson());

    faceIdEnable_.set(store().readBool(kStorageFaceIdEnable));
    const Json fallback = store().read(kStorageFaceIdFallback);
    faceIdAllowDevicePassword_.set(fallback.is_boolean() ? fallback.get<bool>() : true);
    // Derived from the locale in force at the first question; asked again.
    cachedLanguageCode_.reset();
    onSecureSettingChanged();
}

QString DataCenter::makeLocalUuid()
{
    static const QString kAlphabet = QStringLiteral("_-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString id;
    id.reserve(21);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < 21; ++i)
        id.append(kAlphabet.at(int(random->bounded(quint32(kAlphabet.size())))));
    return id;
}

QCoro::Task<> DataCenter::initialize()
{
    logInfo(QStringLiteral("初始化数据库"), QStringLiteral("TIME"));
    g_documentsPath = directories().applicationDocumentsPath();

    localUuid_ = store().readString(kLocalUuid);
    if (localUuid_.isEmpty()) {
        localUuid_ = makeLocalUuid();
        store().write(kLocalUuid, localUuid_.toStdString());
    }

    loadDeviceInfo();
    DB::instance().ensureInitialized();

    logInfo(QStringLiteral("加载字体"), QStringLiteral("TIME"));
    FontManager::instance().init();
    if (!ready_) {
        ready_ = true;
        Q_EMIT ready();
    }
    const std::optional<PcSetting> &desktop = profile_.get().ext_setting.pcSetting;
    SoundManager::instance().loadSound(desktop && desktop->audio ? *desktop->audio : QString());
    co_return;
}

QCoro::Task<> DataCenter::waitReady()
{
    if (!ready_)
        co_await qCoro(this, &DataCenter::ready);
}

void DataCenter::loadDeviceInfo()
{
    try {
        if (auto *facility = PlatformRegistry::instance().find<DeviceInfo>())
            deviceInfo_ = facility->deviceInformation();
    } catch (const std::exception &error) {
        logError(QStringLiteral("loadDeviceInfo"), error);
    }
}

PackageInformation DataCenter::getPackageInfo()
{
    if (!packageInfo_) {
        if (auto *facility = PlatformRegistry::instance().find<PackageInfo>())
            packageInfo_ = facility->packageInformation();
        else
            packageInfo_ = PackageInformation {};
    }
    return *packageInfo_;
}

Json DataCenter::profileRequestBody(const Json &base, const Json &current)
{
    Json body = Json::object();
    for (auto it = current.begin(); it != current.end(); ++it) {
        const auto old = base.find(it.key());
        if (old == base.end()) {
            body[it.key()] = it.value();
            continue;
        }
        const bool nested = (old->is_object() && it->is_object()) || (old->is_array() && it->is_array());
        if (!nested) {
            if (*old != *it)
                body[it.key()] = it.value();
            continue;
        }
        const bool isSection = it.key() == "bill_setting" || it.key() == "ext_setting" || it.key() == "app_setting";
        if (isSection && !Json::diff(*old, *it).empty())
            body[it.key()] = it.value();
    }
    body["cards"] = "[]";
    return body;
}

QCoro::Task<bool> DataCenter::syncProfile(bool tip)
{
    const Json storedBase = store().read(kStorageServerProfile);
    const Json base = storedBase.is_object() ? storedBase : Json::object();
    profile_.refresh();
    const Json current = profile_.get().toJson();
    Json body;
    try {
        body = profileRequestBody(base, current);
    } catch (const std::exception &error) {
        logError(QStringLiteral("syncProfile diff"), error);
        body = current;
    }
    if (!UserController::instance().logined() || !profileSender_)
        co_return true;
    const auto [ok, message] = co_await profileSender_(body);
    if (!ok && tip)
        showToast(message);
    co_return ok;
}

QCoro::Task<std::optional<bool>> DataCenter::checkVersion(bool force)
{
    if (!force && versionChecked_)
        co_return hasNewVersion_.get();
    std::optional<AppConfig> fetched;
    if (configFetcher_)
        fetched = co_await configFetcher_();
    // Only a configuration that arrived counts as checked, so one failed
    // fetch does not leave the whole run without it.
    if (fetched)
        versionChecked_ = true;
    appConfig_.set(fetched);
    notice_.set(fetched ? fetched->notice : std::nullopt);
    if (!fetched || !fetched->version) {
        hasNewVersion_.set(false);
        co_return std::nullopt;
    }
    bool isNumber = false;
    const int localBuild = getPackageInfo().buildNumber.toInt(&isNumber);
    const Version &version = *fetched->version;
    if (version.hasUpdateInfo)
        hasNewVersion_.set(version.hasUpdate);
    else
        hasNewVersion_.set(version.versionCode > 0 && version.versionCode > (isNumber ? localBuild : 0));
    co_return hasNewVersion_.get();
}

qint64 DataCenter::currentLocalBook() const
{
    const qint64 bookId = currentBookId_.get();
    if (bookId == 0 || BookManager::instance().isSharedBook(bookId))
        return 1;
    return bookId;
}

qint64 DataCenter::currentLocalBookOrAll() const
{
    const qint64 bookId = currentBookId_.get();
    return bookId != 0 && BookManager::instance().isSharedBook(bookId) ? 1 : bookId;
}

bool DataCenter::hasSecure() const
{
    return lockCodes_->isLockOn() || faceIdEnable_.get();
}

AppLockCodeStore &DataCenter::lockCodes()
{
    return *lockCodes_;
}

SecureApplicationController &DataCenter::secureController()
{
    if (!secureController_) {
        secureController_ = std::make_unique<SecureApplicationController>();
        secureController_->setLockImmediately(profile_.get().ext_setting.lockImmediately);
        secureController_->setBlur(profile_.get().ext_setting.blur);
        onSecureSettingChanged();
    }
    return *secureController_;
}

void DataCenter::onSecureSettingChanged()
{
    if (!secureController_)
        return; // applied when the controller is built
    if (hasSecure()) {
        secureController_->secure();
    } else {
        secureController_->open();
        if (secureController_->locked())
            secureController_->unlock();
    }
}

bool DataCenter::setPinCode(const QString &code)
{
    const bool stored = lockCodes_->setPin(code);
    onSecureSettingChanged();
    return stored;
}

bool DataCenter::setGestureCode(const QString &code)
{
    const bool stored = lockCodes_->setGesture(code);
    onSecureSettingChanged();
    return stored;
}

void DataCenter::setFaceIdEnable(bool on)
{
    faceIdEnable_.set(on);
    onSecureSettingChanged();
}

void DataCenter::setFaceIdAllowDevicePassword(bool on)
{
    faceIdAllowDevicePassword_.set(on);
}

void DataCenter::setLockImmediately(bool on)
{
    ProfileBean profile = profile_.get();
    profile.ext_setting.lockImmediately = on;
    profile_.set(profile);
    syncProfile();
    secureController().setLockImmediately(on);
}

void DataCenter::setSecureBlur(bool on)
{
    ProfileBean profile = profile_.get();
    profile.ext_setting.blur = on;
    profile_.set(profile);
    syncProfile();
    secureController().setBlur(on);
}

QCoro::Task<> DataCenter::secureLock()
{
    if (faceIdEnable_.get()) {
        bool usable = false;
        if (auto *auth = PlatformRegistry::instance().find<LocalAuthentication>())
            usable = co_await auth->canCheckBiometrics();
        if (!usable) {
            setFaceIdEnable(false);
            showToast(translate(QStringLiteral("设备不支持人脸或指纹识别")));
        }
    }
    if (!hasSecure())
        co_return;
    SecureApplicationController &controller = secureController();
    controller.secure();
    controller.lockIfSecured(true);
    if (faceIdEnable_.get())
        QTimer::singleShot(0, &controller, [&controller] { controller.tryUnlockWithFaceId(); });
}

void DataCenter::tryStartupSecureLockIfNeeded()
{
    if (startupLockApplied_ || !hasSecure() || profile_.get().quick_bill)
        return;
    startupLockApplied_ = true;
    logInfo(QStringLiteral("tryStartupSecureLock"), QStringLiteral("secure"));
    secureLock();
}

void DataCenter::syncSecureStateWithProfile()
{
    onSecureSettingChanged();
    SecureApplicationController &controller = secureController();
    controller.setLockImmediately(profile_.get().ext_setting.lockImmediately);
    controller.setBlur(profile_.get().ext_setting.blur);
    tryStartupSecureLockIfNeeded();
    controller.touchUnlockBaselineIfNeeded();
}

void DataCenter::securePause()
{
    secureController().pause();
}

void DataCenter::secureUnpause()
{
    QTimer::singleShot(500, this, [this] { secureController().unpause(); });
}

void DataCenter::handleSignedOut()
{
    startupLockApplied_ = false;
}

void DataCenter::setUploadOverseas(std::optional<bool> overseas)
{
    if (overseas)
        store().write(kUploadOverseas, *overseas);
    else
        store().remove(kUploadOverseas);
}

QString DataCenter::languageCode()
{
    if (const auto &language = profile_.get().app_setting.language)
        return *language;
    if (!cachedLanguageCode_) {
        const std::optional<AppLocale> locale = TranslationService::instance().currentLocale();
        QString candidate = locale ? locale->languageCode() : QStringLiteral("zh_CN");
        cachedLanguageCode_ = candidate;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icu::Locale(candidate.toUtf8().constData()), status));
        if (U_SUCCESS(status) && generator) {
            generator->getBestPattern(icu::UnicodeString("yMMMEd"), status);
        }
        if (U_FAILURE(status) || !generator)
            cachedLanguageCode_ = QStringLiteral("zh_CN");
    }
    return cachedLanguageCode_.value_or(QStringLiteral("zh_CN"));
}

std::optional<QColor> DataCenter::amountColor(const QColor &setting) const
{
    const AppSetting &app = profile_.get().app_setting;
    if (AppTheme::instance().installed().dark && !app.incomeColorInDark)
        return AppTheme::instance().installed().largeBodyText;
    return setting;
}

std::optional<QColor> DataCenter::incomeColor() const
{
    return amountColor(profile_.get().app_setting.incomeColor);
}

std::optional<QColor> DataCenter::payoutColor() const
{
    return amountColor(profile_.get().app_setting.payoutColor);
}

QColor DataCenter::upColor() const
{
    return incomeColor().value_or(QColor::fromRgba(0xFF4CAF50));
}

QColor DataCenter::downColor() const
{
    return payoutColor().value_or(QColor::fromRgba(0xFFF44336));
}

QColor DataCenter::allBookColor() const
{
    return profile_.get().ext_setting.allBookColor.value_or(QColor::fromRgba(0xDD000000));
}

QColor DataCenter::cashColor() const
{
    return profile_.get().ext_setting.cashColor().value_or(QColor::fromRgba(0xDD000000));
}

QColor DataCenter::savingBankColor() const
{
    const Json value = store().read(QStringLiteral("saving_bank_color"));
    if (!value.is_number_integer())
        return QColor::fromRgba(0xFFFFFFFF);
    return QColor::fromRgba(QRgb(value.get<qint64>() & 0xFFFFFFFF));
}

BackgroundPicture DataCenter::cashDecorationImage() const
{
    const auto &config = profile_.get().ext_setting.cashBackgroudConfig;
    const QString reference = config && config->bg ? *config->bg : QString();
    if (!reference.isEmpty() && reference.startsWith(QStringLiteral("https:/")))
        return {BackgroundPicture::Source::web, reference, std::nullopt, 5, 100};
    if (!reference.isEmpty()) {
        // The reference travels with the synced profile and themes: a "file:"
        // one may only name a picture inside the local store.
        const std::optional<QString> path = reference.startsWith(QLatin1String(FileUtil::kLocalImagePrefix))
            ? FileUtil::localImageFile(reference)
            : std::optional<QString>(reference);
        if (path && QFile::exists(*path))
            return {BackgroundPicture::Source::file, *path, std::nullopt, 0, 0};
    }
    return {BackgroundPicture::Source::asset, QStringLiteral("assets/images/daily.jpg"),
            AppTheme::instance().tintColor(), 0, 0};
}

BackgroundPicture DataCenter::savingBankBg() const
{
    const auto &saving = profile_.get().ext_setting.savingBg;
    if (saving && !saving->isEmpty())
        return {BackgroundPicture::Source::web, *saving, std::nullopt, 5, 100};
    if (const auto path = FileUtil::localImageFile(store().readString(QStringLiteral("saving_bank_photo"))))
        return {BackgroundPicture::Source::file, *path, std::nullopt, 0, 0};
    return {BackgroundPicture::Source::asset, QStringLiteral("assets/images/saving_bank_bg.jpg"), std::nullopt, 0, 0};
}

QString DataCenter::link(const std::optional<QString> &configured, const QString &siteKey, const QString &path) const
{
    if (const auto &config = appConfig_.get(); config && configured)
        return *configured;
    return AppSettings::instance().value(siteKey) + path;
}

QString DataCenter::helpDocUrl() const
{
    const auto &config = appConfig_.get();
    return link(config ? config->helpDoc : std::nullopt, QStringLiteral("help_doc_site"),
                QStringLiteral("/web/#/610215710/147616302"));
}

QString DataCenter::importDocUrl() const
{
    const auto &config = appConfig_.get();
    return link(config ? config->importDoc : std::nullopt, QStringLiteral("help_doc_site"),
                QStringLiteral("/web/#/610215710/147616306"));
}

QString DataCenter::webdavDocUrl() const
{
    const auto &config = appConfig_.get();
    return link(config ? config->webdavDoc : std::nullopt, QStringLiteral("help_doc_site"),
                QStringLiteral("/web/#/610215710/147616310"));
}

QString DataCenter::cashDocUrl() const
{
    const auto &config = appConfig_.get();
    return link(config ? config->cashDoc : std::nullopt, QStringLiteral("help_doc_site"),
                QStringLiteral("/web/#/610215710/147616311"));
}

QString DataCenter::shareBookDocUrl() const
{
    const auto &config = appConfig_.get();
    if (config && config->shareDoc)
        return *config->shareDoc;
    return helpDocUrl();
}

QString DataCenter::policyDocUrl() const
{
    const auto &config = appConfig_.get();
    return link(config ? config->policyDoc : std::nullopt, QStringLiteral("legal_doc_site"),
                QStringLiteral("/web/#/685812136"));
}

QString DataCenter::protocolDocUrl() const
{
    const auto &config = appConfig_.get();
    return link(config ? config->protocolDoc : std::nullopt, QStringLiteral("legal_doc_site"),
                QStringLiteral("/web/#/685812140"));
}

QString DataCenter::utilHost() const
{
    const auto &config = appConfig_.get();
    if (config && config->utilHost)
        return *config->utilHost;
    QString host = AppSettings::instance().value(QStringLiteral("util_host"));
    if (!host.endsWith(QLatin1Char('/')))
        host += QLatin1Char('/');
    return host;
}

QString DataCenter::typeIconZipped() const
{
    const auto &config = appConfig_.get();
    return link(config ? config->typeIconGz : std::nullopt, QStringLiteral("static_site"),
                QStringLiteral("/types/type.gz"));
}

QString DataCenter::sharedBillUrl(const QString &resourceId) const
{
    return AppSettings::instance().value(QStringLiteral("share_page_site")) + QStringLiteral("/bills.html?uid=")
        + QString::number(UserController::instance().uid()) + QStringLiteral("&resId=") + resourceId;
}
