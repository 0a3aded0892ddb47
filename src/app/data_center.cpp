/*
 * Keeps the one shared application state and ties it to the key-value store, the core layer and
 * the text formatters. Construction installs the core settings, builds the lock, version check,
 * profile upload and links, loads the stored profile and only then listens for changes, so later
 * profile and book changes flow back to the store. `initialize` comes afterwards: it fills in the
 * documents folder and installation id, opens the database and loads the fonts, then emits
 * `ready`, which `waitReady` awaits. The remaining getters work out language, colours and
 * background pictures from the current profile, the installed theme or the store, falling back to
 * fixed values.
 */
#include "app/data_center.h"

#include "app/app_lock.h"
#include "app/app_theme.h"
#include "app/document_links.h"
#include "app/profile_sync.h"
#include "app/version_check.h"
#include "app/profile/app_lock_code_store.h"
#include "common/translation_service.h"
#include "common/app_settings.h"
#include "core/core_settings.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/num_extension.h"
#include "common/random_id.h"
#include "common/toast.h"
#include "core/controllers/user_controller.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"
#include "core/managers/font_manager.h"
#include "core/managers/sound_manager.h"
#include "app/secure_application_controller.h"
#include "platform/key_value_store.h"
#include "platform/local_auth.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>

namespace {

using Json = nlohmann::ordered_json;

// Not set until `DataCenter::initialize` assigns it, so resolve paths through `documentsPath()`
// only after that call has begun.
QString g_documentsPath;

// These names are the keys of data already saved on devices. Renaming one makes the old entry
// unreachable: a different `kLocalUuid`, for example, would give an existing installation a new id
// at its next start.
const QString kStorageProfile = QStringLiteral("kStorageProfile");
const QString kStorageLastBookId = QStringLiteral("kStorageLastBookId");
const QString kLocalUuid = QStringLiteral("key_local_uuid");
const QString kUploadOverseas = QStringLiteral("key_upload_user_overseas_manual_v1");

KeyValueStore &store()
{
    return KeyValueStore::instance();
}

// Turns whatever the store returned into a usable profile. Anything but a JSON object, such as a
// missing or null entry, gives the defaults without a log entry; an object that `fromJson` rejects
// by throwing is logged first.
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

// Created at the first call and never deleted, so its destructor does not run at exit. Code
// reached from the constructor must not call `instance()`, because the static is still being
// initialised then; the parts are given `*this` instead.
DataCenter &DataCenter::instance()
{
    static DataCenter *center = new DataCenter();
    return *center;
}

// The records and managers read the profile through this.
class DataCenter::ProfileCoreSettings : public CoreSettings
{
public:
    explicit ProfileCoreSettings(DataCenter &center)
        : center_(center)
    {
    }

    // Each getter reads the live profile at the moment of the call, so a changed setting is seen
    // by the next caller without any notification.
    std::optional<QString> baseCurrency() const override { return profile().ext_setting.currency; }
    bool currencyEnable() const override { return profile().ext_setting.currencyEnable; }
    bool showsAllBook() const override { return profile().ext_setting.allBook; }
    std::optional<QString> allBookImage() const override { return profile().ext_setting.allBookImage; }
    QColor allBookColor() const override { return center_.allBookColor(); }
    IconStyle iconStyle() const override { return profile().icon_style; }
    QString languageCode() const override { return center_.languageCode(); }
    qint64 currentLocalBook() const override { return center_.currentLocalBook(); }
    QColor upColor() const override { return center_.upColor(); }
    QColor downColor() const override { return center_.downColor(); }
    std::optional<qint64> goldInterval() const override
    {
        // The constructor installs this object before it creates the version check, so a question
        // asked in between finds a null pointer and must get "no value".
        if (!center_.versionCheck_)
            return std::nullopt;
        const std::optional<AppConfig> config = center_.versionCheck_->config();
        return config ? config->goldInterval : std::nullopt;
    }

private:
    const ProfileBean &profile() const { return center_.profile_.get(); }

