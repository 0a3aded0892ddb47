#pragma once

#include "common/observable.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MyListTile;
class QLabel;
class QHBoxLayout;

// What the settings page's version row shows once the update check is over.
struct VersionMenuState
{
    QString versionName;
    bool updateAvailable = false;

    bool operator==(const VersionMenuState &) const = default;
};

// The settings page's update check, run once per page and shared by the
// version row and its tap: the package's version, and whether the server
// offers a newer one. The main window's update badge follows the answer; a
// failed check counts as no update.
class VersionMenuCheck : public QObject
{
    Q_OBJECT
public:
    // Answers whether a newer version exists; throws when the check fails.
    using Checker = std::function<QCoro::Task<bool>()>;

    explicit VersionMenuCheck(QObject *parent = nullptr);
    // The check through the main window's update service, or `checker`.
    void start(Checker checker = {});

    const std::optional<VersionMenuState> &state() const { return state_.get(); }
    Observable<std::optional<VersionMenuState>> &stateObservable() { return state_; }
    // Completes once the check is over; none when this object went away first.
    QCoro::Task<std::optional<VersionMenuState>> wait();

    // Whether the main window's service sees a newer version.
    static QCoro::Task<bool> checkWithService();

private:
    QCoro::Task<> run(Checker checker);

    bool started_ = false;
    Observable<std::optional<VersionMenuState>> state_;
};

// "关于": the platform picture, "访问官网" (the "website_url" setting, https
// only; without one the row is hidden), the privacy policy in the in-app web
// page, the version with its "新版本" mark (shown once the check is over; a tap
// opens the update dialog when there is one, a long press, the menu key or
// Shift+F10 the maintenance menu), and the version history.
class SettingAboutPanel : public QWidget
{
    Q_OBJECT
public:
    // `check` is the settings page's; none: the panel runs its own.
    explicit SettingAboutPanel(VersionMenuCheck *check = nullptr, QWidget *parent = nullptr);

    MyListTile *websiteTile() const { return website_; }
    MyListTile *policyTile() const { return policy_; }
    MyListTile *versionTile() const { return version_; }
    MyListTile *historyTile() const { return history_; }
    // The version row's trailing text ("v" and the name), empty until the check is over.
    QString versionText() const;
    bool showsNewVersionMark() const;

    // The version row's text for a finished check: "v" and the name; empty
    // without a name.
    static QString versionLabelText(const VersionMenuState &state);
    // The address "访问官网" opens; none unless the setting is an https address with a host.
    static std::optional<QUrl> websiteUrl();

    // The version history in a dialog of its own; completes when it closes.
    static QCoro::Task<> showVersionHistory(QWidget *context);
    // The maintenance menu ("维护"): data repair and the log export.
    static QCoro::Task<> onVersionLongTap(QWidget *context);
    // Flushes the log and writes it, encrypted with the backup files'
    // password, to a new file in the temporary folder; none without a log
    // (toast "没有日志") or on failure (toast "导出失败").
    static std::optional<QString> encryptedLogCopy();
    // The encrypted log, written where the user chooses in a save dialog;
    // the saved path, none when cancelled or failed (each told).
    static QCoro::Task<std::optional<QString>> exportLog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> onVersionTap();
    void showVersionState();

    QPointer<VersionMenuCheck> check_;
    MyListTile *website_ = nullptr;
    MyListTile *policy_ = nullptr;
    MyListTile *version_ = nullptr;
    MyListTile *history_ = nullptr;
    QLabel *versionLabel_ = nullptr;
    QLabel *newVersionMark_ = nullptr;
};
