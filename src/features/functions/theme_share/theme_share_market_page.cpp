/*
 * Builds the market screen: a title bar with entry buttons over a stacked body for loading,
 * failure and the lists. queryCategories() records the outcome in loadState_ and hands a good
 * answer to applyCategories(), which replaces controllers, tabs and pages together; refreshBody()
 * then picks what the stack shows. Tab controller and pager follow each other by signals, and each
 * side compares indexes first so that the exchange ends. A guided tour is scheduled from the show
 * event.
 */
#include "features/functions/theme_share/theme_share_market_page.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/timer_source.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/http/apis_theme_share.h"
#include "features/functions/theme_share/theme_share_approval_page.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_list_view.h"
#include "features/functions/theme_share/theme_share_my_theme_page.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_parts.h"
#include "widgets/colorful_tab_bar.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/empty_view.h"
#include "widgets/focus_repaint.h"
#include "widgets/focus_ring.h"
#include "widgets/guided_tour.h"
#include "widgets/material_colors.h"
#include "widgets/paged_view.h"
#include "widgets/press_feedback.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/styled_font.h"
#include "widgets/title_bar_colors.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_progress_indicator.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The category tabs: labels side by side from the start, the selected one
// semibold over a line of its colour, the strip scrolled sideways to keep
// it in view. A click (with the click sound), or Left and Right with the
// focus on the bar, selects.
class MarketTabBar : public FocusRepaint<>
{
public:
    static constexpr int kHeight = 44;
    static constexpr int kTabPadding = 16;
    static constexpr int kLineHeight = 2;

    // The names need one label for each tab of the controller, as its index is used on them
    // directly, and at least one label for the painting to clamp to. applyCategories() passes
    // three or more.
    MarketTabBar(TabController *controller, QStringList names, QWidget *parent = nullptr)
        : FocusRepaint(parent)
        , controller_(controller)
        , names_(std::move(names))
    {
        setObjectName(QStringLiteral("themeShareMarketTabs"));
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(kHeight);
        setAccessibleName(translate(QStringLiteral("主题分类")));
        // A new index may need the strip scrolled; a new position in between only moves the line,
        // so a repaint is enough.
        connect(controller_, &TabController::indexChanged, this, [this] {
            keepSelectedInView();
            update();
        });
        connect(controller_, &TabController::positionChanged, this, [this] { update(); });
    }

    // The selected and unselected label colours where the bar stands.
    std::pair<QColor, QColor> colors() const
    {
        if (const std::optional<QColor> title = TitleBarColors::titleColorOverride(this)) {
            QColor half = *title;
            // Halves the colour's own alpha rather than setting a fixed one: 0.8 becomes 0.4.
            half.setAlphaF(half.alphaF() * 0.5f);
            return {*title, half};
        }
        return {ZyContextExtensions::tintColor(this), ZyContextExtensions::color54(this)};
    }

    // Gives the tab's box in widget coordinates, so a tab scrolled off to the left has a negative
    // left edge. With widths 60 and 80 and a scroll of 20, tab 1 runs from 40 to 120.
    QRectF tabRect(int index) const
    {
        double left = -scroll_;
        for (int i = 0; i < index; ++i)
            left += tabWidth(i);
        return QRectF(left, 0, tabWidth(index), height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto [selected, unselected] = colors();
        for (int i = 0; i < names_.size(); ++i) {
            const bool isSelected = i == controller_->index();
            const QRectF box = tabRect(i);
            painter.setFont(tabFont(isSelected));
            painter.setPen(isSelected ? selected : unselected);
            painter.drawText(box, Qt::AlignCenter, names_[i]);
        }
        // The line follows the selection while it moves.
        const double position = std::clamp(controller_->position(), 0.0, double(names_.size() - 1));
        // Position 1.25 lies a quarter of the way from tab 1 to tab 2. Left and right edge are
        // blended separately, so the line also changes its length between labels of different
        // width. At the last tab both ends are the same box.
        const int low = int(std::floor(position));
        const int high = std::min(int(names_.size()) - 1, low + 1);
        const double t = position - low;
        // Without the padding the line is as long as the label, not as the tab.
        const QRectF from = tabRect(low).adjusted(kTabPadding, 0, -kTabPadding, 0);
        const QRectF to = tabRect(high).adjusted(kTabPadding, 0, -kTabPadding, 0);
        const double left = from.left() + (to.left() - from.left()) * t;
        const double right = from.right() + (to.right() - from.right()) * t;
        painter.fillRect(QRectF(left, height() - kLineHeight, right - left, kLineHeight), selected);
        if (hasFocus())
            FocusRing::paint(
                painter,
                [&] {
                    QPainterPath shape;
                    shape.addRoundedRect(tabRect(controller_->index()).adjusted(2, 4, -2, -4), 6, 6);
                    return shape;
                }(),
                this);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        for (int i = 0; i < names_.size(); ++i) {
            if (tabRect(i).contains(event->position())) {
                select(i);
                return;
            }
        }
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // Left and Right are consumed at the first and last tab too, where there is nothing to
        // select, so they do not reach the parent.
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            const int next = controller_->index() + step;
            if (next >= 0 && next < names_.size())
                select(next);
            return;
        }
        QWidget::keyPressEvent(event);
    }

