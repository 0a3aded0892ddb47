/*
 * Shows the signed-in user's account page, with profile data, password, bindings, sign-out and
 * account deletion, and runs the action behind each row. The rows are drawn from three observed
 * sources, namely bindings_, the held profile and the controller's user, and a change in one of
 * them makes rebuild() replace the whole content. Actions therefore don't edit rows: they change
 * the held data or call load(), and the listeners redraw. Most actions are coroutines that outlast
 * a tap, so they keep a QPointer to the page and test it after waiting before they use its
 * members.
 */
#include "features/settings/account/user_profile_page.h"
#include "widgets/theme_follow.h"

#include "app/app_lock.h"
#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/profile/profile_bean.h"
#include "core/controllers/user_controller.h"
#include "core/http/apis.h"
#include "core/http/image_apis.h"
#include "core/http/response_bean.h"
#include "features/auth/login/login_parts.h"
#include "features/home/home_account_services.h"
#include "features/settings/account/bind_mobile_mail_dialog.h"
#include "features/settings/account/init_password_dialog.h"
#include "features/settings/account/reset_password_page.h"
#include "features/settings/account/set_username_page.h"
#include "platform/apple_sign_in.h"
#include "platform/file_picker.h"
#include "platform/platform_registry.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/important_reminder_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_image.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The largest picture file the avatar change reads.
constexpr qint64 kMaxAvatarFileBytes = 20LL * 1024 * 1024;

// Runs a page action from a tap.
std::function<void()> profileRuns(QPointer<UserProfilePage> page, QCoro::Task<> (UserProfilePage::*action)())
{
    // The page is looked up when the tap comes, not when the row is made, so a tap that arrives
    // after the page is gone does nothing.
    return [page, action] {
        if (!page)
            return;
        QCoro::Task<> running = ((*page).*action)();
        Q_UNUSED(running);
    };
}

// Texts from the server (nickname, user name, addresses) are plain and short.
constexpr qsizetype kMaxShownText = 500;

// A row's value, at the row's right end, in the strong text colour; a value
// yet to be given (or only shown) in the secondary one.
const PageKit::TextLook kProfileValue {.size = 14,
                                       .weight = QFont::Normal,
                                       .color = ZyContextExtensions::color87,
                                       .alignment = Qt::AlignRight | Qt::AlignVCenter,
                                       .wrap = true};
// Derived from kProfileValue so that both looks differ in colour alone. It has to stay below it,
// because constants of one file are initialised in the order they are written.
const PageKit::TextLook kProfileHint = [] {
    PageKit::TextLook look = kProfileValue;
    look.color = ZyContextExtensions::color54;
    return look;
}();

ProfileBean heldProfile()
{
    // Hands out a copy, so callers can keep parts of it while the held profile is replaced.
    return DataCenter::instance().profile().get();
}

QString userIdText()
{
    // A uid of 42 reads "MT42". The ID row and its copy action both use this, so the copied text
    // is the one shown.
    return QStringLiteral("MT") + QString::number(UserController::instance().uid());
}

