/*
 * Shows the shared category sets as a full-window page: a title bar with back, search, likes and
 * order menu, the list below it, and a share button floating on top. One ThemeShareController is
 * the common state: the order menu writes its sortBy and calls refresh(), a successful share
 * empties its themes and calls refresh() too, and the list view is given a pointer to it. The list
 * view and the liked-sets page come from themeSharePages() and may be unset, which is logged.
 * Search, likes and share are coroutines that wait for the page they open.
 */
#include "features/functions/theme_share/theme_share_bill_type_market_page.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "features/functions/search/zy_search_page.h"
#include "features/functions/theme_share/bill_type_icon_search_bar_delegate.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_share_bill_type_page.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/press_feedback.h"
#include "widgets/pull_down_button.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

const QColor kShareGreen(0xFF4CAF50);

} // namespace

ThemeShareBillTypeMarketPage::ThemeShareBillTypeMarketPage(std::optional<qint64> bid, QWidget *parent)
    : QWidget(parent)
    , bid_(bid)
    , themeController_(std::make_unique<ThemeShareController>(ThemeShareSourceType::billType))
{
    setObjectName(QStringLiteral("ThemeShareBillTypeMarketPage"));
    // Set before the buttons exist and read by onShareBtn() at the moment of the tap, so a caller
    // can put in another page after construction.
    openSharePage = [](QWidget *context) { return ThemeShareShareBillTypePage::open(context); };
    // The callbacks below hold this guarded pointer, which turns null with the page, so one that
    // fires late does nothing.
    QPointer<ThemeShareBillTypeMarketPage> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *back = new ZyBackButton([self] {
        if (self)
            closeZyDialog(self);
    });
    back->setObjectName(QStringLiteral("BillTypeMarketBack"));
    auto *actions = new QWidget;
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 4, 0);
    actionRow->setSpacing(0);
    auto *search = new ZyIconButton(AppIcon::search, [self] {
        if (self)
            self->openSearch();
    });
    search->setObjectName(QStringLiteral("BillTypeMarketSearch"));
    search->setAccessibleName(translate(QStringLiteral("搜索")));
    search_ = search;
    actionRow->addWidget(search);
    ZyIconButtonOptions likeLook;
    likeLook.iconSize = 22;
    auto *likes = new ZyIconButton(
        AppIcon::favoriteBorder,
        [self] {
            if (self)
                self->openLikes();
        },
        likeLook);
    likes->setObjectName(QStringLiteral("BillTypeMarketLikes"));
    likes->setAccessibleName(translate(QStringLiteral("我的收藏")));
    likes_ = likes;
    actionRow->addWidget(likes);

    CustomCupertinoPageBarOptions bar;
    bar.title = translate(QStringLiteral("分类市场"));
    bar.leading = back;
    bar.trailing = actions;
    auto *titleBar = new CustomCupertinoPageBar(bar);
    PullDownButton::Options menuOptions;
    menuOptions.routeTheme.width = kMenuWidth;
    menuOptions.routeTheme.borderRadius = kMenuRadius;
    // The bar's title colour as the bar shows it now, whatever the appearance.
    const ThemeColor titleColor = [bar = QPointer<CustomCupertinoPageBar>(titleBar)](const QWidget *place) {
        return bar ? bar->titleColor() : ZyContextExtensions::color87(place);
    };
    auto *menu = new PullDownButton(
        [self](PullDownMenu *open) { return self ? self->orderEntries(open) : QList<QWidget *>(); },
        [titleColor](QWidget *, std::function<void()> showMenu) -> QWidget * {
            ZyIconButtonOptions look;
            look.color = titleColor;
            auto *button = new ZyIconButton(AppIcon::moreHoriz, std::move(showMenu), look);
            button->setObjectName(QStringLiteral("BillTypeMarketOrder"));
            button->setAccessibleName(translate(QStringLiteral("排序")));
            return button;
        },
        menuOptions);
    menu_ = menu;
    actionRow->addWidget(menu);
    column->addWidget(titleBar);

    // The hook is an optional function. Without it an EmptyView takes the slot, so list_ is set
    // either way and the layout and destructor need no special case.
    if (themeSharePages().listView) {
        list_ = themeSharePages().listView(themeController_.get(), {});
    } else {
        logInfo(QStringLiteral("no theme list view to show the category sets in"), QStringLiteral("ThemeShare"));
        list_ = new EmptyView(EmptyViewOptions {});
    }
    column->addWidget(list_, 1);

    ZyFloatingActionButtonOptions green;
    green.backgroundColor = kShareGreen;
    green.iconColor = QColor(Qt::white);
    // A child of the page outside the column layout, so it covers the list instead of taking room
    // from it; resizeEvent() gives it its place.
    auto *share = new ZyFloatingActionButton(
        AppIcon::share,
        [self] {
            if (self)
                self->onShareBtn();
        },
        green, this);
    share->setObjectName(QStringLiteral("BillTypeMarketShare"));
    share->setAccessibleName(translate(QStringLiteral("分享我的分类")));
    share_ = share;
}