    void wheelEvent(QWheelEvent *event) override
    {
        // A touchpad's pixel distance is used as it is. A wheel reports angles, where a usual
        // notch of 120 becomes 30 pixels.
        const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
        // A vertical wheel scrolls the strip as well, since the vertical distance serves when
        // there is no horizontal one.
        setScroll(scroll_ - (delta.x() != 0 ? delta.x() : delta.y()));
    }

    // Clamps the old offset again, as a wider bar allows less scrolling.
    void resizeEvent(QResizeEvent *) override { setScroll(scroll_); }

private:
    // Only tells the controller. The bar's own scrolling and repainting come back through the
    // controller's signals, as for a change made by the pager.
    void select(int index)
    {
        PressFeedback::playClickSound();
        controller_->animateTo(index);
    }

    QFont tabFont(bool selected) const { return styledFont(font(), 15, selected ? QFont::DemiBold : QFont::Normal); }
    double tabWidth(int index) const
    {
        // Measured in the semibold font for selected and unselected tabs alike, so a selection
        // does not shift the neighbours.
        return QFontMetricsF(tabFont(true)).horizontalAdvance(names_[index]) + 2 * kTabPadding;
    }
    double stripWidth() const
    {
        double total = 0;
        for (int i = 0; i < names_.size(); ++i)
            total += tabWidth(i);
        return total;
    }
    void setScroll(double offset)
    {
        // A strip of 500 in a bar of 300 scrolls from 0 to 200. A strip that fits stays at 0.
        scroll_ = std::clamp(offset, 0.0, std::max(0.0, stripWidth() - width()));
        update();
    }
    // Scrolls by the least amount: a tab ending at 340 in a bar of 300 adds 40 to the offset, and
    // a tab already in view adds nothing.
    void keepSelectedInView()
    {
        const QRectF box = tabRect(controller_->index());
        if (box.left() < 0)
            setScroll(scroll_ + box.left());
        else if (box.right() > width())
            setScroll(scroll_ + box.right() - width());
    }

    TabController *controller_;
    QStringList names_;
    double scroll_ = 0;
};

QWidget *loadingBody()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new ZyProgressIndicator(QStringLiteral("别急，正在努力加载中...")), 0, Qt::AlignCenter);
    column->addStretch(1);
    return box;
}

} // namespace

ThemeShareMarketPage::ThemeShareMarketPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("themeShareMarketPage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tour_ = new GuidedTour(this, QString::fromLatin1(kTourKey), this);
    tour_->setObjectName(QString::fromLatin1(kTourScope));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *actions = new QWidget;
    buildTitleBar(actions);
    CustomCupertinoPageBarOptions bar;
    bar.title = translate(QStringLiteral("主题市场"));
    bar.trailing = actions;
    column->addWidget(new CustomCupertinoPageBar(bar));

    auto *bodyHost = new QWidget;
    body_ = new QStackedLayout(bodyHost);
    loading_ = loadingBody();
    body_->addWidget(loading_);
    auto *reloadButton = themeShareTintButton(
        QStringLiteral("重新加载"), [this] { reload(); }, this);
    reloadButton->setObjectName(QStringLiteral("themeShareMarketReload"));
    reload_ = reloadButton;
    EmptyViewOptions failedLook;
    failedLook.bottom = reloadButton;
    failed_ = new EmptyView(failedLook);
    body_->addWidget(failed_);
    // This host stays for the life of the page; applyCategories() replaces only what is in its
    // layout.
    loaded_ = new QWidget;
    auto *loadedColumn = new QVBoxLayout(loaded_);
    loadedColumn->setContentsMargins(0, 0, 0, 0);
    loadedColumn->setSpacing(0);
    body_->addWidget(loaded_);
    column->addWidget(bodyHost, 1);

    // The steps point at buttons made by buildTitleBar(), so they can be added only after it.
    tour_->addStep(likes_, translate(QStringLiteral("这里是您收藏的主题或分类")));
    tour_->addStep(shares_, translate(QStringLiteral("点这里可以与大家分享您的主题")));
    // Puts up the body for the present state before the query starts; the query calls this again
    // when its answer is in.
    refreshBody();
    QCoro::Task<> first = queryCategories();
    Q_UNUSED(first);
}

