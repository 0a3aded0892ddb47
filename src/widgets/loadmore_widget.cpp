/*
 * Adds a footer row to a list view and asks for the next page when that footer comes near the
 * viewport. A proxy model appends the row, a row delegate sizes it, and an index widget shows the
 * status and takes taps. An idle footer in range notifies LoadMore after a delay; a debounce later
 * the request starts, and its result becomes the new status, which rebuilds the footer. Statuses
 * are stored from a 0 ms timer, so a build shows the old status first and is followed by another.
 * Scrolling, resizing, model changes and showing or hiding the widget decide whether the footer is
 * built or disposed.
 */
#include "widgets/loadmore_widget.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "widgets/animation/bouncing_dots_indicator.h"
#include "widgets/focus_ring.h"
#include "widgets/ink_ripple.h"
#include "widgets/styled_font.h"
#include "widgets/zy_end.h"
#include "widgets/zy_scroll_configuration.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QIdentityProxyModel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A row as narrow as its content: the status text and, while loading, the
// bouncing dots 8 points after it and 2 lower.
class StatusLine : public QWidget
{
public:
    StatusLine(const QString &text, bool working, QWidget *parent)
        : QWidget(parent)
        , text_(text)
    {
        // Taps pass through to the footer view, which handles them for its whole area.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        if (working) {
            dots_ = new BouncingDotsIndicator(color(), DefaultLoadMoreDelegate::kIndicatorSize,
                                              DefaultLoadMoreDelegate::kIndicatorCycleMs, this);
        }
    }

    BouncingDotsIndicator *dots() const { return dots_; }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(textFont());
        int width = metrics.horizontalAdvance(text_);
        int height = metrics.height();
        if (dots_) {
            width += DefaultLoadMoreDelegate::kIndicatorGap + dots_->sizeHint().width();
            // The drop counts twice because the dots are centred first and then moved down. Dots
            // 10 high with a drop of 2 need 14: resizeEvent() puts them at (14 - 10) / 2 + 2 = 4,
            // so they end exactly at 14.
            height = std::max(height, dots_->sizeHint().height() + 2 * DefaultLoadMoreDelegate::kIndicatorDrop);
        }
        return QSize(width, height);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (!dots_)
            return;
        const QSize dots = dots_->sizeHint();
        const int x = QFontMetrics(textFont()).horizontalAdvance(text_) + DefaultLoadMoreDelegate::kIndicatorGap;
        dots_->setGeometry(x, (height() - dots.height()) / 2 + DefaultLoadMoreDelegate::kIndicatorDrop, dots.width(),
                           dots.height());
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(textFont());
        painter.setPen(color());
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    // The application's colour, not the place's: the footer follows the
    // window's theme as the rest of the list text does.
    static QColor color() { return ZyContextExtensions::color54(nullptr); }
    QFont textFont() const { return styledFont(font(), DefaultLoadMoreDelegate::kTextSize); }

    QString text_;
    BouncingDotsIndicator *dots_ = nullptr;
};

int nextListIdentity()
{
    // Gives each LoadMore a debounce tag of its own, 1 for the first, so that one list does not
    // cancel or delay the request of another.
    static int last = 0;
    return ++last;
}

} // namespace

// ---------------------------------------------------------------------------

QString DefaultLoadMoreDelegate::textKey(LoadMoreStatus status)
{
    switch (status) {
    case LoadMoreStatus::idle:
        return QStringLiteral("待命中...");
    case LoadMoreStatus::loading:
        return QStringLiteral("正在努力");
    case LoadMoreStatus::fail:
        return QStringLiteral("o(╥﹏╥)o");
    // These two have no text; buildChild() returns their widgets before it asks for a key.
    case LoadMoreStatus::nomore:
    case LoadMoreStatus::outScreen:
        break;
    }
    return {};
}

