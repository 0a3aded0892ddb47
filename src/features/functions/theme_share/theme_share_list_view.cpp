/*
 * Shows a controller's themes in one scroll column and turns taps, keys and scrolling into
 * controller calls or page openings. A change of the controller's theme list leads to rebuild(),
 * which fills the grid or the share cards, then to refreshLook(), which derives what is visible,
 * then to a deferred check for the next page. The first show starts the first refresh unless
 * themes are already there. Coroutines hold guarded pointers, as the view or the controller can go
 * during a wait.
 */
#include "features/functions/theme_share/theme_share_list_view.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/http/apis_theme_share.h"
#include "core/http/response_bean.h"
#include "features/functions/theme_share/theme_share_card.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_grid_view.h"
#include "features/functions/theme_share/theme_share_pages.h"
#include "features/functions/theme_share/theme_share_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/grid_arrow_focus.h"
#include "widgets/loadmore_widget.h"
#include "widgets/press_feedback.h"
#include "widgets/pull_to_refresh_area.h"
#include "widgets/styled_font.h"
#include "widgets/theme_share_user_share_card.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_end.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_pop_route.h"
#include "widgets/zy_progress_indicator.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// An empty category list is handed on as no value rather than as an empty list.
std::optional<QList<ThemeShareCategory>> categoriesOf(const ThemeShareController &controller)
{
    if (controller.categories.isEmpty())
        return std::nullopt;
    return controller.categories;
}

// Sources other than the likes and the shares keep the default title. Only the shares get a
// button, and its tap does nothing when no callback was given.
QWidget *emptyBody(ThemeShareSourceType source, const std::function<void()> &onShareBtn, QWidget *place)
{
    EmptyViewOptions look;
    if (source == ThemeShareSourceType::myLike) {
        look.title = translate(QStringLiteral("还没有收藏的主题"));
    } else if (source == ThemeShareSourceType::myShare) {
        look.title = translate(QStringLiteral("您还没有分享的主题或分类"));
        auto *button = themeShareTintButton(
            QStringLiteral("分享我的主题"),
            [onShareBtn] {
                if (onShareBtn)
                    onShareBtn();
            },
            place);
        button->setObjectName(QStringLiteral("themeShareEmptyShare"));
        look.bottom = button;
    }
    look.height = 360;
    auto *empty = new EmptyView(look);
    empty->setObjectName(QStringLiteral("themeShareEmpty"));
    return new ZyCard(empty);
}

} // namespace