ThemeShareMarketPage::~ThemeShareMarketPage()
{
    // The controllers are children of the page, so Qt frees them with it. Here they are only told
    // to stop.
    for (ThemeShareController *controller : std::as_const(controllers_))
        controller->dispose();
}

void ThemeShareMarketPage::buildTitleBar(QWidget *bar)
{
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Makes one button and adds it to the row, so the order of the calls below is the order on
    // screen. The member function is given as a pointer and called at the tap.
    const auto button = [this, row](const char *image, const QColor &color, const QString &label,
                                    QCoro::Task<> (ThemeShareMarketPage::*open)()) {
        auto *made = new ZyAppbarColorfulIconButton(startingTask([this, open] { return (this->*open)(); }),
                                                    QString::fromLatin1(image), color, translate(label));
        made->setAccessibleName(translate(label));
        row->addWidget(made);
        return made;
    };
    // Asked once while the bar is built, so a change of the user's role does not add or remove the
    // button on an open page.
    if (UserController::instance().isStaff())
        approval_ = button("assets/images/wait.png", AppTheme::googleRed(), QStringLiteral("待审核"),
                           &ThemeShareMarketPage::openApprovals);
    myThemes_ = button("assets/images/mine.png", MaterialColors::orange(), QStringLiteral("我的主题"),
                       &ThemeShareMarketPage::openMyThemes);
    likes_ = button("assets/images/fav.png", MaterialColors::orange(), QStringLiteral("我的收藏1"),
                    &ThemeShareMarketPage::openMyLikes);
    shares_ = button("assets/images/share.png", AppTheme::googleGreen(), QStringLiteral("我的分享1"),
                     &ThemeShareMarketPage::openMyShares);
}

// Null until the categories have arrived, and for an id that has no list.
ThemeShareController *ThemeShareMarketPage::controller(qint64 categoryId) const
{
    return controllers_.value(categoryId, nullptr);
}

QList<ThemeShareListView *> ThemeShareMarketPage::listViews() const
{
    QList<ThemeShareListView *> views;
    if (pages_) {
        // The cast holds because applyCategories() fills the pager with theme list views only;
        // keep it so.
        for (QWidget *page : pages_->pages())
            views.append(static_cast<ThemeShareListView *>(page));
    } else if (single_) {
        views.append(single_);
    }
    return views;
}

QCoro::Task<> ThemeShareMarketPage::queryCategories()
{
    // The page can be closed while the request runs, so members are touched only after this guard
    // is checked.
    QPointer<ThemeShareMarketPage> self(this);
    const std::optional<QList<ThemeShareCategory>> answer = co_await ApisThemeShare::queryCategories();
    if (!self)
        co_return;
    // No value is a failure, but an empty list is a good answer and leads to a single list without
    // tabs.
    if (!answer) {
        loadState_ = 2;
    } else {
        loadState_ = 1;
        applyCategories(*answer);
    }
    // Comes after applyCategories(), so the loaded body is filled before it is put up.
    refreshBody();
}

void ThemeShareMarketPage::reload()
{
    // The state goes back to loading first, which takes the reload button off the screen while the
    // new query runs.
    loadState_ = 0;
    refreshBody();
    QCoro::Task<> again = queryCategories();
    Q_UNUSED(again);
}