QWidget *DefaultLoadMoreDelegate::buildChild(LoadMoreStatus status, QWidget *parent) const
{
    if (status == LoadMoreStatus::nomore)
        return new ZyEnd(parent);
    if (status == LoadMoreStatus::outScreen) {
        auto *nothing = new QWidget(parent);
        nothing->setFixedSize(0, 0);
        return nothing;
    }
    return new StatusLine(translate(textKey(status)), status == LoadMoreStatus::loading, parent);
}

// ---------------------------------------------------------------------------

DefaultLoadMoreView::DefaultLoadMoreView(const LoadMoreDelegate *delegate, std::function<void()> onBuildNotify,
                                         std::function<void()> onRetryNotify, QWidget *parent)
    : ZyTapSurface(WithoutAction::inert, parent)
    , delegate_(delegate)
    , onBuildNotify_(std::move(onBuildNotify))
    , onRetryNotify_(std::move(onRetryNotify))
    , timers_(&TimerSource::current())
{
    // The footer is a plain tap area of the list, not a button.
    setPlaysClickSound(false);
    setInkShowsFocus(false);
    ink();
}

double DefaultLoadMoreView::footerHeight() const
{
    return delegate_->footerHeight(status_);
}

void DefaultLoadMoreView::build(LoadMoreStatus status)
{
    // The same status built again keeps its widget, so running dots are not started afresh.
    // hasContent_ is kept apart from content_ because a delegate may return no widget at all.
    const bool changed = !hasContent_ || status != status_;
    status_ = status;
    built_ = true;
    if (changed) {
        delete content_;
        content_ = delegate_->buildChild(status, this);
        hasContent_ = true;
        if (content_) {
            content_->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A child added to a parent that is already visible stays hidden until it is shown.
            content_->show();
        }
        placeContent();
        updateGeometry();
    }

    // A footer built again and again tells the list once, after its last
    // build.
    timers_->cancel(pendingNotify_);
    const LoadMoreStatus builtWith = status;
    // Only a footer still built when the time is up, and built as idle, asks for more. The id is
    // cleared before the callback, so it no longer names a timer that has fired.
    pendingNotify_ = timers_->start(std::chrono::milliseconds(kBuildNotifyMs), this, [this, builtWith] {
        pendingNotify_ = 0;
        if (built_ && builtWith == LoadMoreStatus::idle && onBuildNotify_)
            onBuildNotify_();
    });

    // Tapping works as a retry after a failure and as a shortcut while idle. In the other statuses
    // the action is taken away, so a tap during loading starts no second request.
    if (status == LoadMoreStatus::fail || status == LoadMoreStatus::idle) {
        setOnTap([this] {
            if (built_ && onRetryNotify_)
                onRetryNotify_();
        });
    } else {
        setOnTap({});
    }
    update();
}

void DefaultLoadMoreView::dispose()
{
    // The widget and its content stay in the list for the next build; what ends is the pending
    // notice and the reaction to taps, which both ask for built_.
    built_ = false;
    timers_->cancel(pendingNotify_);
    pendingNotify_ = 0;
}

QSize DefaultLoadMoreView::sizeHint() const
{
    const int width = content_ ? content_->sizeHint().width() : 0;
    return QSize(std::max(0, width), int(std::lround(footerHeight())));
}

void DefaultLoadMoreView::resizeEvent(QResizeEvent *event)
{
    ZyTapSurface::resizeEvent(event);
    placeContent();
}

// Needed after a new content and after each resize, as no layout does it. The invalid size hint of
// a plain widget, (-1, -1), becomes 0 by 0.
void DefaultLoadMoreView::placeContent()
{
    if (!content_)
        return;
    // Centred, and never taller or wider than the box.
    const QSize hint = content_->sizeHint().boundedTo(size()).expandedTo(QSize(0, 0));
    content_->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
}

void DefaultLoadMoreView::paintEvent(QPaintEvent *)
{
    if (!reacts())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath area;
    area.addRect(QRectF(rect()));
    if (InkRipple *ink = inkIfAny())
        ink->paint(painter, area, InkRipple::standardColors(this));
    if (showsFocus()) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
        FocusRing::paint(painter, ring, this);
    }
}

// ---------------------------------------------------------------------------