// A picture the user picked, refused with its toast; none for no choice.
QCoro::Task<std::optional<QString>> pickAvatarFile()
{
    FilePicker *picker = PlatformRegistry::instance().find<FilePicker>();
    if (!picker) {
        showToast(translate(QStringLiteral("选择文件失败")));
        co_return std::nullopt;
    }
    AppLock &lock = DataCenter::instance().lock();
    // The pause has to be undone on both ways out of the chooser: once in the catch block, where
    // the function ends, and once after it for the normal path.
    lock.securePause();
    std::optional<QStringList> chosen;
    try {
        FilePickerOptions options;
        options.allowedExtensions = {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                     QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("bmp"),
                                     QStringLiteral("heic")};
        chosen = co_await picker->pickFiles(std::move(options));
    } catch (const std::exception &error) {
        lock.secureUnpause();
        logError(QStringLiteral("avatar file chooser"), error);
        showToast(translate(QStringLiteral("选择文件失败")));
        co_return std::nullopt;
    }
    lock.secureUnpause();
    // No result, an empty list and an empty first path all mean that nothing was chosen, which
    // ends without a toast.
    if (!chosen || chosen->isEmpty() || chosen->first().isEmpty())
        co_return std::nullopt;
    const QString path = chosen->first();
    const QFileInfo info(path);
    // Existence is tested first so that a vanished file gets its own message; a folder or a file
    // without read permission falls to the next test.
    if (!info.exists()) {
        showToast(translate(QStringLiteral("文件不存在")));
        co_return std::nullopt;
    }
    if (!info.isFile() || !info.isReadable()) {
        showToast(translate(QStringLiteral("无法读取该文件路径，请从「下载」或「文档」中重新选择")));
        co_return std::nullopt;
    }
    co_return path;
}

} // namespace

// The bindings start from what the controller already holds, or from a default value when it holds
// none, so the first drawing need not wait for the network.
UserProfilePage::UserProfilePage(Mode mode, QWidget *parent)
    : QWidget(parent)
    , mode_(mode)
    , bindings_(UserController::instance().bindInfo().value_or(UserBindInfo {}), this)
{
    setObjectName(QStringLiteral("UserProfilePage"));
    auto *body = new QWidget;
    content_ = new QVBoxLayout(body);
    content_->setContentsMargins(16, mode_ == Mode::dialog ? 0 : 8, 16, 16);
    content_->setSpacing(0);
    QScrollArea *scroll = SettingSheetRows::scrollArea();
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, mode_ == Mode::dialog ? 12 : 0, 0, mode_ == Mode::dialog ? 12 : 0);
    column->setSpacing(0);
    // Only the dialog form brings its own bar with a close button, as showDialog() turns the
    // standard header off; the margins above differ for the same reason.
    if (mode_ == Mode::dialog) {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(16, 0, 8, 0);
        bar->addStretch();
        auto *close = new LoginGlyphButton(AppIcon::close, [this] { closeZyDialog(this); }, this);
        close->setObjectName(QStringLiteral("ProfileClose"));
        close->setFixedSize(32, 32);
        bar->addWidget(close);
        column->addLayout(bar);
    }
    column->addWidget(scroll, 1);

    // The listeners are in place before the requests below are started, so an answer cannot slip
    // in unnoticed between them.
    bindings_.listen(this, [this](const UserBindInfo &) { rebuild(); });
    DataCenter::instance().profile().listen(this, [this](const ProfileBean &) { rebuild(); });
    UserController::instance().user().listen(this, [this](const auto &) { rebuild(); });
    rebuild();

    // The profile and the registration date arrive when they arrive.
    QCoro::Task<bool> refreshing = UserController::instance().myProfile();
    // The result is not looked at here: what the request changes in the profile or the user
    // reaches the page through the listeners.
    Q_UNUSED(refreshing);
    QCoro::Task<> loading = load();
    Q_UNUSED(loading);
}

QCoro::Task<> UserProfilePage::showDialog(QWidget *context)
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    co_await showZyDialog(context, new UserProfilePage(Mode::dialog), std::move(options));
}

MyListTile *UserProfilePage::row(const QString &name) const
{
    // The lookup goes by object name, such as "nickRow". rebuild() makes new rows, so a pointer
    // returned here should not be kept across a change of the data.
    return findChild<MyListTile *>(name);
}

QCoro::Task<> UserProfilePage::load()
{
    QPointer<UserProfilePage> self(this);
    const UserBindInfo info = co_await Apis::accountBindInfo();
    // The controller takes the fresh bindings even if the page was closed meanwhile, so the next
    // page starts from them; only bindings_ needs the page to exist.
    UserController::instance().setBindInfo(info);
    if (self)
        bindings_.set(info);
}

