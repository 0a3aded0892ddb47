/*
 * Asks for consent to the user agreement and the privacy policy. The notice's links open the two
 * documents, refusing ends the application, and agreeing runs onEnter(), which initializes the
 * data centre and then goes to the login route. entering_ allows one such run at a time, and a
 * failed step frees the button again. The card is placed by hand on each resize, while the icon
 * and the name are painted on the page itself.
 */
#include "features/auth/welcome/welcome_page.h"

#include "app/app_navigator.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/document_links.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/profile/profile_bean.h"
#include "features/auth/auth_text_scale.h"
#include "features/auth/login/login_parts.h"
#include "widgets/asset_picture.h"
#include "widgets/jump_document.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_card.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kCardMaxWidth = 500;
constexpr int kCardRadius = 20;

// Opens the page through a registered opener; with none, only a log line results. A std::exception
// ends here as well, logged under the failure text, so a link click does not throw into Qt's event
// handling.
void openDocument(QWidget *context, const QString &title, const QString &address, const QString &failure)
{
    try {
        if (const auto open = documentPageOpeners().webPage) {
            open(context, translate(title), QUrl(address));
            return;
        }
        logInfo(QStringLiteral("WelcomePage: no web page for %1").arg(title));
    } catch (const std::exception &error) {
        logError(failure, error);
    }
}

} // namespace

QString WelcomePage::noticeHtml()
{
    const QString primary = AppTheme::instance().tintColor().name();
    const QString body
        = translate(QStringLiteral("       尊敬的用户您好，栗朵账本根据最新的法律法规及监管政策要求，向您推送本提示。为了更好的"
                                   "向您提供记账及账户管理服务，需要您为本应用授权本机存储及设备等权限，还有特定服务下需要您再行"
                                   "同意的设备信息收集权限等。\n\n       请您认真阅读"));
    // The pre-wrap style keeps the leading spaces and line breaks of the text, which HTML would
    // otherwise fold. The texts are escaped, so a translation with "<" or "&" stays text. All five
    // values go in with one arg() call, and %2, the tint, is used twice.
    return QStringLiteral("<span style=\"white-space: pre-wrap;\">%1<a href=\"protocol\" style=\"color: %2; "
                          "text-decoration: none;\">%3</a><span style=\"font-size: 12px;\">%4</span><a href=\"policy\" "
                          "style=\"color: %2; text-decoration: none;\">%5</a></span>")
        .arg(body.toHtmlEscaped(), primary, translate(QStringLiteral("《用户协议》")).toHtmlEscaped(),
             translate(QStringLiteral(" 和 ")).toHtmlEscaped(), translate(QStringLiteral("《隐私政策》")).toHtmlEscaped());
}

WelcomePage::WelcomePage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomePage"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(0);
    auto *title = new QLabel(translate(QStringLiteral("用户协议与隐私政策")), content);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(40);
    PageKit::style(title, PageKit::TextLook {.size = 18, .weight = QFont::Bold});
    column->addWidget(title);

    notice_ = new QLabel(noticeHtml(), content);
    notice_->setObjectName(QStringLiteral("WelcomeNotice"));
    notice_->setTextFormat(Qt::RichText);
    notice_->setWordWrap(true);
    notice_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    notice_->setFocusPolicy(Qt::StrongFocus);
    PageKit::style(notice_, PageKit::TextLook {.size = double(authScaledPixels(14)), .weight = -1, .wrap = true});
    QPalette palette = notice_->palette();
    palette.setColor(QPalette::WindowText, QColor(0x9E, 0x9E, 0x9E));
    notice_->setPalette(palette);
    // The link names match the href values in noticeHtml(); change them together.
    connect(notice_, &QLabel::linkActivated, this, [this](const QString &link) {
        if (link == QLatin1String("protocol"))
            openUserAgreementWeb();
        else if (link == QLatin1String("policy"))
            openPrivacyPolicyWeb();
    });
    column->addWidget(notice_);
    column->addSpacing(15);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    disagree_ = new WideButton(QStringLiteral("不同意"), [this] { onExit(); }, content, false);
    disagree_->setObjectName(QStringLiteral("DisagreeButton"));
    agree_ = new WideButton(QStringLiteral("同 意"), [this] {
        QCoro::Task<> entering = onEnter();
        Q_UNUSED(entering);
    }, content);
    agree_->setObjectName(QStringLiteral("AgreeButton"));
    buttons->addWidget(disagree_, 1);
    buttons->addWidget(agree_, 1);
    column->addLayout(buttons);
    ZyCardOptions card;
    // placeCard() measures the content at the card's full width, which a margin here would narrow.
    card.margin = QMargins();
    card.borderRadius = CornerRadii::all(kCardRadius);
    card_ = new ZyCard(content, card, this);
    card_->setObjectName(QStringLiteral("WelcomeCard"));
    setTabOrder(notice_, disagree_);
    setTabOrder(disagree_, agree_);
    agree_->setFocus();
}