// The page's rows followed by one footer row (when the list has one). Only
// flat lists are extended.
class LoadMore::FooterRowModel : public QIdentityProxyModel
{
public:
    explicit FooterRowModel(QObject *parent)
        : QIdentityProxyModel(parent)
    {
    }

    int sourceRows() const { return sourceModel() ? sourceModel()->rowCount() : 0; }
    bool hasFooter() const { return hasFooter_; }
    int footerRow() const { return sourceRows(); }
    // The internal pointer marks the footer. Indexes of source rows carry the source model's
    // pointer, so the footer is known by its mark even when its row number is out of date.
    QModelIndex footerIndex() const { return hasFooter_ ? createIndex(footerRow(), 0, marker()) : QModelIndex(); }
    bool isFooter(const QModelIndex &index) const
    {
        return index.isValid() && index.model() == this && index.internalPointer() == marker();
    }

    void setFooterWanted(bool wanted)
    {
        if (wanted == hasFooter_)
            return;
        // The row is taken before the flag changes, and the flag flips between begin and end,
        // because views expect rowCount() to change just there. With 20 source rows the footer
        // comes and goes as row 20.
        const int row = footerRow();
        if (wanted) {
            beginInsertRows(QModelIndex(), row, row);
            hasFooter_ = true;
            endInsertRows();
        } else {
            beginRemoveRows(QModelIndex(), row, row);
            hasFooter_ = false;
            endRemoveRows();
        }
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return 0;
        return sourceRows() + (hasFooter_ ? 1 : 0);
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return 0;
        // At least one column, so that the footer has a cell even over a source without columns.
        return sourceModel() ? std::max(1, sourceModel()->columnCount()) : 1;
    }
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override
    {
        // Counted from this model's rows: the base class would ask the source, which has no
        // children when the footer stands alone.
        return !parent.isValid() && rowCount() > 0;
    }
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid())
            return {};
        // The base class looks the row up in the source, where the footer's row does not exist.
        if (hasFooter_ && row == footerRow())
            return column == 0 ? footerIndex() : QModelIndex();
        return QIdentityProxyModel::index(row, column, parent);
    }
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    // Goes through index() of this model, since the base class would ask the source for the
    // sibling and miss the footer.
    QModelIndex sibling(int row, int column, const QModelIndex &) const override { return index(row, column); }
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override
    {
        // Without this the base class would build a source index around the footer's mark, a
        // pointer that means nothing to the source model.
        if (isFooter(proxyIndex))
            return {};
        return QIdentityProxyModel::mapToSource(proxyIndex);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (isFooter(index))
            return {};
        return QIdentityProxyModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Enabled but not selectable, so the footer never becomes part of a selection.
        if (isFooter(index))
            return Qt::ItemIsEnabled;
        return QIdentityProxyModel::flags(index);
    }

private:
    // The address is only compared, never written through; the cast is there because createIndex()
    // takes a plain pointer.
    void *marker() const { return const_cast<FooterRowModel *>(this); }

    bool hasFooter_ = false;
};

// Sizes and places the footer row; the footer view paints it.
class LoadMore::FooterDelegate : public QAbstractItemDelegate
{
public:
    FooterDelegate(LoadMore *owner)
        : QAbstractItemDelegate(owner)
        , owner_(owner)
    {
    }

    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override { }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(1, int(std::lround(owner_->delegate_->footerHeight(owner_->status_))));
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // The list places an index widget through the delegate of its row, and the base class does
        // nothing here, so the footer would not follow its row without this.
        editor->setGeometry(option.rect);
    }
    // sizeHintChanged is how a view learns that a row's size is no longer the one it laid out.
    void announceSizeChange(const QModelIndex &index) { Q_EMIT sizeHintChanged(index); }

private:
    LoadMore *owner_;
};

// ---------------------------------------------------------------------------