void UserProfilePage::rebuild()
{
    // The focused row is remembered by name because clearing the layout removes the widget itself;
    // refocus() at the end looks for that name among the new ones.
    const QString focused = SettingSheetRows::focusedName(this);
    PageKit::clearLayout(content_);
    QList<QWidget *> made;
    const auto group = [this, &made](const QString &title, QList<QWidget *> rows) {
        // The two password rows return null when they don't apply. Dropping the nulls here keeps
        // them out of both the card and the list used for the focus.
        rows.removeAll(nullptr);
        made.append(rows);
        content_->addWidget(SettingSheetRows::sectionTitle(translate(title)));
        content_->addWidget(SettingSheetRows::card(rows));
    };
    group(QStringLiteral("基础信息"), {headWidget(), nickWidget(), registerWidget()});
    // With a password this card holds the ID and the change row; without one but with a mobile
    // number, the ID and the initial password row; with neither password, number nor mail address,
    // the ID alone.
    group(QStringLiteral("帐号信息"), {idWidget(), resetPwdWidget(), initPwdWidget()});
    group(QStringLiteral("帐号绑定"),
          {usernameWidget(), wechatWidget(), qqWidget(), appleWidget(), mobileWidget(), mailWidget()});

    content_->addSpacing(30);
    QPointer<UserProfilePage> self(this);
    auto *logout = new WideButton(QStringLiteral("退出帐号"), profileRuns(self, &UserProfilePage::onLogoutTap));
    logout->setObjectName(QStringLiteral("ProfileLogout"));
    logout->setFixedHeight(44);
    content_->addWidget(logout);
    content_->addSpacing(16);
    auto *logoff = new LinkText(QStringLiteral("注销帐号"), 14, profileRuns(self, &UserProfilePage::onLogoffTap),
                                nullptr, false, false);
    logoff->setObjectName(QStringLiteral("ProfileLogoff"));
    logoff->setFixedHeight(60);
    content_->addWidget(logoff, 0, Qt::AlignHCenter);
    content_->addStretch(1);
    // The two links at the bottom are not part of a group, so they are added by hand to be able to
    // get the focus back.
    made.append({logout, logoff});
    SettingSheetRows::refocus(made, focused);
}

MyListTile *UserProfilePage::headWidget()
{
    const std::optional<QString> avatar = heldProfile().avatar;
    ZyImageOptions options;
    // The user's own picture needs a signed-in user and a non-empty address; in the other cases
    // the bundled picture is shown, which also serves as the default image.
    options.image = UserController::instance().logined() && avatar && !avatar->isEmpty()
                        ? *avatar
                        : QStringLiteral("assets/images/def_user.png");
    options.defaultImage = QStringLiteral("assets/images/def_user.png");
    options.width = 40;
    options.height = 40;
    // A radius of 20 on a 40 by 40 picture makes a circle, so the two have to change together.
    options.borderRadius = CornerRadii::all(20);
    auto *image = new ZyImage(options);
    image->setObjectName(QStringLiteral("ProfileAvatar"));
    image->setFixedSize(40, 40);
    return SettingSheetRows::panelRow(QStringLiteral("头像"), QString(), image, true,
                                      profileRuns(QPointer<UserProfilePage>(this), &UserProfilePage::onImageTap),
                                      "headRow");
}

MyListTile *UserProfilePage::nickWidget()
{
    return SettingSheetRows::panelRow(
        QStringLiteral("昵称"), QString(),
        PageKit::text(heldProfile().nickname.value_or(QString()).left(kMaxShownText), kProfileValue), true,
        profileRuns(QPointer<UserProfilePage>(this), &UserProfilePage::onNickTap), "nickRow");
}

