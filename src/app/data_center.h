#pragma once

#include "app/profile/profile_bean.h"
#include "common/observable.h"
#include "core/beans/app_config.h"
#include "platform/device_info.h"
#include "platform/package_info.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>

class SecureApplicationController;
class AppLockCodeStore;
class QWidget;

// Where a background picture comes from: a web address, a local file or a
// picture shipped with the application (optionally tinted with the theme's
// tint in the "color" blend mode). Always drawn to cover its area.
struct BackgroundPicture
{
    enum class Source { web, file, asset };

    Source source = Source::asset;
    QString location;
    std::optional<QColor> tintFilter;
    int retries = 0;
    int retryDelayMs = 0;
};

// The state every part of the application shares: the current book, the
// user's profile, the application-lock flags and controller, this
// installation's identity, package and device information, and the server
// configuration with the version check derived from it.
class DataCenter : public QObject
{
    Q_OBJECT
public:
    static DataCenter &instance();

    // Observable state.
    Observable<qint64> &currentBookId() { return currentBookId_; }
    Observable<bool> &faceIdEnable() { return faceIdEnable_; }
    Observable<bool> &faceIdAllowDevicePassword() { return faceIdAllowDevicePassword_; }
    Observable<bool> &hasNewVersion() { return hasNewVersion_; }
    Observable<std::optional<NoticeBean>> &notice() { return notice_; }
    Observable<std::optional<AppConfig>> &appConfig() { return appConfig_; }
    Observable<ProfileBean> &profile() { return profile_; }

    QString localUuid() const { return localUuid_; }
    bool startupLockApplied() const { return startupLockApplied_; }
    bool versionChecked() const { return versionChecked_; }
    std::optional<DeviceInformation> deviceInfo() const { return deviceInfo_; }
    std::optional<QDateTime> selectedDay;

    // Start-up loading: documents folder, installation id, device
    // information, the database, fonts, then the record sound.
    QCoro::Task<> initialize();
    bool isReady() const { return ready_; }
    // Completes once `initialize` loaded the database and the fonts.
    QCoro::Task<> waitReady();

    // Reads the profile and the biometric-lock flags again from the key-value
    // store, the defaults where it holds none: what start-up read, once the
    // store or the database behind it was replaced.
    void reloadStoredState();

    void loadDeviceInfo();
    PackageInformation getPackageInfo();

    // Stores the profile and sends what changed to the server when signed in;
    // true when nothing needed sending or the server took it.
    QCoro::Task<bool> syncProfile(bool tip = true);
    // Fetches the server configuration once per run (again with `force`);
    // whether a newer version exists, none without configuration.
    QCoro::Task<std::optional<bool>> checkVersion(bool force = false);
    std::optional<AppConfig> config() const { return appConfig_.get(); }

    // The current book unless it is shared or the all-books view (then 1).
    qint64 currentLocalBook() const;
    // 1 for a shared current book, else the current book (0 stays 0).
    qint64 currentLocalBookOrAll() const;

    // The application lock.
    bool hasSecure() const;
    SecureApplicationController &secureController();
    AppLockCodeStore &lockCodes();
    bool setPinCode(const QString &code);
    bool setGestureCode(const QString &code);
    void setFaceIdEnable(bool on);
    void setFaceIdAllowDevicePassword(bool on);
    void setLockImmediately(bool on);
    void setSecureBlur(bool on);
    QCoro::Task<> secureLock();
    void tryStartupSecureLockIfNeeded();
    void syncSecureStateWithProfile();
    void securePause();
    void secureUnpause();
    // The user signed out: the next sign-in may lock again.
    void handleSignedOut();

    // The upload line: true overseas, false domestic, none automatic.
    void setUploadOverseas(std::optional<bool> overseas);

    // Presentation values derived from the profile.
    QString languageCode();
    std::optional<QColor> incomeColor() const;
    std::optional<QColor> payoutColor() const;
    QColor upColor() const;
    QColor downColor() const;
    QColor allBookColor() const;
    QColor cashColor() const;
    QColor savingBankColor() const;
    BackgroundPicture cashDecorationImage() const;
    BackgroundPicture savingBankBg() const;
    IconStyle iconStyle() const { return profile_.get().icon_style; }

    // Links to the help and legal documents and the service addresses: the
    // server configuration's value when present (even an empty one), else the
    // configured site with its fixed path.
    QString helpDocUrl() const;
    QString importDocUrl() const;
    QString webdavDocUrl() const;
    QString cashDocUrl() const;
    QString shareBookDocUrl() const;
    QString policyDocUrl() const;
    QString protocolDocUrl() const;
    QString utilHost() const;
    QString typeIconZipped() const;
    QString sharedBillUrl(const QString &resourceId) const;

    // The random installation id: 21 characters of the URL-safe alphabet.
    static QString makeLocalUuid();

    // The body sent to the server for the profile: what changed against
    // `base`, each changed settings section whole, "cards" as "[]".
    static nlohmann::ordered_json profileRequestBody(const nlohmann::ordered_json &base,
                                                     const nlohmann::ordered_json &current);

    // Hooks the network layer installs: the configuration request and the
    // profile upload. Without them nothing is fetched or sent.
    using ConfigFetcher = std::function<QCoro::Task<std::optional<AppConfig>>()>;
    using ProfileSender = std::function<QCoro::Task<std::pair<bool, QString>>(nlohmann::ordered_json)>;
    void setConfigFetcher(ConfigFetcher fetcher) { configFetcher_ = std::move(fetcher); }
    void setProfileSender(ProfileSender sender) { profileSender_ = std::move(sender); }

    ~DataCenter() override;

Q_SIGNALS:
    void ready();

private:
    DataCenter();
    void onSecureSettingChanged();
    std::optional<QColor> amountColor(const QColor &setting) const;
    QString link(const std::optional<QString> &configured, const QString &siteKey, const QString &path) const;

    Observable<qint64> currentBookId_ {1};
    Observable<bool> faceIdEnable_ {false};
    Observable<bool> faceIdAllowDevicePassword_ {true};
    QString localUuid_;
    bool startupLockApplied_ = false;
    Observable<bool> hasNewVersion_ {false};
    Observable<std::optional<NoticeBean>> notice_;
    Observable<std::optional<AppConfig>> appConfig_;
    std::optional<PackageInformation> packageInfo_;
    Observable<ProfileBean> profile_;
    std::optional<QString> cachedLanguageCode_;
    std::optional<DeviceInformation> deviceInfo_;
    bool ready_ = false;
    bool versionChecked_ = false;
    std::unique_ptr<SecureApplicationController> secureController_;
    std::unique_ptr<AppLockCodeStore> lockCodes_;
    ConfigFetcher configFetcher_;
    ProfileSender profileSender_;
};

// The documents folder, set by DataCenter::initialize; "file:" picture
// references are relative to it.
QString documentsPath();