LoadMore::LoadMore(QWidget *child, OnLoadMore onLoadMore, Options options, QWidget *parent)
    : QWidget(parent)
    , child_(child)
    , onLoadMore_(std::move(onLoadMore))
    , options_(std::move(options))
    , timers_(&TimerSource::current())
    , debounceTag_(QStringLiteral("loadmore_build_%1").arg(nextListIdentity()))
{
    // The first call gives the factory, the second runs it. The factory is read here once, so
    // replacing it affects lists made later.
    delegate_ = options_.delegate ? options_.delegate : buildDelegate()();
    // A list known to be complete shows its end from the first build.
    if (options_.finished)
        status_ = LoadMoreStatus::nomore;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!child_)
        return;
    layout->addWidget(child_);

    // The list is the child itself or sits inside a scroll configuration. Any other child is shown
    // as it is, without a footer, and list_ stays null, which the scheduling and rebuilding
    // methods check.
    QListView *list = qobject_cast<QListView *>(child_);
    if (!list) {
        if (auto *configuration = qobject_cast<ZyScrollConfiguration *>(child_))
            list = qobject_cast<QListView *>(configuration->child());
    }
    if (list)
        attachList(list);
}

LoadMore::~LoadMore()
{
    // The timer source outlives this object, so what is still waiting there has to be withdrawn.
    timers_->cancelDebounce(debounceTag_);
    timers_->cancel(pendingRebuild_);
    timers_->cancel(pendingRangeCheck_);
}

LoadMore::DelegateFactory &LoadMore::buildDelegate()
{
    static DelegateFactory factory = [] { return std::make_shared<DefaultLoadMoreDelegate>(); };
    return factory;
}

void LoadMore::attachList(QListView *list)
{
    list_ = list;
    rows_ = new FooterRowModel(this);
    QAbstractItemModel *items = list->model();
    // A view never given a model shows Qt's shared empty one: a list
    // without an item count of its own.
    if (!items || qstrcmp(items->metaObject()->className(), "QEmptyItemModel") == 0) {
        // A list without items of its own: the footer alone.
        items = new QStringListModel(this);
        countless_ = true;
    }
    rows_->setSourceModel(items);
    footerDelegate_ = new FooterDelegate(this);
    // The footer row is taller or shorter than the items.
    list->setUniformItemSizes(false);
    list->setModel(rows_);

    // After the proxy has passed each change on, so that the footer row is
    // added or removed against a settled count.
    const auto itemsChanged = [this] {
        syncFooterRow();
        scheduleRebuild();
    };
    // Connected after setSourceModel(), whose own connections therefore run first: Qt calls slots
    // in the order they were connected.
    connect(items, &QAbstractItemModel::rowsInserted, this, itemsChanged);
    connect(items, &QAbstractItemModel::rowsRemoved, this, itemsChanged);
    connect(items, &QAbstractItemModel::modelReset, this, itemsChanged);
    connect(items, &QAbstractItemModel::layoutChanged, this, itemsChanged);
    // Both bars are watched because the list may flow either way, as footerInRange() allows for.
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleRangeCheck(); });
    connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleRangeCheck(); });
    list->viewport()->installEventFilter(this);
    rebuild();
}

void LoadMore::setFinished(bool finished)
{
    if (finished == options_.finished)
        return;
    // The status is left alone here; buildFooter() derives it from this flag, so it changes once
    // the footer is in range.
    options_.finished = finished;
    scheduleRebuild();
}

bool LoadMore::hasFooterRow() const
{
    return rows_ && rows_->hasFooter();
}

QModelIndex LoadMore::footerIndex() const
{
    return rows_ ? rows_->footerIndex() : QModelIndex();
}

DefaultLoadMoreView *LoadMore::footer() const
{
    // A disposed view still exists in the list, but for callers it counts as no footer.
    return footer_ && footer_->isBuilt() ? footer_.data() : nullptr;
}

void LoadMore::scheduleRebuild()
{
    if (!list_)
        return;
    // The list is built once after a burst of changes, once the event that
    // made them has finished.
    if (pendingRebuild_)
        return;
    pendingRebuild_ = timers_->start(std::chrono::milliseconds(0), this, [this] {
        // Cleared first, so that a change made during the rebuild can schedule the next one.
        pendingRebuild_ = 0;
        rebuild();
    });
}