MyListTile *UserProfilePage::registerWidget()
{
    UserController &users = UserController::instance();
    // The date is asked for only when a user is present. Until then the row stays with an empty
    // value, and the user listener fills it in later.
    const std::optional<QDateTime> registered = users.user().get() ? users.registerDate() : std::nullopt;
    const QString text = registered ? formatDateSkeleton(registered->date(), QStringLiteral("yMMMd"),
                                                         DataCenter::instance().languageCode())
                                    : QString();
    return SettingSheetRows::panelRow(QStringLiteral("注册日期"), QString(), PageKit::text(text, kProfileHint), false,
                                      {}, "registerRow");
}

MyListTile *UserProfilePage::idWidget()
{
    auto *trailing = new QWidget;
    auto *line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    QLabel *id = PageKit::text(userIdText(), kProfileValue);
    id->setObjectName(QStringLiteral("ProfileIdText"));
    line->addWidget(id);
    line->addWidget(new ZyIconView(AppIcon::contentCopy, 16, ZyContextExtensions::color54));
    return SettingSheetRows::panelRow(
        QStringLiteral("ID"), QString(), trailing, false,
        [] {
            // The text is formed again at the tap, so the copy follows the current uid and the
            // handler needs nothing from the page.
            QApplication::clipboard()->setText(userIdText());
            showToast(translate(QStringLiteral("已复制到剪贴板")));
        },
        "idRow");
}

MyListTile *UserProfilePage::resetPwdWidget()
{
    if (!bindings_.get().hasPassword)
        return nullptr;
    return SettingSheetRows::panelRow(
        QStringLiteral("修改密码"), QString(), nullptr, true,
        [this] {
            ZyDialogOptions options;
            options.title = translate(QStringLiteral("修改密码"));
            options.constraintsType = ZyDialogConstraintsType::fixed400x70;
            // Nothing is reloaded after this dialog: the account had a password before and has one
            // afterwards, so the rows stay right.
            QCoro::Task<std::optional<QVariant>> shown
                = showZyDialog(this, new ResetPasswordPage(bindings_.get().hasPassword), std::move(options));
            Q_UNUSED(shown);
        },
        "resetPwdRow");
}

MyListTile *UserProfilePage::initPwdWidget()
{
    const UserBindInfo &info = bindings_.get();
    // The opposite test to resetPwdWidget(), so the two rows never appear together. A number or
    // mail address is required as well, because the password is used along with one of them to
    // sign in.
    if (info.hasPassword || (info.mobile.isEmpty() && info.mail.isEmpty()))
        return nullptr;
    QPointer<UserProfilePage> self(this);
    return SettingSheetRows::panelRow(
        QStringLiteral("设置初始密码"), QString(), nullptr, true,
        [self] {
            // The page goes in as a parameter and not as a capture: the lambda object is gone
            // after this statement, while a coroutine keeps its parameters across its waits.
            [](QPointer<UserProfilePage> page) -> QCoro::Task<> {
                co_await InitPasswordDialog::show();
                // The bindings are read anew however the dialog ended. If a password was set, the
                // rebuild swaps this row for the change row.
                if (page)
                    co_await page->load();
            }(self);
        },
        "initPwdRow");
}

MyListTile *UserProfilePage::usernameWidget()
{
    const UserBindInfo &info = bindings_.get();
    // A bound name is shown without a tap handler or arrow, so it can't be changed from this page.
    if (info.usernameBind)
        return SettingSheetRows::panelRow(QStringLiteral("用户名"), QString(),
                                          PageKit::text(info.username.left(kMaxShownText), kProfileValue), false, {},
                                          "usernameRow");
    QPointer<UserProfilePage> self(this);
    return SettingSheetRows::panelRow(
        QStringLiteral("用户名"), translate(QStringLiteral("设置后可通过用户名+密码登录此帐号")),
        PageKit::text(translate(QStringLiteral("去设置")), kProfileHint), true,
        [self] {
            [](QPointer<UserProfilePage> page) -> QCoro::Task<> {
                const UserBindInfo now = page->bindings_.get();
                const std::optional<UserBindInfo> result = co_await SetUsernamePage::show(
                    page, now.usernameBind ? now.username : QString(), now.hasPassword);
                // The dialog already returns the new bindings, so no load() is needed. The
                // controller keeps them for pages opened later, and setting bindings_ redraws this
                // one.
                if (page && result) {
                    UserController::instance().setBindInfo(*result);
                    page->bindings_.set(*result);
                }
            }(self);
        },
        "usernameRow");
}