// The flag and the button change together: the flag stops a second onEnter(), the button shows it.
// Disagreeing stays possible meanwhile.
void WelcomePage::setEntering(bool entering)
{
    entering_ = entering;
    agree_->setEnabled(!entering);
}

QCoro::Task<> WelcomePage::onEnter()
{
    if (entering_)
        co_return;
    setEntering(true);
    QPointer<WelcomePage> self(this);
    // A failed step lets the user agree again.
    const auto giveUp = [self](const QString &step, const std::exception &error) {
        // Checked because the failure can arrive after the page is gone; the toast and the log
        // entry follow either way.
        if (self)
            self->setEntering(false);
        showToast(translate(errorText(error)));
        logError(step, error);
    };
    try {
        // The data centre is initialized before the login route is opened; if that throws, no
        // navigation follows and the user can try again.
        co_await DataCenter::instance().initialize();
    } catch (const std::exception &error) {
        giveUp(QStringLiteral("初始化数据库失败"), error);
        co_return;
    }
    // With the page gone during the wait, the navigation is dropped.
    if (!self)
        co_return;
    try {
        if (auto *navigator = AppNavigator::global())
            navigator->offAllNamed(QStringLiteral("/login"));
    } catch (const std::exception &error) {
        giveUp(QStringLiteral("WelcomePage: 跳转登录页失败"), error);
    }
}

// Ends the event loop with exit code 0 and stores nothing about the refusal.
void WelcomePage::onExit()
{
    QApplication::exit(0);
}

void WelcomePage::openUserAgreementWeb()
{
    openDocument(this, QStringLiteral("用户协议"), DataCenter::instance().links().protocolDocUrl(),
                 QStringLiteral("WelcomePage: 打开用户协议页失败"));
}

void WelcomePage::openPrivacyPolicyWeb()
{
    openDocument(this, QStringLiteral("隐私政策"), DataCenter::instance().links().policyDocUrl(),
                 QStringLiteral("WelcomePage: 打开隐私政策页失败"));
}

// Centres the card 50 pixels above the lower edge. A page 800 wide gives min(500, 770) = 500 at x
// = 150; one 400 wide gives 370 at x = 15. The height follows from the width because the notice
// wraps.
void WelcomePage::placeCard()
{
    const int width = std::min(kCardMaxWidth, this->width() - 30);
    QWidget *content = notice_->parentWidget();
    const int contentHeight = content->layout()->heightForWidth(width);
    // A layout without height-for-width answers -1, and the card's size hint steps in.
    const int height = contentHeight > 0 ? contentHeight : card_->sizeHint().height();
    card_->setGeometry((this->width() - width) / 2, this->height() - 50 - height, width, height);
}

void WelcomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

void WelcomePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF icon((width() - 120) / 2.0, 120, 120, 120);
    AssetPicture::paint(painter, icon, QStringLiteral("assets/images/icon.png"));
    const QSizeF natural = AssetPicture::naturalSize(QStringLiteral("assets/images/name.png"));
    // Scales the name to a height of 28 and keeps its proportions: 200 by 50 gives a width of 112.
    // A picture without a height would mean a division by zero, so 100 is taken.
    const double nameWidth = natural.height() > 0 ? natural.width() * 28 / natural.height() : 100;
    const QColor tint = AppTheme::instance().isAppAppearanceDark() ? QColor(255, 255, 255, 178) : QColor(0, 0, 0, 222);
    AssetPicture::paintTinted(painter, QRectF((width() - nameWidth) / 2, icon.bottom() + 18, nameWidth, 28),
                              QStringLiteral("assets/images/name.png"), tint);
}
