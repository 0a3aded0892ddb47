/*
 * Stacks the overview: the notice bar on top when there is one, the backup reminder below it, and
 * the responsive columns filling the rest. The bar and the reminder are not updated in place; each
 * is thrown away and built again when something it depends on reports a change. Both rebuilds
 * begin by retiring the old widget and clearing its pointer, so the pointers tell which parts now
 * stand in the column. A switch of book sends the columns back to their root pages.
 */
#include "features/home/overview/overview_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/version_check.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "features/home/home_shell_controller.h"
#include "features/home/overview/notice_bar.h"
#include "features/home/overview/overview_hooks.h"
#include "features/home/overview/overview_notice.h"
#include "widgets/response_layouts/responsive_layout_scope.h"
#include "widgets/text_styles.h"
#include "widgets/tip_view.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kBackupIconSize = 18;
constexpr int kBackupActionGap = 2;
constexpr double kPlaceholderRadius = 8;

// Holds the place of a root page whose part of the application is not
// installed: a plain card, so the column still reads as one.
class OverviewPlaceholder : public QWidget
{
public:
    explicit OverviewPlaceholder(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("overviewPlaceholder"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), kPlaceholderRadius, kPlaceholderRadius);
        painter.fillPath(card, AppTheme::instance().installed().card);
    }
};

ResponsivePageBuilder rootOrPlaceholder(const ResponsivePageBuilder &installed)
{
    if (installed)
        return installed;
    return [](QWidget *context) { return new OverviewPlaceholder(context); };
}

// The reminder's action in place of its close control: an icon and a short
// text in the foreground colour.
QWidget *backupAction(const QColor &foreground)
{
    // The colour is fixed here; a theme change makes a new action through rebuildBackupReminder().
    auto *action = new QWidget;
    auto *layout = new QHBoxLayout(action);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kBackupActionGap);
    layout->addWidget(new ZyIconView(AppIcon::backup, kBackupIconSize, foreground));
    auto *label = new QLabel(translate(QStringLiteral("立即备份")));
    label->setFont(fontOfStyle(smallBodyStyle(label), label->font()));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, foreground);
    label->setPalette(palette);
    layout->addWidget(label);
    return action;
}

} // namespace

OverviewPage::OverviewPage(QWidget *parent)
    : QWidget(parent)
{
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    ResponsiveLayoutScopeOptions options;
    // The hooks are read once, here: a page installed later leaves its placeholder standing in
    // this overview.
    options.roots = {rootOrPlaceholder(overviewHooks().dashboardPage), rootOrPlaceholder(overviewHooks().calendarPage)};
    options.columnWidth = kColumnWidth;
    options.spacing = kGap;
    options.minColumns = kMinColumns;
    options.maxColumns = kMaxColumns;
    scope_ = new ResponsiveLayoutScope(std::move(options), this);
    column_->addWidget(scope_, 1);

    DataCenter &center = DataCenter::instance();
    center.versionCheck().notice().listen(this, [this](const auto &) { rebuildNotice(); });
    UserController::instance().uidObservable().listen(this, [this](qint64) { rebuildBackupReminder(); });
    center.profile().listen(this, [this](const ProfileBean &) { rebuildBackupReminder(); });
    // The reminder takes the theme's colours when it is made.
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &OverviewPage::rebuildBackupReminder);
    // Taken before listening, so followBook() has a book to compare the first report with.
    lastBookId_ = center.currentBookId().get();
    center.currentBookId().listen(this, [this](qint64 bookId) { followBook(bookId); });

    rebuildNotice();
    rebuildBackupReminder();
}

OverviewPage::~OverviewPage() = default;

NoticeBar *OverviewPage::noticeBar() const
{
    return noticeBar_;
}

TipView *OverviewPage::backupReminder() const
{
    return backupReminder_;
}

// Takes the part off the column at once, so the positions used for inserting count only live
// parts. Deletion waits for the event loop, since the part may still be handling an event. Null is
// accepted; the caller clears its own pointer.
void OverviewPage::retire(QWidget *part)
{
    if (!part)
        return;
    column_->removeWidget(part);
    part->hide();
    part->deleteLater();
}

void OverviewPage::rebuildNotice()
{
    retire(noticeBar_);
    // Cleared before the early return, which would otherwise leave a pointer to a widget about to
    // be deleted.
    noticeBar_ = nullptr;
    const std::optional<NoticeBean> &notice = DataCenter::instance().versionCheck().notice().get();
    if (!OverviewNotice::isShown(notice))
        return;
    // The tap keeps its own copy and opens the notice the user saw, even if the configured one has
    // changed since.
    const NoticeBean shown = *notice;
    noticeBar_ = new NoticeBar(
        shown, [this, shown] { noticeTapped(shown); }, this);
    column_->insertWidget(0, noticeBar_);
}

void OverviewPage::noticeTapped(const NoticeBean &notice)
{
    // This marks the notice as read, so the rebuild drops an unpinned bar and makes a pinned one
    // anew if it still shows.
    OverviewNotice::open(notice);
    // The bar is inside its own tap: it goes once the tap is over.
    QTimer::singleShot(0, this, &OverviewPage::rebuildNotice);
}

void OverviewPage::rebuildBackupReminder()
{
    retire(backupReminder_);
    backupReminder_ = nullptr;
    // After signing out or turning automatic backup on, the rebuild ends here with the old
    // reminder gone.
    if (!UserController::instance().logined() || DataCenter::instance().profile().get().auto_backup)
        return;
    const QColor foreground = ZyContextExtensions::foregroundColor(this);
    TipView::Options options;
    options.dismissKey = QString::fromLatin1(kBackupTipKey);
    options.closable = false;
    options.color = foreground;
    options.closeWidget = backupAction(foreground);
    options.onClose = [] { HomeShellController::goToSettingEntry(SettingEntry::backup); };
    backupReminder_
        = new TipView(translate(QStringLiteral("数据为本地存储，请注意备份或打开自动备份")), std::move(options), this);
    // Index 1 keeps the reminder below the bar. A bar built later goes in at 0 and pushes the
    // reminder down.
    column_->insertWidget(noticeBar_ ? 1 : 0, backupReminder_);
}

void OverviewPage::followBook(qint64 bookId)
{
    // A report of the same book, such as 3 after 3, leaves opened pages alone; 5 after 3 closes
    // them.
    if (bookId == lastBookId_)
        return;
    lastBookId_ = bookId;
    // Pages opened for the previous book close once the switch has gone
    // through everywhere.
    QTimer::singleShot(0, this, [this] { scope_->state().popToRoots(); });
}

void OverviewPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // NoticeBar::foreground() reckons with this colour showing through the bar's fill.
    painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
}