void LoadMore::syncFooterRow()
{
    // An empty list has no footer unless it has no count of its own or the options ask for loading
    // when empty.
    rows_->setFooterWanted(countless_ || options_.loadWhenEmpty || rows_->sourceRows() > 0);
    // The footer row's delegate moves with the footer, before the list lays
    // its rows out again.
    const int row = rows_->hasFooter() ? rows_->footerRow() : -1;
    if (row == footerDelegateRow_)
        return;
    // Delegates are tied to row numbers and do not move with the rows. When 20 items grow to 30,
    // row 20 has to give up the footer's delegate, which paints nothing, or that item would stay
    // blank; row 30 gets it instead.
    if (footerDelegateRow_ >= 0)
        list_->setItemDelegateForRow(footerDelegateRow_, nullptr);
    if (row >= 0)
        list_->setItemDelegateForRow(row, footerDelegate_);
    footerDelegateRow_ = row;
}

void LoadMore::rebuild()
{
    if (!list_)
        return;
    syncFooterRow();
    if (!rows_->hasFooter()) {
        disposeFooter();
        return;
    }
    const double height = delegate_->footerHeight(status_);
    // Announced on a change only, since it makes the list lay out its rows again.
    if (height != lastFooterHeight_) {
        lastFooterHeight_ = height;
        footerDelegate_->announceSizeChange(rows_->footerIndex());
    }
    // The footer's view is in place before it comes into range: setting a
    // list's index widget lays out every row again, which here goes with
    // the layout this change needs anyway instead of costing a frame while
    // the list scrolls to its end.
    ensureFooterView();
    if (footerInRange())
        buildFooter();
    else
        disposeFooter();
}

void LoadMore::scheduleRangeCheck()
{
    if (!list_ || pendingRangeCheck_)
        return;
    pendingRangeCheck_ = timers_->start(std::chrono::milliseconds(0), this, [this] {
        pendingRangeCheck_ = 0;
        checkRange();
    });
}

void LoadMore::checkRange()
{
    if (!hasFooterRow())
        return;
    // Acts only when the footer crosses the border of the range. Building it at each scroll step
    // would restart its notice every time and put the request off while the list moves.
    const bool inRange = footerInRange();
    const bool built = footer() != nullptr;
    if (inRange && !built)
        buildFooter();
    else if (!inRange && built)
        disposeFooter();
}

bool LoadMore::footerInRange() const
{
    // A hidden list has no footer in range, so it asks for nothing; showEvent() schedules the
    // rebuild that makes up for it.
    if (!hasFooterRow() || !isVisible())
        return false;
    const QRect footerRect = list_->visualRect(rows_->footerIndex());
    if (footerRect.isNull())
        return false;
    const int extent = int(kCacheExtent);
    const QRect viewport = list_->viewport()->rect();
    if (list_->flow() == QListView::LeftToRight) {
        return footerRect.left() <= viewport.right() + extent
            && footerRect.left() + footerRect.width() >= viewport.left() - extent;
    }
    // The border itself counts as in range. In a viewport 600 high bottom() is 599, so with an
    // extent of 100 a footer whose top is at 699 is built and one at 700 is not.
    return footerRect.top() <= viewport.bottom() + extent
        && footerRect.top() + footerRect.height() >= viewport.top() - extent;
}

void LoadMore::buildFooter()
{
    // Brings the status in line with the finished flag, in both directions: a list that is no
    // longer finished goes back to idle and can ask again.
    if (options_.finished)
        updateStatus(LoadMoreStatus::nomore);
    else if (status_ == LoadMoreStatus::nomore)
        updateStatus(LoadMoreStatus::idle);
    ensureFooterView();
    // Shows the status as it stands: a change made just now shows in the
    // next build.
    footer_->build(status_);
}

void LoadMore::disposeFooter()
{
    if (footer_)
        footer_->dispose();
}

