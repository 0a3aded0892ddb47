#pragma once

#include "core/beans/profile/profile_bean.h"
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

class AppLock;
class DocumentLinks;
class ProfileSync;
class VersionCheck;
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
// user's profile, this installation's identity, package and device
// information and the presentation values derived from the profile; the
// application lock, the version check, the profile upload and the document
// links are parts of their own, reached through it.
class DataCenter : public QObject
{
    Q_OBJECT
public:
    static DataCenter &instance();

    // Observable state.
    Observable<qint64> &currentBookId() { return currentBookId_; }
    Observable<ProfileBean> &profile() { return profile_; }

    QString localUuid() const { return localUuid_; }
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

    // The current book unless it is shared or the all-books view (then 1).
    qint64 currentLocalBook() const;
    // 1 for a shared current book, else the current book (0 stays 0).
    qint64 currentLocalBookOrAll() const;

    // The parts of the shared state that are separate concerns.
    AppLock &lock() { return *lock_; }
    VersionCheck &versionCheck() { return *versionCheck_; }
    ProfileSync &profileSync() { return *profileSync_; }
    const DocumentLinks &links() const { return *links_; }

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

    // The random installation id: 21 characters of the URL-safe alphabet.
    static QString makeLocalUuid();

    ~DataCenter() override;

Q_SIGNALS:
    void ready();

private:
    class ProfileCoreSettings;

    DataCenter();
    std::optional<QColor> amountColor(const QColor &setting) const;

    Observable<qint64> currentBookId_ {1};
    QString localUuid_;
    std::optional<PackageInformation> packageInfo_;
    Observable<ProfileBean> profile_;
    std::optional<QString> cachedLanguageCode_;
    std::optional<DeviceInformation> deviceInfo_;
    bool ready_ = false;
    std::unique_ptr<AppLock> lock_;
    std::unique_ptr<VersionCheck> versionCheck_;
    std::unique_ptr<ProfileSync> profileSync_;
    std::unique_ptr<DocumentLinks> links_;
    std::unique_ptr<ProfileCoreSettings> coreSettings_;
};

// The documents folder, set by DataCenter::initialize; "file:" picture
// references are relative to it.
QString documentsPath();
