/*
 * Shows the ways to reach support as a card of rows, each present only when its setting or
 * downloaded configuration value passes a check. A click reads the value again, then tries to open
 * it with the system or copies it to the clipboard, with a toast as feedback. The page rebuilds
 * all rows whenever the shared AppConfig changes. The group picture has a view of its own, which
 * downloads the image in a coroutine, fetches the configuration itself when no usable address is
 * known, and can save the picture to the gallery.
 */
#include "features/settings/contact_us_page.h"

#include "app/data_center.h"
#include "app/version_check.h"
#include "common/app_settings.h"
#include "common/file_logger.h"
#include "common/file_util.h"
#include "common/http_fetch.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/http/apis.h"
#include "core/http/cloud_backup_apis.h"
#include "platform/platform_registry.h"
#include "platform/scheme_handlers.h"
#include "platform/url_launcher.h"
#include "widgets/asset_picture.h"
#include "widgets/contact_us_hook.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/gallery_save_util.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/zy_card.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <limits>

namespace {

// Trimming makes a setting of nothing but spaces count as not configured, so its row is left out.
QString contactSetting(const char *key)
{
    return AppSettings::instance().value(QString::fromLatin1(key)).trimmed();
}

// The group's join key is 64 lower-case hexadecimal characters; anything else
// is not sent.
QString qqGroupKey()
{
    // The anchors demand the whole text: 63 characters, or 64 with one capital letter, give an
    // empty key.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    const QString key = contactSetting("qq_group_key");
    return hex.match(key).hasMatch() ? key : QString();
}

// Decides both whether the row appears and what a click opens. Strict parsing rejects malformed
// text instead of repairing it, and a text without a host is refused. Besides https, only schemes
// from the SchemeHandlers list pass.
std::optional<QUrl> redbookProfileUrl()
{
    const QUrl url(contactSetting("redbook_profile_url"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && !SchemeHandlers::allowedSchemes().contains(scheme))
        return std::nullopt;
    return url;
}

// A configuration text shown as it is, never longer than a row can hold.
QString plainConfigText(const std::optional<QString> &text, int limit)
{
    // A missing value becomes an empty text, which callers take as "no row". With a limit of 64, a
    // text of 70 characters loses its last 6.
    return text.value_or(QString()).trimmed().left(limit);
}

void copyToClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// Returns whether the link was handed over, which callers use to choose their fallback. Schemes on
// the allowed list go to their handler and are not retried with the launcher. Other schemes need a
// registered UrlLauncher; without one the result is false.
bool launchWithSystem(const QUrl &url)
{
    if (SchemeHandlers::allowedSchemes().contains(url.scheme()))
        return SchemeHandlers::openWithHandler(url);
    auto *launcher = PlatformRegistry::instance().find<UrlLauncher>();
    return launcher && launcher->launchUrl(url);
}

// The picture at `url` (https only), at most `maxBytes`; none on any failure.
QCoro::Task<std::optional<QByteArray>> boundedPictureBytes(QUrl url, qint64 maxBytes)
{
    // The url is taken by value because the coroutine still needs it after suspending, when a
    // caller's reference might be gone.
    if (!url.isValid() || url.host().isEmpty() || !Apis::isHttpsOrLoopback(url.toString()))
        co_return std::nullopt;
    const QString path = FileUtil::generateCacheFilePath(QStringLiteral("img"));
    QNetworkRequest request(url);
    // Bypasses the HTTP cache, so a picture replaced on the server is not answered with the old
    // one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(15000);
    const HttpAnswer answer = co_await downloadToFile(request, path, {}, maxBytes);
    std::optional<QByteArray> bytes;
    // A transfer that reports an error is dropped even with status 200, so a partial file is not
    // read. An empty file still gives a value, an empty array, which callers have to reject
    // themselves.
    if (answer.status == 200 && answer.errorString.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    // Removed on success and failure alike, since the bytes are in memory by now and the file was
    // only a stopover.
    QFile::remove(path);
    co_return bytes;
}

MyListTile *contactRow(const QString &title, QWidget *leading, std::optional<AppIcon> icon, const QString &value,
                       std::function<void()> onTap, const char *name)
{
    MyListTileOptions options;
    options.title = translate(title);
    options.leading = leading;
    options.icon = icon;
    if (!value.isEmpty()) {
        QLabel *trailing = SettingSheetRows::trailingText(value);
        // The value can come from the downloaded configuration. Without this, QLabel would guess
        // the format and might render markup in it.
        trailing->setTextFormat(Qt::PlainText);
        options.trailing = trailing;
    }
    options.showArrow = true;
    options.padding = QMargins(20, 0, 20, 0);
    options.onTap = std::move(onTap);
    return SettingSheetRows::namedRow(std::move(options), name);
}

// The Xiaohongshu picture, 24 high.
class RedbookPicture : public QWidget
{
public:
    RedbookPicture() { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AssetPicture::paint(painter, rect(), QStringLiteral("assets/images/redbook.webp"));
    }
};

} // namespace

// The layout has to exist before rebuild(), which clears layout() and casts it to QVBoxLayout.
// Embedded, the page leaves the side margins to its surroundings; in the dialog it brings its own
// 12.
ContactUsPage::ContactUsPage(bool embedded, QWidget *parent)
    : QWidget(parent)
    , embedded_(embedded)
{
    setObjectName(QStringLiteral("contactUsPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(embedded_ ? 0 : 12, embedded_ ? 8 : 12, embedded_ ? 0 : 12, 20);
    rebuild();
    // The configuration may arrive after the page opened.
    DataCenter::instance().versionCheck().appConfig().listen(this, [this](const auto &) { rebuild(); });
}

void ContactUsPage::rebuild()
{
    // The focused row is remembered by object name, because the widget itself is about to be
    // cleared. This must be read before clearLayout(), and refocus() at the end looks for the name
    // among the new rows.
    const QString focused = SettingSheetRows::focusedName(this);
    PageKit::clearLayout(layout());
    // Rows that are not created again below must stay null, not point at the widgets just cleared.
    mail_ = qq_ = redbook_ = wechatId_ = wechatGroup_ = nullptr;
    const std::optional<AppConfig> config = DataCenter::instance().versionCheck().config();
    QList<QWidget *> rows;
    const QString email = contactSetting("contact_email");
    if (!email.isEmpty())
        rows << (mail_ = contactRow(QStringLiteral("邮箱"), nullptr, AppIcon::mail, email, [this] { onMail(); },
                                    "contactMail"));
    // The rows from here on, except the profile row, depend on the configuration and stay absent
    // until it has arrived.
    if (const std::optional<QString> group = qqGroupOf(config))
        rows << (qq_ = contactRow(QStringLiteral("QQ交流群"), nullptr, AppIcon::groups, *group, [this] { onQQGroup(); },
                                  "contactQQ"));
    if (redbookProfileUrl())
        rows << (redbook_ = contactRow(QStringLiteral("小红书官方帐号"), new RedbookPicture, std::nullopt, QString(),
                                       [this] { onRedbook(); }, "contactRedbook"));
    if (const QString id = config ? plainConfigText(config->wechatId, 64) : QString(); !id.isEmpty())
        rows << (wechatId_ = contactRow(QStringLiteral("官方微信号"), nullptr, AppIcon::chat, id, [this] { onWechatId(); },
                                        "contactWechatId"));
    if (wechatGroupUrl(config))
        rows << (wechatGroup_ = contactRow(QStringLiteral("微信交流群"), nullptr, AppIcon::chat, QString(), [this] {
                     QCoro::Task<> showing = showWechatGroup();
                     Q_UNUSED(showing);
                 }, "contactWechatGroup"));
    auto *column = static_cast<QVBoxLayout *>(layout());
    if (!rows.isEmpty()) {
        column->addWidget(SettingSheetRows::card(rows));
    } else {
        // An installation without any contact address says so rather than
        // showing an empty page.
        EmptyViewOptions options;
        options.title = translate(QStringLiteral("未配置"));
        auto *none = new EmptyView(options);
        none->setObjectName(QStringLiteral("contactNotConfigured"));
        column->addWidget(none);
    }
    // In its dialog the page is as tall as its card.
    if (embedded_)
        column->addStretch(1);
    SettingSheetRows::refocus(rows, focused);
}

// The group number counts only if it has 1 to 15 digits after trimming and wechatService consists
// of digits too. For example, " 12345 " with service "7" gives "12345", while the same number with
// a missing service gives none. The row and its click share this check.
std::optional<QString> ContactUsPage::qqGroupOf(const std::optional<AppConfig> &config)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression groupDigits(QStringLiteral("^[0-9]{1,15}$"));
    if (!config)
        return std::nullopt;
    const QString group = config->qqGroupNo.value_or(QString()).trimmed();
    if (group.isEmpty() || !groupDigits.match(group).hasMatch())
        return std::nullopt;
    if (!digits.match(config->wechatService.value_or(QString())).hasMatch())
        return std::nullopt;
    return group;
}

// Builds the link that asks the QQ client to show the group's card. The caller passes a number
// already checked by qqGroupOf(); QUrlQuery keeps the items in the order they are added.
QUrl ContactUsPage::qqGroupUrl(const QString &groupNo, const QString &key)
{
    QUrl url(QStringLiteral("mqqapi://card/show_pslcard"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("src_type"), QStringLiteral("internal"));
    query.addQueryItem(QStringLiteral("version"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("uin"), groupNo);
    query.addQueryItem(QStringLiteral("key"), key);
    query.addQueryItem(QStringLiteral("card_type"), QStringLiteral("group"));
    query.addQueryItem(QStringLiteral("source"), QStringLiteral("external"));
    query.addQueryItem(QStringLiteral("jump_from"), QStringLiteral("webapi"));
    url.setQuery(query);
    return url;
}

// The single check for the picture's address, used for the row, for loading and for saving, so the
// three agree on what counts as configured.
std::optional<QUrl> ContactUsPage::wechatGroupUrl(const std::optional<AppConfig> &config)
{
    if (!config)
        return std::nullopt;
    const QUrl url(config->wechatGroup.value_or(QString()).trimmed(), QUrl::StrictMode);
    // https only; plain http only to this machine (a test's server).
    if (!url.isValid() || url.host().isEmpty() || !Apis::isHttpsOrLoopback(url.toString()))
        return std::nullopt;
    return url;
}

void ContactUsPage::onMail()
{
    const QString email = contactSetting("contact_email");
    // Set part by part, the address becomes the path of a mailto link, which has no host.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(email);
    if (launchWithSystem(mail))
        return;
    copyToClipboard(email);
    showToast(translate(QStringLiteral("无法启动邮箱,已复制邮箱到剪贴板")));
}

// The configuration may have changed since the row was built, so the number is checked again, and
// a click does nothing if it no longer passes. If the client cannot be started, the bare number is
// copied, so the user can search for the group by hand.
void ContactUsPage::onQQGroup()
{
    const std::optional<QString> group = qqGroupOf(DataCenter::instance().versionCheck().config());
    if (!group)
        return;
    if (launchWithSystem(qqGroupUrl(*group, qqGroupKey())))
        return;
    copyToClipboard(*group);
    showToast(translate(QStringLiteral("无法启动QQ,已复制QQ群号到剪贴板")));
}

void ContactUsPage::onRedbook()
{
    const std::optional<QUrl> profile = redbookProfileUrl();
    // Nothing is copied here, unlike for mail and QQ: a profile that no longer passes the check
    // and a failed launch both end in the same toast.
    if (profile && launchWithSystem(*profile))
        return;
    showToast(translate(QStringLiteral("无法跳转到小红书")));
}

void ContactUsPage::onWechatId()
{
    const std::optional<AppConfig> config = DataCenter::instance().versionCheck().config();
    // The same limit as in rebuild(), so the copied text is the one the row shows.
    const QString id = config ? plainConfigText(config->wechatId, 64) : QString();
    if (id.isEmpty())
        return;
    copyToClipboard(id);
    showToast(translate(QStringLiteral("已复制微信号到剪贴板")));
}

QCoro::Task<> ContactUsPage::showWechatGroup()
{
    auto *view = new WechatGroupView;
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("微信交流群"));
    // The height is capped at 0.72 of the window: 720 for a window 1000 high, and 576 with the
    // fallback of 800.
    options.constraints = SizeLimits {0, 400, 0, 0.72 * (window() ? window()->height() : 800)};
    // Loading starts before the dialog is awaited, because that await lasts until the dialog
    // closes. The dialog opens with an empty picture box, which fills when the download is done.
    QCoro::Task<> loading = view->load();
    Q_UNUSED(loading);
    co_await showZyDialog(this, view, options);
}

// Without a context the dialog falls back to the application's root, and if there is none either,
// nothing opens.
void ContactUsPage::show(QWidget *context)
{
    if (!context)
        context = zyRootContext();
    if (!context)
        return;
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("联系我们"));
    options.constraints = SizeLimits {380, 420, 0, std::numeric_limits<double>::infinity()};
    QCoro::Task<std::optional<QVariant>> showing = showZyDialog(context, new ContactUsPage(false), options);
    Q_UNUSED(showing);
}

void ContactUsPage::install()
{
    // Hands show() to the hook, so code that knows only the hook can open this page.
    setContactUsOpener([](QWidget *context) { ContactUsPage::show(context); });
}

WechatGroupView::WechatGroupView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("wechatGroupView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = SettingSheetRows::scrollArea();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    picture_ = new QLabel;
    picture_->setObjectName(QStringLiteral("wechatGroupPicture"));
    picture_->setAlignment(Qt::AlignCenter);
    const int side = 290;
    // The fixed box keeps the text and the button in place while the picture is still missing, and
    // loading() scales the image to this size.
    picture_->setFixedSize(side, side);
    column->addWidget(picture_, 0, Qt::AlignHCenter);
    auto *note = new QLabel(translate(QStringLiteral("点击下方按钮保存二维码，用微信扫码即可加入微信交流群")));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    QFont small = note->font();
    // 9 points, which equals 12 pixels at 96 dpi.
    small.setPointSizeF(12 * 0.75);
    note->setFont(small);
    note->setContentsMargins(0, 20, 0, 20);
    column->addWidget(note);
    auto *save = new QPushButton(translate(QStringLiteral("保存二维码")));
    save->setObjectName(QStringLiteral("wechatGroupSave"));
    save->setFixedWidth(100);
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] {
        QCoro::Task<> saving = onSaveGallery();
        Q_UNUSED(saving);
    });
    column->addWidget(save, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
}

bool WechatGroupView::hasPicture() const
{
    // False until loading() has decoded a picture, and still false after a failed attempt.
    return !picture_->pixmap().isNull();
}

QCoro::Task<> WechatGroupView::load()
{
    QPointer<WechatGroupView> self(this);
    if (!loaded_) {
        // Set before the await, so a second call during the download does not start another. It is
        // not reset on failure, so this view makes one attempt in its lifetime.
        loaded_ = true;
        co_await loading();
    }
    Q_UNUSED(self);
}

QCoro::Task<> WechatGroupView::loading()
{
    // The dialog can be closed while a download is pending. The pointer turns null then, and it is
    // checked after the awaits before the picture label is touched.
    QPointer<WechatGroupView> self(this);
    VersionCheck &versions = DataCenter::instance().versionCheck();
    // The known configuration is tried first; the request below runs only when it holds no usable
    // address.
    std::optional<QUrl> url = ContactUsPage::wechatGroupUrl(versions.config());
    if (!url) {
        try {
            QCoro::Task<std::optional<AppConfig>> fetching = Apis::appConfig();
            const std::optional<AppConfig> fetched = co_await fetching;
            if (fetched) {
                // Shares the fresh configuration with the whole application, which also makes an
                // open ContactUsPage rebuild its rows. This uses no member of the view, so it
                // comes before the check of self.
                versions.appConfig().set(fetched);
                url = ContactUsPage::wechatGroupUrl(fetched);
            }
        } catch (const std::exception &error) {
            // A failed request is only logged. The url stays empty, and the check below ends the
            // coroutine with the box still blank.
            logError(QStringLiteral("微信交流群"), error);
        }
    }
    if (!self || !url)
        co_return;
    QCoro::Task<std::optional<QByteArray>> fetching = boundedPictureBytes(*url, kMaxPictureBytes);
    const std::optional<QByteArray> bytes = co_await fetching;
    if (!self || !bytes)
        co_return;
    QImage image;
    // Bytes that are not an image Qt can decode, an empty download included, leave the box blank.
    if (!image.loadFromData(*bytes) || image.isNull())
        co_return;
    const qreal ratio = self->devicePixelRatioF();
    // Scales in device pixels to stay sharp on dense screens. At ratio 2 the box is 580 by 580, so
    // an image of 1000 by 500 becomes 580 by 290, and setting the ratio on the pixmap shows it as
    // 290 by 145.
    const QSize box = self->picture_->size() * ratio;
    QPixmap pixmap = QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    self->picture_->setPixmap(pixmap);
}

QCoro::Task<> WechatGroupView::onSaveGallery()
{
    QPointer<WechatGroupView> self(this);
    const std::optional<QUrl> url = ContactUsPage::wechatGroupUrl(DataCenter::instance().versionCheck().config());
    if (!url)
        co_return;
    LoadingGuard loading;
    // Downloads the picture again, because the label holds only a scaled copy and the gallery
    // should get the original bytes. Saving therefore works even if the preview did not load.
    QCoro::Task<std::optional<QByteArray>> fetching = boundedPictureBytes(*url, kMaxPictureBytes);
    const std::optional<QByteArray> bytes = co_await fetching;
    // Hidden before any feedback, so the loading indicator does not stay up during the toast or
    // the save.
    loading.hide();
    // Decoding is tried before saving, so an error page delivered with status 200 does not end up
    // in the gallery as a picture.
    if (!bytes || bytes->isEmpty() || QImage::fromData(*bytes).isNull()) {
        showToast(translate(QStringLiteral("网络异常或服务器无响应")));
        co_return;
    }
    QCoro::Task<GallerySaveResult> saving
        = GallerySaveUtil::saveImageBytes(*bytes, QStringLiteral("pimo_image"), url->toString());
    const GallerySaveResult result = co_await saving;
    GallerySaveUtil::showSaveResultFeedback(result);
}
