#pragma once

#include "core/http/webdav_file_info.h"
#include "core/managers/webdav_manager.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class MyListTile;
class QLabel;
class QVBoxLayout;
class TextController;
class ZyCupertinoButton;
class ZyCupertinoSwitch;
class ZyTextField;

// Enters and tests the connection to the user's WebDAV server. An address
// in plain http (other than this computer) would carry the password in the
// clear, so the user is asked before it is tried.
class WebdavConfigDialog : public QWidget
{
    Q_OBJECT
public:
    explicit WebdavConfigDialog(const std::optional<WebdavConfig> &config, QWidget *parent = nullptr);

    // The new settings once they passed the test; none for "取消".
    static QCoro::Task<std::optional<WebdavConfig>> show(QWidget *context, std::optional<WebdavConfig> config);

    static constexpr int kMaxWidth = 400;

    // Whether the address sends the password unencrypted to another computer.
    static bool isCleartextAddress(const QString &address);

    ZyTextField *hostField() const { return fields_[0]; }
    ZyTextField *userField() const { return fields_[1]; }
    ZyTextField *passwordField() const { return fields_[2]; }
    ZyTextField *rootField() const { return fields_[3]; }
    ZyCupertinoButton *cancelButton() const { return cancel_; }
    ZyCupertinoButton *saveButton() const { return save_; }
    bool isTesting() const { return testing_; }
    // The settings that passed the test, kept beyond the dialog's life.
    std::shared_ptr<std::optional<WebdavConfig>> result() const { return result_; }

    QCoro::Task<> testAndSave();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    TextController *controllers_[4] {};
    ZyTextField *fields_[4] {};
    ZyCupertinoButton *cancel_ = nullptr;
    ZyCupertinoButton *save_ = nullptr;
    bool testing_ = false;
    std::shared_ptr<std::optional<WebdavConfig>> result_ = std::make_shared<std::optional<WebdavConfig>>();
};

// The automatic backup and the photo storage of the WebDAV settings; every
// change is stored at once. A configuration must exist while it is open.
class WebdavSettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit WebdavSettingPage(QWidget *parent = nullptr);

    // Opens the page in a dialog titled "WebDav高级配置" and returns at once.
    static void show(QWidget *context);

    ZyCupertinoSwitch *autoBackupSwitch() const { return autoBackup_; }
    ZyCupertinoSwitch *saveImageSwitch() const { return saveImage_; }
    MyListTile *intervalRow() const { return interval_; }
    MyListTile *limitRow() const { return limit_; }
    MyListTile *qualityRow() const { return quality_; }

    // The wheel's entries and where each opens for a configuration.
    static QStringList intervalEntries();
    static QStringList limitEntries();
    static int intervalIndex(const WebdavConfig &config);
    static int limitIndex(const WebdavConfig &config);

    QCoro::Task<> chooseInterval();
    QCoro::Task<> chooseLimit();
    QCoro::Task<> chooseQuality();

private:
    void rebuild();
    void change(const std::function<void(WebdavConfig &)> &edit);

    QVBoxLayout *column_ = nullptr;
    QPointer<QWidget> body_;
    ZyCupertinoSwitch *autoBackup_ = nullptr;
    ZyCupertinoSwitch *saveImage_ = nullptr;
    MyListTile *interval_ = nullptr;
    MyListTile *limit_ = nullptr;
    MyListTile *quality_ = nullptr;
};

// Lists the backup files of the WebDAV root folder, newest first, and
// completes with the one the user taps.
class WebdavChooseFile : public QWidget
{
    Q_OBJECT
public:
    explicit WebdavChooseFile(QWidget *parent = nullptr);

    static QCoro::Task<std::optional<WebdavFileInfo>> show(QWidget *context);

    static constexpr int kMaxWidth = 400;

    // "yMMMd", the abbreviated weekday and the 24-hour time, in `language`.
    static QString formatTime(const QDateTime &time, const QString &language);

    // Asks the server again and redraws; done once the answer arrived.
    QCoro::Task<> reload();
    const QList<WebdavFileInfo> &files() const { return files_; }
    QList<QWidget *> rows() const { return rows_; }
    QWidget *emptyView() const { return empty_; }
    bool isLoaded() const { return loaded_; }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showFiles();

    QVBoxLayout *body_ = nullptr;
    QWidget *empty_ = nullptr;
    QWidget *list_ = nullptr;
    QList<QWidget *> rows_;
    QList<WebdavFileInfo> files_;
    bool loaded_ = false;
    bool asked_ = false;
    std::shared_ptr<std::optional<WebdavFileInfo>> result_ = std::make_shared<std::optional<WebdavFileInfo>>();
};
