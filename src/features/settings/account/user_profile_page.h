#pragma once

#include "common/observable.h"
#include "core/beans/user_bind_info.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class MyListTile;
class QVBoxLayout;

// The signed-in user's account: avatar, nickname, registration date, id,
// password, the login bindings and the two ways out (sign out, delete the
// account). Every change goes to the server at once; the page keeps only
// the current bindings.
class UserProfilePage : public QWidget
{
    Q_OBJECT
public:
    // Where the page stands: the settings pane's account content (no own
    // title, the pane scrolls it), or the main window's headerless dialog
    // (its own close cross, Escape closes).
    enum class Mode { pane, dialog };

    explicit UserProfilePage(Mode mode = Mode::pane, QWidget *parent = nullptr);

    // The page in the main window's dialog, without a header.
    static QCoro::Task<> showDialog(QWidget *context);

    Mode mode() const { return mode_; }
    Observable<UserBindInfo> &bindings() { return bindings_; }

    QCoro::Task<> load();
    QCoro::Task<> onImageTap();
    QCoro::Task<> onAppleTap();
    QCoro::Task<> onNickTap();
    // Kind 1: the mobile number, 2: the e-mail address.
    QCoro::Task<> onBindingTap(int kind);
    QCoro::Task<> onLogoutTap();
    QCoro::Task<> onLogoffTap();

    // The row named `name` ("headRow", "nickRow", …), none when not shown.
    MyListTile *row(const QString &name) const;

private:
    void rebuild();
    MyListTile *headWidget();
    MyListTile *nickWidget();
    MyListTile *registerWidget();
    MyListTile *idWidget();
    MyListTile *resetPwdWidget();
    MyListTile *initPwdWidget();
    MyListTile *usernameWidget();
    MyListTile *wechatWidget();
    MyListTile *qqWidget();
    MyListTile *appleWidget();
    MyListTile *mobileWidget();
    MyListTile *mailWidget();
    MyListTile *statusRow(const QString &title, bool bound, const char *name, std::function<void()> onTap);
    QCoro::Task<> changeAvatar(QString path);

    const Mode mode_;
    Observable<UserBindInfo> bindings_;
    QVBoxLayout *content_;
    bool busy_ = false;
};