MyListTile *UserProfilePage::statusRow(const QString &title, bool bound, const char *name, std::function<void()> onTap)
{
    QLabel *status = PageKit::text(translate(bound ? QStringLiteral("已绑定") : QStringLiteral("未绑定")),
                                   bound ? kProfileValue : kProfileHint);
    status->setObjectName(QStringLiteral("BindingStatus"));
    // Worked out before the call below, where the handler is moved away: arguments are evaluated
    // in no fixed order, and a moved-from function could read as empty.
    const bool chevron = bool(onTap);
    return SettingSheetRows::panelRow(title, QString(), status, chevron, std::move(onTap), name);
}

MyListTile *UserProfilePage::wechatWidget()
{
    // Without a handler the row just reports its state and has no arrow; the QQ row does the same.
    return statusRow(QStringLiteral("微信"), bindings_.get().wechatBind, "wechatRow", {});
}

MyListTile *UserProfilePage::qqWidget()
{
    return statusRow(QStringLiteral("QQ"), bindings_.get().qqBind, "qqRow", {});
}

MyListTile *UserProfilePage::appleWidget()
{
    return statusRow(QStringLiteral("Apple"), bindings_.get().appleBind, "appleRow",
                     profileRuns(QPointer<UserProfilePage>(this), &UserProfilePage::onAppleTap));
}

MyListTile *UserProfilePage::mobileWidget()
{
    // profileRuns() fits only actions without arguments, so this row and the mail row test the
    // page themselves and pass a kind: 1 for the mobile number, 2 for the mail address.
    QPointer<UserProfilePage> self(this);
    return SettingSheetRows::panelRow(
        QStringLiteral("手机"), QString(), PageKit::text(bindings_.get().mobile.left(kMaxShownText), kProfileValue),
        true,
        [self] {
            if (!self)
                return;
            QCoro::Task<> running = self->onBindingTap(1);
            Q_UNUSED(running);
        },
        "mobileRow");
}

MyListTile *UserProfilePage::mailWidget()
{
    QPointer<UserProfilePage> self(this);
    return SettingSheetRows::panelRow(
        QStringLiteral("邮箱"), QString(), PageKit::text(bindings_.get().mail.left(kMaxShownText), kProfileValue), true,
        [self] {
            if (!self)
                return;
            QCoro::Task<> running = self->onBindingTap(2);
            Q_UNUSED(running);
        },
        "mailRow");
}

QCoro::Task<> UserProfilePage::onNickTap()
{
    TextFieldDialogOptions options;
    options.defaultText = heldProfile().nickname.value_or(QString());
    const std::optional<QString> typed
        = co_await showTextFieldDialog(translate(QStringLiteral("修改昵称")), translate(QStringLiteral("请输入昵称")),
                                       options);
    // A dismissed dialog and a name of blanks alone both leave the profile untouched.
    if (!typed || typed->trimmed().isEmpty())
        co_return;
    DataCenter &center = DataCenter::instance();
    // The profile is copied after the dialog closed, not before, so changes that arrived while the
    // user was typing are kept and just the nickname differs.
    ProfileBean profile = center.profile().get();
    profile.nickname = *typed;
    // The held profile is replaced before the sync, so the new name shows without waiting for the
    // server. From here on the page itself is not needed.
    center.profile().replace(std::move(profile));
    co_await center.profileSync().syncProfile();
}

