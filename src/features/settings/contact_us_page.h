#pragma once

#include "core/beans/app_config.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class MyListTile;
class QLabel;

// The ways to reach the makers: the support e-mail, the QQ group, the
// Xiaohongshu account, the WeChat account and the WeChat group. The
// deployment's settings give the address, the profile link and the group's
// join key ("contact_email", "redbook_profile_url", "qq_group_key"; an empty
// one hides its row); the server's configuration gives the rest. Embedded in
// the settings page the card has no side margin; in its dialog 12.
class ContactUsPage : public QWidget
{
    Q_OBJECT
public:
    explicit ContactUsPage(bool embedded = false, QWidget *parent = nullptr);

    // The page in a "联系我们" dialog over the window of `context` (none: the
    // current window); does not wait.
    static void show(QWidget *context = nullptr);
    // Its opener for the contact buttons of other screens.
    static void install();

    MyListTile *mailTile() const { return mail_; }
    MyListTile *qqTile() const { return qq_; }
    MyListTile *redbookTile() const { return redbook_; }
    MyListTile *wechatIdTile() const { return wechatId_; }
    MyListTile *wechatGroupTile() const { return wechatGroup_; }

    // The group number when the QQ row shows: a loaded configuration with a
    // number and a "wechat_service" of decimal digits only.
    static std::optional<QString> qqGroupOf(const std::optional<AppConfig> &config);
    // The group-card link, its query in the fixed order.
    static QUrl qqGroupUrl(const QString &groupNo, const QString &key);
    // The WeChat group picture's address when it is an https one.
    static std::optional<QUrl> wechatGroupUrl(const std::optional<AppConfig> &config);

    void onMail();
    void onQQGroup();
    void onRedbook();
    void onWechatId();
    // The group dialog; completes when it closes.
    QCoro::Task<> showWechatGroup();

private:
    void rebuild();

    bool embedded_ = false;
    MyListTile *mail_ = nullptr;
    MyListTile *qq_ = nullptr;
    MyListTile *redbook_ = nullptr;
    MyListTile *wechatId_ = nullptr;
    MyListTile *wechatGroup_ = nullptr;
};

// The WeChat group dialog's body: the QR picture (fetching the configuration
// first when it lacks one), the note and "保存二维码".
class WechatGroupView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxPictureBytes = 20 * 1024 * 1024;

    explicit WechatGroupView(QWidget *parent = nullptr);

    QLabel *picture() const { return picture_; }
    bool hasPicture() const;
    // Completes once the picture was loaded or given up.
    QCoro::Task<> load();
    QCoro::Task<> onSaveGallery();

private:
    QLabel *picture_ = nullptr;
    bool loaded_ = false;
    QCoro::Task<> loading();
};