// Members are destroyed before QWidget deletes its children. Left to that order, the list would
// still exist, with its pointer to themeController_, after the controller was gone.
ThemeShareBillTypeMarketPage::~ThemeShareBillTypeMarketPage()
{
    // The list view goes with the page before the controller it shows.
    delete list_;
    list_ = nullptr;
    themeController_->dispose();
}

QCoro::Task<> ThemeShareBillTypeMarketPage::show(QWidget *context, std::optional<qint64> bid)
{
    ZyDialogOptions options;
    options.fullscreen = true;
    options.showFullscreenDialogHeader = false;
    options.showHeader = false;
    co_await showZyDialog(context, new ThemeShareBillTypeMarketPage(bid), std::move(options));
}

PullDownMenu *ThemeShareBillTypeMarketPage::orderMenu() const
{
    return static_cast<PullDownButton *>(menu_)->menu();
}

QList<QWidget *> ThemeShareBillTypeMarketPage::orderEntries(PullDownMenu *menu)
{
    QPointer<ThemeShareBillTypeMarketPage> self(this);
    QPointer<PullDownMenu> open(menu);
    QList<QWidget *> entries;
    // Order 1 is listed first, then 0. These are the values sortBy takes, and the entry equal to
    // it gets the check mark and the foreground colour.
    for (const std::pair<QString, int> &entry :
         {std::pair {QStringLiteral("按点赞量排序"), 1}, std::pair {QStringLiteral("按更新时间排序"), 0}}) {
        const QString &title = entry.first;
        const int order = entry.second;
        const bool current = themeController_->sortBy == order;
        PullDownMenuCustomItem::Options options;
        options.title = translate(title);
        if (current) {
            const QColor foreground = ZyContextExtensions::foregroundColor(this);
            options.trailing = new ZyIconView(AppIcon::check, 18, foreground);
            PullDownMenuItemTheme theme;
            DialogTextStyle text;
            text.color = foreground;
            theme.textStyle = text;
            options.itemTheme = theme;
        }
        // Closes the menu before the choice is applied. Menu and page are checked separately, as
        // either may be gone by then, and `order` is captured by value since the loop's pair does
        // not outlast this call.
        options.onTap = [self, open, order] {
            if (open)
                open->close();
            if (self)
                self->chooseOrder(order);
        };
        auto *item = new PullDownMenuCustomItem(options);
        item->setObjectName(order == 1 ? QStringLiteral("OrderByLikes") : QStringLiteral("OrderByTime"));
        entries.append(item);
    }
    return entries;
}

void ThemeShareBillTypeMarketPage::chooseOrder(int sortBy)
{
    PressFeedback::playClickSound();
    // Picking the current order gives the click sound but loads nothing.
    if (themeController_->sortBy == sortBy)
        return;
    themeController_->sortBy = sortBy;
    // A QCoro task starts at once and runs on when its Task object is dropped, so the reload
    // continues after this method returns. sortBy is set first so that the reload starts with the
    // new order in place.
    QCoro::Task<> refreshing = themeController_->refresh();
    Q_UNUSED(refreshing);
}

QCoro::Task<> ThemeShareBillTypeMarketPage::openSearch()
{
    QPointer<ThemeShareBillTypeMarketPage> self(this);
    // The delegate and its hits live as long as the search page.
    auto delegate = std::make_unique<BillTypeIconSearchBarDelegate>(bid_);
    co_await showZySearch(this, delegate.get());
}

QCoro::Task<> ThemeShareBillTypeMarketPage::openLikes()
{
    if (!themeSharePages().myLikes) {
        logInfo(QStringLiteral("no liked themes page to open"), QStringLiteral("ThemeShare"));
        co_return;
    }
    co_await themeSharePages().myLikes(this, 3);
}

QCoro::Task<> ThemeShareBillTypeMarketPage::onShareBtn()
{
    QPointer<ThemeShareBillTypeMarketPage> self(this);
    const std::optional<bool> changed = co_await openSharePage(this);
    // The page can be destroyed while the share page is open, hence the check before a member is
    // used. An optional differs from true both when empty and when false, so either result leaves
    // the list alone.
    if (!self || changed != true)
        co_return;
    // Emptying the list first keeps the old sets from standing there while the reload runs.
    self->themeController_->themes.set({});
    co_await self->themeController_->refresh();
}

void ThemeShareBillTypeMarketPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (share_) {
        // Keeps 24 pixels to the right and bottom edges: a button of 56 by 56 in a page of 800 by
        // 600 lands at 720, 520. Raising it keeps it above the list.
        const QSize size = share_->sizeHint();
        share_->setGeometry(width() - size.width() - 24, height() - size.height() - 24, size.width(), size.height());
        share_->raise();
    }
}

void ThemeShareBillTypeMarketPage::paintEvent(QPaintEvent *)
{
    // A full-window page: nothing of the window beneath shows through.
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
}