QCoro::Task<> UserProfilePage::onImageTap()
{
    if (busy_)
        co_return;
    // Set before the chooser opens and cleared after the upload, so further taps on the picture do
    // nothing during either step.
    busy_ = true;
    QPointer<UserProfilePage> self(this);
    const std::optional<QString> path = co_await pickAvatarFile();
    if (path)
        co_await changeAvatar(*path);
    // The page may have been closed during the waits; its flag is written only if it still exists.
    if (self)
        busy_ = false;
}

QCoro::Task<> UserProfilePage::changeAvatar(QString path)
{
    LoadingGuard loading;
    std::optional<QByteArray> bytes;
    // The size is tested before the file is read. The limit is 20 × 1024 × 1024 = 20971520 bytes:
    // a file of exactly that size is accepted, one byte more leaves `bytes` unset and ends in the
    // same toast as a picture that can't be processed.
    if (QFileInfo(path).size() <= kMaxAvatarFileBytes)
        bytes = FileUtil::compressImageWithFile(path, QSizeF(400, 400));
    if (!bytes || bytes->isEmpty()) {
        loading.hide();
        showToast(translate(QStringLiteral("图片处理失败")));
        co_return;
    }
    // The type is taken from the compressed bytes, since the extension of the chosen file need not
    // describe them any more.
    const QString url = co_await Apis::uploadImage(*bytes, QStringLiteral("head"),
                                                   FileUtil::sniffUploadImageTypeFromBytes(*bytes));
    loading.hide();
    if (url.isEmpty()) {
        showToast(translate(QStringLiteral("图片上传失败")));
        co_return;
    }
    DataCenter &center = DataCenter::instance();
    // Copied only after the upload, so a nickname changed in the meantime is not overwritten by an
    // older copy.
    ProfileBean profile = center.profile().get();
    // The old picture goes only now that a new one is stored.
    QCoro::Task<> deleting = Apis::deleteImage(profile.avatar);
    Q_UNUSED(deleting);
    // This has to stay below the deletion, which still reads the old address from the same field.
    // The deletion is not awaited, so it does not hold up the new picture.
    profile.avatar = url;
    center.profile().replace(std::move(profile));
    co_await center.profileSync().syncProfile();
}

QCoro::Task<> UserProfilePage::onAppleTap()
{
    QPointer<UserProfilePage> self(this);
    // One row serves both directions: a bound Apple ID is unbound after a question, and otherwise
    // the sign-in starts and its token is bound.
    if (bindings_.get().appleBind) {
        AlertDialogOptions options;
        options.okText = translate(QStringLiteral("解绑"));
        const std::optional<bool> confirmed = co_await showAlertDialog(
            translate(QStringLiteral("解绑")), translate(QStringLiteral("确定要解绑AppleID吗，解绑后无法通过AppleID登录该账号")),
            options);
        // The comparison with an optional covers two cases at once: a dismissed dialog has no
        // value and a refusal is false, and both end here.
        if (confirmed != true || !self)
            co_return;
        LoadingGuard loading;
        const ResponseBean answer = co_await Apis::accountUnbind(QStringLiteral("apple"));
        // Awaited before the indicator goes, so the row already shows the new state when the
        // message appears.
        if (self)
            co_await self->load();
        loading.hide();
        // The server's own message is shown for success and failure alike; the reload above has
        // fetched the state that really holds.
        showToast(answer.msg);
        co_return;
    }
    AppleSignIn *apple = PlatformRegistry::instance().find<AppleSignIn>();
    AppleIdCredential credential;
    try {
        // A platform without the service is turned into the error the sign-in itself uses for
        // missing support, so a single handler gives both the same toast. The specific handlers
        // come first because the first match wins.
        if (!apple)
            throw AppleSignInNotSupportedError();
        credential = co_await apple->requestCredential({AppleIdScope::email, AppleIdScope::fullName});
    } catch (const AppleSignInNotSupportedError &) {
        showToast(translate(QStringLiteral("设备不支持Apple登录")));
        co_return;
    } catch (const AppleAuthorizationError &error) {
        showToast(error.codeName());
        co_return;
    } catch (const std::exception &error) {
        logError(QStringLiteral("Apple authorisation"), error);
        showToast(translate(QStringLiteral("未取得Apple授权！")));
        co_return;
    }
    // The token is the one part of the credential that is sent, so without it there is nothing to
    // bind.
    if (!credential.identityToken || credential.identityToken->isEmpty()) {
        showToast(translate(QStringLiteral("Apple授权失败！")));
        co_return;
    }
    LoadingGuard loading;
    Apis::AccountBindFields fields;
    fields.appleToken = credential.identityToken;
    const ResponseBean answer = co_await Apis::accountBind(std::move(fields));
    // A refusal leaves the bindings as they were, so it ends here without a reload.
    if (!answer.success()) {
        loading.hide();
        showToast(answer.shownMessage());
        co_return;
    }
    // With the page closed the binding still stands; just the reload is left out, and the toast is
    // shown all the same.
    if (self)
        co_await self->load();
    loading.hide();
    showToast(translate(QStringLiteral("绑定成功")));
}

