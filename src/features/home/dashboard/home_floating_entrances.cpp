/*
 * Draws the two tappable entrances that float over the dashboard and decides when each is visible.
 * The notice follows the app configuration: every change runs refresh(), which hides the widget or
 * renews its animation, names and close icon. Closing it while signed in stores a key that
 * isShown() looks for, so writing the key and refreshing is what hides it. The receipt follows one
 * watched setting and passes its current book to a hook. A hook that is not installed is reported
 * instead of opened.
 */
#include "features/home/dashboard/home_floating_entrances.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/version_check.h"
#include "app/zy_context_extensions.h"
#include "common/digests.h"
#include "common/file_logger.h"
#include "core/controllers/user_controller.h"
#include "core/managers/kv_manager.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/overview/overview_hooks.h"
#include "features/home/overview/overview_notice.h"
#include "platform/key_value_store.h"
#include "widgets/animation/lottie_view.h"
#include "widgets/animation/wavy_text_view.h"
#include "widgets/app_icons.h"
#include "widgets/zy_icon_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace {

const QString kAnnouncePrefix = QStringLiteral("announce://");
const QString kReceiptKey = QStringLiteral("kv_receipt_entrance");

} // namespace

// ---- the animated notice ----

GifNoticeEntrance::GifNoticeEntrance(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gifNoticeEntrance"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    animation_ = new LottieView(QSize(kSide, kSide), this);
    // The animation covers the whole entrance, so without this it would be the widget under the
    // pointer for every tap.
    animation_->setAttribute(Qt::WA_TransparentForMouseEvents);
    DataCenter::instance().versionCheck().appConfig().listen(this, [this](const auto &) { refresh(); });
    refresh();
}

GifNoticeEntrance::~GifNoticeEntrance() = default;

QString GifNoticeEntrance::dismissalKey(const GifNoticeBean &notice)
{
    const QString id = notice.id ? QString::number(*notice.id) : QStringLiteral("null");
    return QStringLiteral("gif_notice_")
        + generateMD5(notice.uri.value_or(QString()) + notice.names.join(QLatin1Char(',')) + id);
}

bool GifNoticeEntrance::isShown(const std::optional<GifNoticeBean> &notice)
{
    if (!notice || notice->uri.value_or(QString()).isEmpty())
        return false;
    // Pinning wins over a stored dismissal. The presence of the key decides; its value is not
    // read.
    return notice->pin || !KeyValueStore::instance().hasData(dismissalKey(*notice));
}

int GifNoticeEntrance::floatingOffset()
{
    // Three pages give 80, four give 10, and an empty list counts as even.
    return DataCenter::instance().profile().get().app_setting.pages.size() % 2 == 1 ? 80 : 10;
}

// When the notice is not shown the old names and close icon stay as hidden children; the next
// refresh that shows a notice replaces them.
void GifNoticeEntrance::refresh()
{
    const std::optional<AppConfig> config = DataCenter::instance().versionCheck().config();
    notice_ = config ? config->gifNotice : std::nullopt;
    const bool shown = isShown(notice_);
    setVisible(shown);
    if (!shown)
        return;
    const QString gif = notice_->gif.value_or(QString());
    // loadedSource_ starts empty, the same as a notice without a gif, so the isLoaded() test is
    // what gets the bundled animation loaded the first time. An unchanged, loaded animation is
    // left running.
    if (gif != loadedSource_ || !animation_->isLoaded()) {
        loadedSource_ = gif;
        if (gif.isEmpty()) {
            animation_->loadAsset(QStringLiteral("assets/images/sale.json"));
        } else {
            // A failed load draws nothing; the names and the close icon stay.
            QPointer<LottieView> view(animation_);
            // The view and address are parameters, not captures: a coroutine copies its parameters
            // into its own frame, while captures would vanish with this temporary lambda. The task
            // is not awaited, so the rest of the refresh doesn't wait for the load.
            [](QPointer<LottieView> view, QUrl address) -> QCoro::Task<> {
                if (!view)
                    co_return;
                QCoro::Task<bool> loading = view->loadAddress(address);
                co_await loading;
            }(view, QUrl(gif));
        }
    }
    delete names_;
    names_ = nullptr;
    if (!notice_->names.isEmpty()) {
        QFont font = this->font();
        font.setPixelSize(12);
        font.setWeight(QFont::DemiBold);
        names_ = new WavyTextView(notice_->names, font, ZyContextExtensions::foregroundColor(this), this);
        const QSize size = names_->sizeHint();
        // Centres the names 4 above the bottom edge and limits them to the side. A hint of 50 by
        // 16 goes to x 15, y 60; one 100 wide is cut to 80 and starts at 0.
        names_->setGeometry((kSide - std::min(size.width(), kSide)) / 2, kSide - 4 - size.height(),
                            std::min(size.width(), kSide), size.height());
        names_->show();
    }
    delete close_;
    close_ = nullptr;
    if (!notice_->pin) {
        QPointer<GifNoticeEntrance> self(this);
        ZyIconButtonOptions options;
        options.color = QColor(Qt::gray);
        options.iconSize = 14;
        options.padding = QMargins(7, 7, 7, 7);
        options.constraints = QSize(28, 28);
        auto *button = new ZyIconButton(
            AppIcon::close,
            [self] {
                if (self)
                    self->closeNotice();
            },
            options, this);
        button->setObjectName(QStringLiteral("gifNoticeClose"));
        // The icon of 14 with 7 of padding on each side fills the 28 square, which sits against
        // the right edge at x 52.
        button->setGeometry(kSide - 28, 8, 28, 28);
        // A child added to a widget that is already visible stays hidden until it is shown.
        button->show();
        close_ = button;
    }
}