void LoadMore::ensureFooterView()
{
    const QModelIndex index = rows_->footerIndex();
    // Setting the same widget again would cost a layout for nothing, so a view still attached to
    // the footer's index is kept.
    if (footer_ && list_->indexWidget(index) == footer_)
        return;
    // The list deletes an index widget whose row goes; a new footer takes
    // its place.
    auto *view = new DefaultLoadMoreView(
        delegate_.get(), [this] { onLoadMoreBuild(); }, [this] { onRetry(); });
    list_->setIndexWidget(index, view);
    footer_ = view;
}

void LoadMore::onLoadMoreBuild()
{
    // After a failure nothing is asked for automatically; that waits for a tap.
    if (status_ != LoadMoreStatus::idle)
        return;
    timers_->debounce(debounceTag_, std::chrono::milliseconds(kDebounceMs), this, [this] {
        // Checked again because the list may have been hidden, or a tap may have started a
        // request, during the debounce.
        if (isVisible() && status_ == LoadMoreStatus::idle)
            loadMore();
    });
}

void LoadMore::onRetry()
{
    // A tap skips the debounce and the check for idle, as it also has to work after a failure.
    loadMore();
}

void LoadMore::loadMore()
{
    updateStatus(LoadMoreStatus::loading);
    watchRequest(QPointer<LoadMore>(this), onLoadMore_);
}

// Both arguments are taken by value, so the coroutine keeps its own copies while it waits; the
// widget may be deleted in the meantime.
QCoro::Task<> LoadMore::watchRequest(QPointer<LoadMore> self, OnLoadMore onLoadMore)
{
    bool loaded = false;
    try {
        // Without a callback loaded stays false and the footer ends as failed.
        if (onLoadMore)
            loaded = co_await onLoadMore();
    } catch (const std::exception &error) {
        // A request that throws is a failed one: the footer offers the retry
        // instead of showing progress for ever.
        logError(QStringLiteral("加载更多"), error);
    } catch (...) {
        logError(QStringLiteral("加载更多"), QStringLiteral("unknown error"));
    }
    // Null once the widget is gone; the result is then dropped.
    if (self)
        self->finishRequest(loaded);
}

void LoadMore::finishRequest(bool loaded)
{
    // Success leads to idle, not to an end state: the rebuild that follows builds the footer
    // again, and if it is still in range the next page is requested. This repeats until the rows
    // push it out of range or the list is finished.
    updateStatus(loaded ? LoadMoreStatus::idle : LoadMoreStatus::fail);
}

void LoadMore::updateStatus(LoadMoreStatus status)
{
    // Stored after the current build and event, never in the middle of them.
    timers_->start(std::chrono::milliseconds(0), this, [this, status] { storeStatus(status); });
}

void LoadMore::storeStatus(LoadMoreStatus status)
{
    // Ends the circle of buildFooter(), updateStatus(), storeStatus() and rebuild(): a finished
    // list requests nomore at every build, and the second time nothing changes.
    if (status == status_)
        return;
    status_ = status;
    Q_EMIT statusChanged(status_);
    rebuild();
}

void LoadMore::showStatusForPreview(LoadMoreStatus status)
{
    // Set directly, without the timer and without statusChanged, so the picture is there at once.
    status_ = status;
    rebuild();
    if (!footer_) {
        ensureFooterView();
        footer_->build(status_);
    }
}

void LoadMore::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Deferred, so the range is measured after the show event has been handled.
    scheduleRebuild();
}

void LoadMore::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Off the screen nothing is asked for: the pending request goes, and so
    // does the footer's notice.
    timers_->cancelDebounce(debounceTag_);
    // A request already running is not stopped; its result is stored as usual and shown at the
    // next build.
    disposeFooter();
}

bool LoadMore::eventFilter(QObject *watched, QEvent *event)
{
    // A resize can bring the footer into range without moving a scroll bar.
    if (list_ && watched == list_->viewport() && event->type() == QEvent::Resize)
        scheduleRangeCheck();
    return QWidget::eventFilter(watched, event);
}