QCoro::Task<> UserProfilePage::onBindingTap(int kind)
{
    QPointer<UserProfilePage> self(this);
    // A copy, because bindings_ may be replaced by a reload while one of the dialogs below is
    // open.
    const UserBindInfo info = bindings_.get();
    const QString bound = kind == 1 ? info.mobile : info.mail;
    // An empty address means that nothing is bound, so the tap leads to the binding dialog; any
    // other text leads to the question about unbinding.
    if (bound.isEmpty()) {
        const bool done = co_await BindMobileMailDialog::show(this, kind);
        // A reload is worth its request only when the dialog reports a binding; after leaving it
        // nothing has changed.
        if (done && self)
            co_await self->load();
        co_return;
    }
    AlertDialogOptions options;
    options.okText = translate(QStringLiteral("解绑"));
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("解绑")),
        translate(kind == 1 ? QStringLiteral("确定要解绑手机吗？") : QStringLiteral("确定要解绑邮箱吗？")), options);
    if (confirmed != true)
        co_return;
    LoadingGuard loading;
    const ResponseBean answer
        = co_await Apis::accountUnbind(kind == 1 ? QStringLiteral("mobile") : QStringLiteral("mail"));
    loading.hide();
    // Here the reload is started without waiting, so the message appears at once and the row
    // follows when the bindings arrive.
    if (self) {
        QCoro::Task<> reloading = self->load();
        Q_UNUSED(reloading);
    }
    showToast(answer.msg);
}

QCoro::Task<> UserProfilePage::onLogoutTap()
{
    const QList<bool> answer = co_await showAlertCheckDialog(translate(QStringLiteral("退出帐号")),
                                                             translate(QStringLiteral("您确定要退出登录吗？")),
                                                             translate(QStringLiteral("同时清空本地所有数据")));
    // value() yields false for a missing entry, so an empty list counts as a refusal. The first
    // entry is the confirmation, the second the tick box: {true, false} signs out with the box for
    // clearing local data unticked.
    if (!answer.value(0))
        co_return;
    co_await signOutFromMainWindow(answer.value(1));
}

QCoro::Task<> UserProfilePage::onLogoffTap()
{
    const bool confirmed = co_await ImportantReminderDialog::show(
        translate(QStringLiteral("将会删除您帐号中的所有数据，包括本地的记账数据，是否继续注销？（注销后无法恢复！！）")),
        translate(QStringLiteral("我确认注销账号")), translate(QStringLiteral("注销帐号")));
    // The deletion is final, so without an explicit confirmation it stops here, and the toast
    // tells the user that nothing was deleted.
    if (!confirmed) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    // The last step on purpose of order: no member is used after it, so it does not matter whether
    // the page outlives the account.
    co_await UserController::instance().logoff();
}