    DataCenter &center_;
};

DataCenter::DataCenter()
    : profile_(ProfileBean::fresh())
    , coreSettings_(std::make_unique<ProfileCoreSettings>(*this))
{
    // Installed first so that the parts created below can already ask for core settings. Only a
    // raw pointer is handed over; `coreSettings_` remains the owner.
    setCoreSettings(coreSettings_.get());
    DB::instance().setCurrentBookRefresher([this] { currentBookId_.refresh(); });
    // The order matters here: the links take a reference to the version check, and
    // `reloadStoredState` uses the lock, so each must exist beforehand.
    lock_ = std::make_unique<AppLock>(*this);
    versionCheck_ = std::make_unique<VersionCheck>(*this);
    profileSync_ = std::make_unique<ProfileSync>(*this);
    links_ = std::make_unique<DocumentLinks>(*versionCheck_);
    reloadStoredState();

    // Attached after the first load, so reading the profile at start-up does not go through this
    // listener. From here on, a notified change is saved whole and the lock re-evaluates its
    // secure setting.
    profile_.listen(this, [this](const ProfileBean &profile) {
        store().write(kStorageProfile, profile.toJson());
        lock_->onSecureSettingChanged();
    });

    currentBookId_.listen(this, [](qint64 bookId) {
        // While the book list is empty the id says nothing about the user's choice, so the last
        // stored book id is left untouched.
        if (!BookManager::instance().isEmpty())
            store().write(kStorageLastBookId, bookId);
    });

    // Amounts and dates are written the way the profile says.
    NumExtension::setSettingsProvider([this] {
        // Runs whenever the formatter asks for settings, so it reads the profile afresh rather
        // than capturing values at construction.
        const ProfileBean &current = profile_.get();
        NumFormatSettings settings;
        settings.twoDeciaml = current.bill_setting.twoDeciaml;
        // The number is the count of digits per group, and 0 means no grouping: 12345678 splits as
        // 12 345 678 with 3 and as 1234 5678 with 4.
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

DataCenter::~DataCenter()
{
    // The members are destroyed after this body, `coreSettings_` among them, so the pointer given
    // to the core layer is withdrawn while it is still valid.
    setCoreSettings(nullptr);
}

void DataCenter::reloadStoredState()
{
    // Profiles stored before the lock codes moved out of them may still hold
    // the codes in the clear: keep the lock working and drop the clear copy.
    const Json stored = store().read(kStorageProfile);
    // The codes are taken from the raw JSON, before it is parsed into a profile. The object test
    // comes first, so an absent or malformed entry never reaches the code store.
    const bool adopted = stored.is_object() && lock_->lockCodes().adoptStoredProfileCodes(stored);
    profile_.set(readStoredProfile(stored));
    // Written explicitly because the saving listener is not attached yet when the constructor
    // calls this method; otherwise the old entry would stay in the store.
    if (adopted)
        store().write(kStorageProfile, profile_.get().toJson());

    lock_->reloadStoredState();
    // Derived from the locale in force at the first question; asked again.
    cachedLanguageCode_.reset();
    // Called directly for the same reason: on the first load there is no profile listener to tell
    // the lock.
    lock_->onSecureSettingChanged();
}

QString DataCenter::makeLocalUuid()
{
    return randomId(21);
}

// There is no `co_await` in the body, so the work runs through within the call. A second call
// repeats the loading steps but does not emit `ready` again.
QCoro::Task<> DataCenter::initialize()
{
    logInfo(QStringLiteral("初始化数据库"), QStringLiteral("TIME"));
    g_documentsPath = directories().applicationDocumentsPath();

    localUuid_ = store().readString(kLocalUuid);
    // Only an installation without a stored id gets a new one; it is saved at once so that later
    // starts read the same value.
    if (localUuid_.isEmpty()) {
        localUuid_ = makeLocalUuid();
        store().write(kLocalUuid, localUuid_.toStdString());
    }

    loadDeviceInfo();
    DB::instance().ensureInitialized();

    logInfo(QStringLiteral("加载字体"), QStringLiteral("TIME"));
    FontManager::instance().init();
    // The flag is set before the signal, so a slot that asks `isReady()` already gets true. The
    // sound is loaded after the announcement and is not part of being ready.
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
    // `ready` is emitted just once, so a caller arriving later would wait forever without this
    // check.
    if (!ready_)
        co_await qCoro(this, &DataCenter::ready);
}

// Device information is optional: without a registered facility `deviceInfo_` keeps its value, and
// a thrown error is logged instead of stopping start-up.
void DataCenter::loadDeviceInfo()
{
    try {
        if (auto *facility = PlatformRegistry::instance().find<DeviceInfo>())
            deviceInfo_ = facility->deviceInformation();
    } catch (const std::exception &error) {
        logError(QStringLiteral("loadDeviceInfo"), error);
    }
}

// Asks the platform once and keeps the answer, including the empty one used when no facility is
// registered.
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
    // The condition groups as (not 0 and shared) ? 1 : id. So 0 stays 0, a shared book 7 becomes 1
    // and a local book 5 stays 5, whereas `currentLocalBook` also turns 0 into 1.
    return bookId != 0 && BookManager::instance().isSharedBook(bookId) ? 1 : bookId;
}

void DataCenter::setUploadOverseas(std::optional<bool> overseas)
{
    // Automatic is stored as the absence of the key, which keeps it distinct from a stored false.
    if (overseas)
        store().write(kUploadOverseas, *overseas);
    else
        store().remove(kUploadOverseas);
}

QString DataCenter::languageCode()
{
    if (const auto &language = profile_.get().app_setting.language; language && !language->isEmpty()) {
        // Dates and numbers go with the texts: a language picked in the
        // personalization page is applied before it is saved, and the
        // system's own change of locale wins over the setting for a while.
        const TranslationService &translations = TranslationService::instance();
        const std::optional<AppLocale> applied = translations.currentLocale();
        // The applied locale wins only if it has texts and differs from the saved choice;
        // otherwise the saved code is returned. This branch never touches the cache, so it follows
        // a language change immediately.
        if (applied && translations.hasMapFor(*applied) && applied->key() != AppLocale::fromLanguage(*language).key())
            return applied->key();
        return *language;
    }
    // Worked out once and kept until `reloadStoredState` clears it, since building the ICU
    // generator below is costly to repeat for each date.
    if (!cachedLanguageCode_) {
        // Without a language (none chosen and a system of the POSIX locale)
        // the texts show in the fallback language, and so do dates: never in
        // the formatter's default locale.
        const std::optional<AppLocale> locale = TranslationService::instance().currentLocale();
        const QString chosen = locale ? locale->languageCode() : QString();
        const bool none = chosen.isEmpty() || chosen == QLatin1String("c") || chosen == QLatin1String("posix");
        QString candidate = none ? QStringLiteral("zh_CN") : chosen;
        cachedLanguageCode_ = candidate;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(icu::Locale(candidate.toUtf8().constData()), status));
        if (U_SUCCESS(status) && generator) {
            // The pattern itself is discarded; the call only probes whether ICU can format dates
            // for this locale. ICU warnings, such as falling back to a parent locale, count as
            // success, so only a real error replaces the candidate with zh_CN.
            generator->getBestPattern(icu::UnicodeString("yMMMEd"), status);
        }
        if (U_FAILURE(status) || !generator)
            cachedLanguageCode_ = QStringLiteral("zh_CN");
    }
    return cachedLanguageCode_.value_or(QStringLiteral("zh_CN"));
}

// With a dark theme installed and `incomeColorInDark` off, amounts take the theme's body text
// colour instead of the chosen one. The same switch governs income and payout, and the test looks
// at the installed theme, not at the appearance setting.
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
    // The value is ARGB: alpha 0xDD is 221 of 255, a black about 87 % opaque.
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
    // Keeps the low 32 bits, so a colour saved as a signed number works too: -16777216 becomes
    // 0xFF000000, opaque black. A missing or non-integer entry has already returned white.
    return QColor::fromRgba(QRgb(value.get<qint64>() & 0xFFFFFFFF));
}

// Tries a web picture, then a local file, then the shipped picture. Only the web result carries
// retries, 5 of them 100 ms apart, and only the shipped one is tinted.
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
        // A reference that could not be resolved, or whose file is gone, falls through to the
        // shipped picture instead of giving a blank background.
        if (path && QFile::exists(*path))
            return {BackgroundPicture::Source::file, *path, std::nullopt, 0, 0};
    }
    return {BackgroundPicture::Source::asset, QStringLiteral("assets/images/daily.jpg"),
            AppTheme::instance().tintColor(), 0, 0};
}

// The picture in the profile takes precedence over the photo recorded in this device's store. The
// shipped fallback is left untinted here, unlike the one in `cashDecorationImage`.
BackgroundPicture DataCenter::savingBankBg() const
{
    const auto &saving = profile_.get().ext_setting.savingBg;
    if (saving && !saving->isEmpty())
        return {BackgroundPicture::Source::web, *saving, std::nullopt, 5, 100};
    if (const auto path = FileUtil::localImageFile(store().readString(QStringLiteral("saving_bank_photo"))))
        return {BackgroundPicture::Source::file, *path, std::nullopt, 0, 0};
    return {BackgroundPicture::Source::asset, QStringLiteral("assets/images/saving_bank_bg.jpg"), std::nullopt, 0, 0};
}