ThemeShareListView::ThemeShareListView(ThemeShareController *controller, std::function<void()> onShareBtn,
                                       QWidget *parent)
    : QWidget(parent)
    , controller_(controller)
    , onShareBtn_(std::move(onShareBtn))
{
    setObjectName(QStringLiteral("themeShareListView"));
    setFocusPolicy(Qt::StrongFocus);
    const ThemeShareGridScroll parts = themeShareColumnScroll();
    scroll_ = parts.scroll;
    QVBoxLayout *column = parts.column;
    grid_ = new ThemeShareGridView;
    grid_->setColumns(kNarrowColumns);
    if (controller_ && controller_->sourceType == ThemeShareSourceType::billType)
        grid_->setLook({true, 5, 24});
    column->addWidget(grid_);
    connect(grid_, &ThemeShareGridView::likeTapped, this, [this](int row) {
        // A QCoro task starts at once and runs on after its handle is dropped, so the handle need
        // not be kept.
        QCoro::Task<> liking = like(grid_->themes().value(row));
        Q_UNUSED(liking);
    });
    connect(grid_, &ThemeShareGridView::cellActivated, this, [this](int row) {
        const ThemeShareBean theme = grid_->themes().value(row);
        PressFeedback::tap(startingTask([this, theme] { return openTheme(theme); }));
    });
    loadingCard_ = new ZyCard(new ZyProgressIndicator(QStringLiteral("别急，正在努力加载中...")));
    loadingCard_->setObjectName(QStringLiteral("themeShareLoadingCard"));
    column->insertWidget(0, loadingCard_);
    sharesHost_ = new QWidget;
    shares_ = new QVBoxLayout(sharesHost_);
    shares_->setContentsMargins(0, 0, 0, 0);
    shares_->setSpacing(kSpacing);
    column->addWidget(sharesHost_);

    // Built once, so the source is read here and not again. Without a controller the market's look
    // is used.
    emptyCard_ = emptyBody(controller_ ? controller_->sourceType : ThemeShareSourceType::market, onShareBtn_, this);
    column->addWidget(emptyCard_);

    moreFooter_ = DefaultLoadMoreDelegate().buildChild(LoadMoreStatus::loading, nullptr);
    moreFooter_->setFixedHeight(int(DefaultLoadMoreDelegate::kFooterHeight));
    column->addWidget(moreFooter_);
    end_ = new ZyEnd;
    column->addWidget(end_);
    column->addStretch(1);
    QPointer<ThemeShareListView> self(this);
    // The callback checks a guarded pointer to the view. If the view or its controller has gone,
    // the refresh ends without work.
    pull_ = new PullToRefreshArea(scroll_, scroll_, [self]() -> QCoro::Task<> {
        if (self && self->controller_)
            co_await self->controller_->refresh();
    });
    pull_->setTriggerDistance(kFirstTriggerDistance);
    connect(pull_, &PullToRefreshArea::refreshFinished, this, [this] {
        // The flag has to fall first: refreshLook() shows the loading card by it, and
        // loadMoreIfNear() returns while it is set. The check for more waits for the next turn of
        // the event loop, after this signal has been handled.
        firstRefreshing_ = false;
        refreshLook();
        QTimer::singleShot(0, this, [this] { loadMoreIfNear(); });
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pull_);

    // Both signals are needed: the value changes when the user scrolls, the range when content or
    // viewport change size while the position stays.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadMoreIfNear(); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { loadMoreIfNear(); });
    if (controller_)
        connect(&controller_->themes, &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
}

ThemeShareListView::~ThemeShareListView() = default;

ThemeShareController *ThemeShareListView::controller() const
{
    return controller_;
}

// A width of 799 gives 3 columns and 800 gives 5. The bill-type source has 4 at any width.
int ThemeShareListView::columnsFor(bool billTypeSource, int width)
{
    if (billTypeSource)
        return kBillTypeColumns;
    return width >= kWideWidth ? kWideColumns : kNarrowColumns;
}

int ThemeShareListView::columns() const
{
    return grid_->columns();
}

// Asks isHidden() rather than isVisible(), so the answer also holds while the view itself is not
// on screen.
ThemeShareListView::Body ThemeShareListView::body() const
{
    if (firstRefreshing_)
        return Body::loading;
    return emptyCard_->isHidden() ? Body::list : Body::empty;
}

bool ThemeShareListView::isEndShown() const
{
    return !end_->isHidden();
}

QList<QWidget *> ThemeShareListView::items() const
{
    QList<QWidget *> widgets;
    for (const QPointer<QWidget> &item : items_)
        widgets.append(item.data());
    return widgets;
}

int ThemeShareListView::shownCount() const
{
    // Share cards are made only for the user's shares; without them the grid's count is the
    // answer.
    return items_.isEmpty() ? grid_->count() : int(items_.size());
}

QWidget *ThemeShareListView::emptyView() const
{
    return emptyCard_;
}

QList<ThemeShareBean> ThemeShareListView::shownThemes() const
{
    return controller_ ? controller_->realThemes() : QList<ThemeShareBean> {};
}

// Runs at construction, as the controller may already hold themes, and again whenever its theme
// list changes. Once the controller has gone, the last content stays.
void ThemeShareListView::rebuild()
{
    if (!controller_)
        return;
    if (controller_->sourceType == ThemeShareSourceType::myShare)
        rebuildShares(controller_->themes.get());
    else
        grid_->setThemes(shownThemes());
    refreshLook();
    QTimer::singleShot(0, this, [this] { loadMoreIfNear(); });
}

// Deletes the old cards at once and makes new ones, so pointers taken from items() are dead after
// a change. Each callback holds its own copy of the theme as it was when the card was built.
void ThemeShareListView::rebuildShares(const QList<ThemeShareBean> &themes)
{
    for (const QPointer<QWidget> &item : std::as_const(items_))
        delete item.data();
    items_.clear();
    for (const ThemeShareBean &theme : themes) {
        ThemeShareUserShareCardOptions options;
        options.bean = theme;
        options.onTap = startingTask([this, theme] { return openShare(theme); });
        options.onDelete = startingTask([this, theme] { return deleteShare(theme); });
        options.onLike = startingTask([this, theme] { return like(theme); });
        auto *item = new ThemeShareUserShareCard(std::move(options));
        // The filter sits on the inner card because that is the widget given the keyboard focus;
        // eventFilter() finds the way back to the item.
        item->card()->installEventFilter(this);
        shares_->addWidget(item);
        items_.append(item);
    }
}

// Derives the visible parts from the flags and the controller, so call it after changing either.
// No themes with hasMore set shows an empty grid without end marker or empty card; no themes
// without hasMore shows the empty card; 20 themes without hasMore show the list and the end
// marker.
void ThemeShareListView::refreshLook()
{
    const bool hasMore = controller_ && controller_->hasMore;
    const bool showsList = hasMore || (controller_ && !controller_->themes.get().isEmpty());
    const bool shares = controller_ && controller_->sourceType == ThemeShareSourceType::myShare;
    loadingCard_->setVisible(firstRefreshing_);
    grid_->setVisible(showsList && !shares);
    sharesHost_->setVisible(showsList && shares);
    emptyCard_->setVisible(!showsList);
    moreFooter_->setVisible(loadingMore_);
    // The user's shares end with the marker even while pages remain.
    end_->setVisible(showsList && (shares || !hasMore));
}

void ThemeShareListView::refresh()
{
    pull_->refresh();
}

// Needs a live controller, which loadMoreIfNear() checks before the call.
QCoro::Task<> ThemeShareListView::runLoadMore()
{
    QPointer<ThemeShareListView> self(this);
    QPointer<ThemeShareController> controller = controller_;
    // Set before refreshLook(), since showing the footer can change the scroll range and so call
    // loadMoreIfNear() again. The flag stops a second load there.
    loadingMore_ = true;
    refreshLook();
    const int before = controller->page;
    co_await controller->loadmore();
    if (!self)
        co_return;
    loadingMore_ = false;
    refreshLook();
    // Only a page that came in may bring the end near again; a failed one
    // waits for the next scroll.
    if (controller && controller->page != before)
        QTimer::singleShot(0, this, [this] { loadMoreIfNear(); });
}

// May be called at any time: the guards let through one load at a time and none during a refresh.
// An empty list is left to refresh(), which brings the first page.
void ThemeShareListView::loadMoreIfNear()
{
    if (!controller_ || !controller_->hasMore || loadingMore_ || firstRefreshing_ || pull_->isRefreshing()
        || controller_->themes.get().isEmpty() || !isVisible())
        return;
    const QWidget *content = scroll_->widget();
    // The height is asked of the content itself, as the scroll bar's range can lag behind rows
    // just added until the layout has run.
    const int contentHeight = content->hasHeightForWidth() ? content->heightForWidth(scroll_->viewport()->width())
                                                           : content->sizeHint().height();
    const int maximum = std::max(0, contentHeight - scroll_->viewport()->height());
    const int position = std::min(scroll_->verticalScrollBar()->value(), maximum);
    // With content of 2000 in a viewport of 800 the maximum is 1200, so loading starts at position
    // 950. Content shorter than the viewport gives a maximum of 0 and passes too, so short pages
    // are followed by more.
    if (position < maximum - kLoadMoreExtent)
        return;
    QCoro::Task<> more = runLoadMore();
    Q_UNUSED(more);
}

// The theme is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle.
QCoro::Task<> ThemeShareListView::like(ThemeShareBean theme)
{
    QPointer<ThemeShareListView> self(this);
    QPointer<ThemeShareController> controller = controller_;
    if (!controller)
        co_return;
    co_await controller->likeTheme(theme);
    if (!self || !controller)
        co_return;
    // The heart toggled at the tap; a refused or repeated like sets it back
    // to what the list holds.
    for (const ThemeShareBean &shown : controller->themes.get()) {
        if (shown.id == theme.id)
            grid_->setTheme(grid_->rowOf(shown.id), shown);
    }
}

// Picks the page by source and likedPageMode. Bill-type sets, and sets met at mode 0 outside the
// approval list, open the set page. Otherwise other sources, and the likes at mode 0, open the
// detail page. The likes at mode 3 open the set page and at other positive modes the picture
// viewer. A full theme in the likes at mode 2 thus reaches the viewer, limited to types.
QCoro::Task<> ThemeShareListView::openTheme(ThemeShareBean theme)
{
    QPointer<ThemeShareListView> self(this);
    QPointer<ThemeShareController> controller = controller_;
    if (!controller)
        co_return;
    const ThemeSharePages &pages = themeSharePages();
    // Source and mode are copied before the first wait, so the code after it does not need the
    // controller.
    const ThemeShareSourceType source = controller->sourceType;
    const int mode = controller->likedPageMode;
    if (source == ThemeShareSourceType::billType
        || (theme.onlyBillTypes && source != ThemeShareSourceType::approval && mode == 0)) {
        if (!pages.billTypeDetail) {
            logInfo(QStringLiteral("no bill-type set page"), themeShareTag());
            co_return;
        }
        co_await pages.billTypeDetail(this, std::move(theme));
        co_return;
    }
    if (source != ThemeShareSourceType::myLike || mode <= 0) {
        if (!pages.detail) {
            logInfo(QStringLiteral("no theme detail page"), themeShareTag());
            co_return;
        }
        const bool changed = co_await pages.detail(this, std::move(theme), true, categoriesOf(*controller));
        if (self && changed && (source == ThemeShareSourceType::approval || source == ThemeShareSourceType::myShare))
            self->refresh();
        co_return;
    }
    if (mode == 3) {
        if (!theme.onlyBillTypes) {
            // A full theme is fetched again by its id before the set page opens. An unsuccessful
            // answer falls through with the theme as listed.
            const ResponseBean answer = co_await ApisThemeShare::themeDetail(theme.id);
            if (!self)
                co_return;
            if (answer.success()) {
                try {
                    // A throw from fromJson() comes before the assignment, so a failed parse
                    // leaves the theme unchanged.
                    theme = ThemeShareBean::fromJson(answer.data, ThemeOrigin::server);
                } catch (const std::exception &error) {
                    // The listed theme serves: it carries the bill types too.
                    logError(QStringLiteral("theme detail for its bill types"), error);
                }
            }
        }
        if (!pages.billTypeDetail) {
            logInfo(QStringLiteral("no bill-type set page"), themeShareTag());
            co_return;
        }
        co_await pages.billTypeDetail(this, std::move(theme));
        co_return;
    }
    if (!pages.photoViewer) {
        logInfo(QStringLiteral("no theme picture viewer"), themeShareTag());
        co_return;
    }
    ThemeSharePages::PhotoViewerOptions options;
    options.hidePreviews = true;
    options.typesOnly = mode == 2;
    options.fetchDetail = true;
    const std::optional<QString> picked = co_await pages.photoViewer(this, std::move(theme), options);
    // The picked value is handed to whatever holds this list, which closes with it. No value means
    // nothing was picked, and the list stays open.
    if (self && picked)
        self->closeHolderWith(*picked);
}

// The list may stand in a dialog or on a routed page. The route is popped only when
// closeZyDialog() returns false, so one holder is asked to close, not two.
void ThemeShareListView::closeHolderWith(const QString &picked)
{
    if (!closeZyDialog(this, QVariant(picked)))
        zyPopRoute(this, {}, QVariant(picked));
}

QCoro::Task<> ThemeShareListView::openShare(ThemeShareBean theme)
{
    QPointer<ThemeShareListView> self(this);
    const ThemeSharePages &pages = themeSharePages();
    // The controller is needed only for the categories, which are read before the wait.
    if (!pages.detail || !controller_) {
        logInfo(QStringLiteral("no theme detail page"), themeShareTag());
        co_return;
    }
    const bool changed = co_await pages.detail(this, std::move(theme), true, categoriesOf(*controller_));
    if (self && changed)
        self->refresh();
}

QCoro::Task<> ThemeShareListView::deleteShare(ThemeShareBean theme)
{
    QPointer<ThemeShareController> controller = controller_;
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("删除")), translate(QStringLiteral("是否删除这个分享的主题？")));
    // A dialog closed without an answer counts as a no. The controller is checked here because it
    // can go while the dialog is open; the view itself is not touched after the wait.
    if (!confirmed || !*confirmed || !controller)
        co_return;
    co_await controller->deleteTheme(std::move(theme));
}

void ThemeShareListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (startedOnce_ || !controller_)
        return;
    // Set before the look at the themes, so a view that opened with themes does not start a first
    // load at a later show either.
    startedOnce_ = true;
    if (!controller_->themes.get().isEmpty())
        return;
    // The first page loads by itself, under the loading card rather than
    // the pull header.
    firstRefreshing_ = true;
    // The flag is up before the refresh starts because refreshFinished takes it down. In the other
    // order a refresh that ended at once could leave the loading card standing.
    refreshLook();
    pull_->refresh(false);
}

void ThemeShareListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool billTypes = controller_ && controller_->sourceType == ThemeShareSourceType::billType;
    const int wanted = columnsFor(billTypes, width());
    grid_->setColumns(wanted);
    // Fills the view less a spacing above and below: a height of 600 gives 584. Below 86 the card
    // stays at 70.
    loadingCard_->setFixedHeight(std::max(kFirstTriggerDistance, height() - 2 * kSpacing));
}

void ThemeShareListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    // Down moves the focus from the view into its cells: the grid as a whole, or the first share
    // card.
    if (event->key() == Qt::Key_Down && grid_->isVisible() && grid_->count() > 0) {
        grid_->setFocus(Qt::TabFocusReason);
        return;
    }
    if (event->key() == Qt::Key_Down && !items_.isEmpty()) {
        if (auto *share = qobject_cast<ThemeShareUserShareCard *>(items_.first().data()))
            share->card()->setFocus(Qt::TabFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Handles keys pressed on a share card before the card sees them: F5 refreshes and the arrows move
// between cards. Other events take the normal way.
bool ThemeShareListView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_F5) {
        refresh();
        return true;
    }
    if (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right && key->key() != Qt::Key_Up
        && key->key() != Qt::Key_Down)
        return QWidget::eventFilter(watched, event);
    const int target = arrowNeighbour(items_, cellHolding(items_, watched), key->key());
    // An arrow with no neighbour is still consumed, so it does not go on to scroll the area.
    if (target < 0)
        return true;
    QWidget *focus = nullptr;
    if (auto *share = qobject_cast<ThemeShareUserShareCard *>(items_[target].data()))
        focus = share->card();
    if (focus) {
        focus->setFocus(Qt::TabFocusReason);
        // The whole item is brought into view, not just its inner card, with a spacing of 8 above
        // or below.
        scroll_->ensureWidgetVisible(items_[target], 0, kSpacing);
    }
    return true;
}