void GifNoticeEntrance::closeNotice()
{
    if (!notice_)
        return;
    if (UserController::instance().logined()) {
        // The key must be stored before the refresh, which looks it up to decide on hiding.
        KeyValueStore::instance().write(dismissalKey(*notice_), true);
        refresh();
        return;
    }
    AppNavigator *navigator = AppNavigator::global();
    // If the sign-in page is already on top, a second one is not stacked over it.
    if (navigator && navigator->currentRoute() != QLatin1String("/login"))
        navigator->pushNamed(QStringLiteral("/login"));
}

void GifNoticeEntrance::openNotice()
{
    if (!notice_)
        return;
    const QString uri = notice_->uri.value_or(QString());
    if (uri.startsWith(kAnnouncePrefix)) {
        // The rest is only an id: the announcement page loads the rest.
        const QString id = uri.mid(kAnnouncePrefix.size());
        if (const auto &open = overviewHooks().openAnnouncement)
            open(id);
        else
            reportMissingCardPage("the announcement page");
        return;
    }
    // The match is case-sensitive. Any other scheme, and text without one, ends in the log line
    // below.
    if (uri.startsWith(QLatin1String("https:/")) || uri.startsWith(QLatin1String("http:/"))) {
        OverviewNotice::openAddress(uri, QString());
        return;
    }
    logInfo(QStringLiteral("an animated notice leads nowhere"), QStringLiteral("notice"));
}

void GifNoticeEntrance::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the entrance and released outside opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        openNotice();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- the receipt ----

ReceiptEntrance::ReceiptEntrance(qint64 bid, QWidget *parent)
    : QWidget(parent)
    , bid_(bid)
{
    setObjectName(QStringLiteral("receiptEntrance"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    // Lets the entrance take focus by Tab or click, without which keyPressEvent() would get no
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    auto *animation = new LottieView(QSize(kSide, kSide), this);
    animation->setAttribute(Qt::WA_TransparentForMouseEvents);
    animation->loadAsset(QStringLiteral("assets/images/printing.json"));
    // Hidden until the setting reports on. If the setting can't be read, no listener is attached
    // and it stays hidden.
    hide();
    try {
        setting_ = KVManager::instance().readStream(kReceiptKey);
    } catch (const std::exception &error) {
        logError(QStringLiteral("receipt entrance setting"), error);
        return;
    }
    QPointer<ReceiptEntrance> self(this);
    setting_->listen(this, [self](const std::optional<QString> &stored) {
        if (self)
            self->setVisible(isOn(stored));
    });
}

ReceiptEntrance::~ReceiptEntrance() = default;

// "1" and "01" are on; "2", "true" and an empty text are off, the last two because the conversion
// fails.
bool ReceiptEntrance::isOn(const std::optional<QString> &stored)
{
    bool ok = false;
    const int value = stored.value_or(QStringLiteral("0")).toInt(&ok);
    return ok && value == 1;
}

void ReceiptEntrance::open()
{
    // Uses the book last given through setBid(), not the one at construction.
    if (const auto &show = cardHooks().openDailyBill)
        show(this, bid_);
    else
        reportMissingCardPage("the daily receipt");
}

void ReceiptEntrance::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        open();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ReceiptEntrance::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // Accepting the key keeps it from travelling on to the parent widgets.
        event->accept();
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}
