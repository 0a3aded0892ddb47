#pragma once

#include "common/timer_source.h"
#include "widgets/zy_tap_surface.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QListView;
class QModelIndex;

// What the footer of an endless list shows.
enum class LoadMoreStatus {
    // Waiting; the next build of the footer asks for more.
    idle,
    // A request is running.
    loading,
    // The last request failed; only a tap asks again.
    fail,
    // The page has no more items.
    nomore,
    // Out of reach; shown as nothing. No rule of the list enters it.
    outScreen,
};

// The look of the footer: its content and its height for a status. A height
// of 0 with an empty view hides the footer for that status.
class LoadMoreDelegate
{
public:
    virtual ~LoadMoreDelegate() = default;
    virtual QWidget *buildChild(LoadMoreStatus status, QWidget *parent) const = 0;
    virtual double footerHeight(LoadMoreStatus status) const = 0;
};

// The standard footer: a status text in the secondary text colour, bouncing
// dots after "working on it", and the end marker once nothing more exists.
class DefaultLoadMoreDelegate : public LoadMoreDelegate
{
public:
    static constexpr double kFooterHeight = 40;
    static constexpr int kTextSize = 12;
    static constexpr int kIndicatorGap = 8;
    static constexpr int kIndicatorDrop = 2;
    static constexpr double kIndicatorSize = 10;
    static constexpr int kIndicatorCycleMs = 1400;

    // The status text as its translation key; empty where none is shown.
    static QString textKey(LoadMoreStatus status);

    QWidget *buildChild(LoadMoreStatus status, QWidget *parent) const override;
    double footerHeight(LoadMoreStatus) const override { return kFooterHeight; }
};

// The footer item: the delegate's content for the status it was built with,
// centred in a box of the delegate's height. A build while idle tells the
// list 16 ms after the last one; a tap while idle or failed asks it to retry.
class DefaultLoadMoreView : public ZyTapSurface
{
    Q_OBJECT
public:
    DefaultLoadMoreView(const LoadMoreDelegate *delegate, std::function<void()> onBuildNotify,
                        std::function<void()> onRetryNotify, QWidget *parent = nullptr);

    static constexpr int kBuildNotifyMs = 16;

    // Builds the footer again for `status`; while shown, a later build
    // replaces the pending notice of an earlier one.
    void build(LoadMoreStatus status);
    // The footer left the list's build range: its pending notice is dropped.
    void dispose();
    bool isBuilt() const { return built_; }

    LoadMoreStatus status() const { return status_; }
    QWidget *content() const { return content_; }
    double footerHeight() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeContent();

    const LoadMoreDelegate *delegate_;
    std::function<void()> onBuildNotify_;
    std::function<void()> onRetryNotify_;
    TimerSource *timers_;
    TimerSource::Id pendingNotify_ = 0;
    LoadMoreStatus status_ = LoadMoreStatus::idle;
    QWidget *content_ = nullptr;
    bool built_ = false;
    bool hasContent_ = false;
};

struct LoadMoreOptions
{
    // The page has no more items.
    bool finished = false;
    // Also add the footer (and so ask for items) while the list is empty.
    bool loadWhenEmpty = false;
    // None: the one LoadMore::buildDelegate makes.
    std::shared_ptr<const LoadMoreDelegate> delegate;
};

// Turns a paged list into an endless one: adds one footer row after the
// items of the page's list view and asks the page for the next page whenever
// that row comes into the visible area or within kCacheExtent of it. The
// page keeps its items in its own model; the list follows the model's rows
// and builds the footer again on every change, and on every status change.
// A child that is not a list view (or a scroll configuration around one) is
// shown as it is, and never asks for items.
class LoadMore : public QWidget
{
    Q_OBJECT
public:
    using Options = LoadMoreOptions;
    // Completes with true when the next page was loaded, false when it
    // failed; a thrown error counts as failed.
    using OnLoadMore = std::function<QCoro::Task<bool>()>;
    using DelegateFactory = std::function<std::shared_ptr<const LoadMoreDelegate>()>;

    LoadMore(QWidget *child, OnLoadMore onLoadMore, Options options = {}, QWidget *parent = nullptr);
    ~LoadMore() override;

    static constexpr double kCacheExtent = 250;
    static constexpr int kDebounceMs = 120;

    // The process-wide maker of the delegate used when a list has none.
    static DelegateFactory &buildDelegate();

    QWidget *child() const { return child_; }
    // The extended list; none for a child that is not one.
    QListView *listView() const { return list_; }
    LoadMoreStatus status() const { return status_; }
    const LoadMoreDelegate &loadMoreDelegate() const { return *delegate_; }
    bool isFinished() const { return options_.finished; }
    // The page's end flag changed: the footer is built again.
    void setFinished(bool finished);

    // The footer row: whether the list has one, its index, and the footer
    // view while it is built.
    bool hasFooterRow() const;
    QModelIndex footerIndex() const;
    DefaultLoadMoreView *footer() const;
    // The name of this list's debounced request.
    QString debounceTag() const { return debounceTag_; }

    // Starts one request.
    void loadMore();

    // Pictures of the gallery: the list built at once with `status`.
    void showStatusForPreview(LoadMoreStatus status);

Q_SIGNALS:
    void statusChanged(LoadMoreStatus status);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class FooterRowModel;
    class FooterDelegate;

    void attachList(QListView *list);
    // The list was built again: the footer row follows the item count, and
    // a footer within the build range is built again.
    void scheduleRebuild();
    void rebuild();
    void syncFooterRow();
    // The list scrolled or resized: the footer is built when it enters the
    // build range and disposed when it leaves it.
    void scheduleRangeCheck();
    void checkRange();
    bool footerInRange() const;
    void buildFooter();
    void disposeFooter();
    void ensureFooterView();
    void onLoadMoreBuild();
    void onRetry();
    void updateStatus(LoadMoreStatus status);
    void storeStatus(LoadMoreStatus status);
    static QCoro::Task<> watchRequest(QPointer<LoadMore> self, OnLoadMore onLoadMore);
    void finishRequest(bool loaded);

    QWidget *child_;
    QListView *list_ = nullptr;
    OnLoadMore onLoadMore_;
    Options options_;
    std::shared_ptr<const LoadMoreDelegate> delegate_;
    TimerSource *timers_;
    QString debounceTag_;
    FooterRowModel *rows_ = nullptr;
    FooterDelegate *footerDelegate_ = nullptr;
    QPointer<DefaultLoadMoreView> footer_;
    LoadMoreStatus status_ = LoadMoreStatus::idle;
    int footerDelegateRow_ = -1;
    // The list had no items of its own: the footer shows even while empty.
    bool countless_ = false;
    TimerSource::Id pendingRebuild_ = 0;
    TimerSource::Id pendingRangeCheck_ = 0;
    double lastFooterHeight_ = -1;
};