// Throws away the former lists and builds new ones, so controllers and views fetched earlier must
// not be kept across a call. Category ids are the keys of the controllers and have to differ from
// one another.
void ThemeShareMarketPage::applyCategories(const QList<ThemeShareCategory> &answer)
{
    categories_ = answer;
    for (ThemeShareController *controller : std::as_const(controllers_)) {
        controller->dispose();
        // The delete is deferred to the event loop, so the old controllers outlast the views
        // deleted below that still refer to them.
        controller->deleteLater();
    }
    controllers_.clear();
    controllerOrder_.clear();
    // The tab bar keeps a plain pointer to the tab controller, so the bar goes first and the
    // controller last.
    delete tabBar_;
    tabBar_ = nullptr;
    delete pages_;
    pages_ = nullptr;
    delete single_;
    delete tabController_;
    tabController_ = nullptr;
    auto *column = static_cast<QVBoxLayout *>(loaded_->layout());
    // Without categories there are no tabs: one list covers the market, and categories_ stays
    // empty.
    if (categories_.isEmpty()) {
        auto *controller = new ThemeShareController(ThemeShareSourceType::market, kAllCategory, this);
        controllers_.insert(kAllCategory, controller);
        controllerOrder_.append(kAllCategory);
        single_ = new ThemeShareListView(controller);
        column->addWidget(single_, 1);
        return;
    }
    // Prepended in reverse order of display. With server categories 7 and 9 the tabs become all,
    // latest, 7, 9.
    categories_.prepend(ThemeShareCategory {kLatestCategory, QStringLiteral("最新")});
    categories_.prepend(ThemeShareCategory {kAllCategory, QStringLiteral("全部")});
    QStringList names;
    QList<QWidget *> lists;
    for (const ThemeShareCategory &category : std::as_const(categories_)) {
        auto *controller = new ThemeShareController(ThemeShareSourceType::market, category.id, this);
        controllers_.insert(category.id, controller);
        controllerOrder_.append(category.id);
        // The two entries of our own are texts of the application; the
        // server's names are shown as they come.
        names.append(category.id <= 0 ? translate(category.name) : category.name);
        lists.append(new ThemeShareListView(controller));
    }
    // Names, lists and tabs are made from the same sequence, so one index means the same category
    // in all three.
    tabController_ = new TabController(int(categories_.size()), 0, this);
    tabBar_ = new MarketTabBar(tabController_, names);
    pages_ = new PagedView;
    pages_->setPages(lists);
    // From tab to page. Selecting tab 2 moves the pager to 2, whose pageChanged then finds the tab
    // index equal and stops. Without the comparisons the two would keep calling each other.
    connect(tabController_, &TabController::indexChanged, pages_, [this] {
        if (pages_->currentIndex() != tabController_->index())
            pages_->setCurrentIndex(tabController_->index(), true);
    });
    // From page to tab, for a page change that did not start at the tabs.
    connect(pages_, &PagedView::pageChanged, tabController_, [this](int index) {
        if (tabController_->index() != index)
            tabController_->animateTo(index);
    });
    column->addWidget(tabBar_);
    column->addWidget(pages_, 1);
}

void ThemeShareMarketPage::refreshBody()
{
    // State 0 is loading and 2 is failed; the remaining one, 1, shows the lists.
    body_->setCurrentWidget(loadState_ == 0 ? loading_ : loadState_ == 2 ? failed_ : loaded_);
}

void ThemeShareMarketPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The mark is set only when a tour is enabled, so a page first shown with it disabled looks
    // again at the next show. Once set, hiding and showing the page does not schedule a second
    // one.
    if (tourScheduled_ || !tour_->isEnabled())
        return;
    tourScheduled_ = true;
    // After the first frame and a second more, if the page still shows.
    QTimer::singleShot(0, this, [this] {
        TimerSource::current().start(std::chrono::milliseconds(kTourDelayMs), this, [this] { startTourIfShown(); });
    });
}

void ThemeShareMarketPage::startTourIfShown()
{
    // Looked at when the delay is over, since the page can be hidden in the meantime. The tour is
    // then left out.
    if (isVisible())
        tour_->start();
}

QCoro::Task<> ThemeShareMarketPage::openApprovals()
{
    // The builder gets a copy of its own and does not reach back into this page. When the server
    // sent categories, the copy begins with the two entries added here.
    const QList<ThemeShareCategory> categories = categories_;
    co_await ResponsiveLayoutPush::pushOrShow<QVariant>(
        this,
        [categories](int, bool, std::function<void()>) -> QWidget * { return new ThemeShareApprovalPage(categories); });
}

QCoro::Task<> ThemeShareMarketPage::openMyThemes()
{
    co_await ThemeShareMyThemePage::show(this);
}

QCoro::Task<> ThemeShareMarketPage::openMyLikes()
{
    // The page to open comes from a table of hooks. While none is set, the tap does nothing.
    if (const auto &open = themeSharePages().myLikes)
        co_await open(this, 0);
}

QCoro::Task<> ThemeShareMarketPage::openMyShares()
{
    // Same rule as for the likes: an unset hook leaves the button without effect.
    if (const auto &open = themeSharePages().myShares)
        co_await open(this);
}
