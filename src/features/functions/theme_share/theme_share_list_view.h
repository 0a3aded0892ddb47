#pragma once

#include "core/beans/theme_share_bean.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class PullToRefreshArea;
class QScrollArea;
class QVBoxLayout;
class ThemeShareController;
class ThemeShareGridView;

// The frame of one theme list served by a ThemeShareController: pull (or
// F5) to refresh, the next page near the end while the server has more, the
// first load by itself with a loading card, the empty view, the layout of
// the list's source (the user's shares as a column of share cards, every
// other list as a masonry grid of painted theme cards) and what a tap opens. The
// list state lives in the controller, which the page that made the view
// owns.
class ThemeShareListView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWideWidth = 800;
    static constexpr int kWideColumns = 5;
    static constexpr int kNarrowColumns = 3;
    static constexpr int kBillTypeColumns = 4;
    static constexpr int kFirstTriggerDistance = 70;
    static constexpr int kSpacing = 8;
    // The next page is asked for this far from the end.
    static constexpr int kLoadMoreExtent = 250;

    explicit ThemeShareListView(ThemeShareController *controller, std::function<void()> onShareBtn = {},
                                QWidget *parent = nullptr);
    ~ThemeShareListView() override;

    ThemeShareController *controller() const;

    // The grid's columns for a source in a view `width` wide.
    static int columnsFor(bool billTypeSource, int width);
    int columns() const;

    // What the body shows now.
    enum class Body { loading, list, empty };
    Body body() const;
    bool isEndShown() const;
    bool isLoadingMore() const { return loadingMore_; }
    // The themes shown: the grid's cards, or the user's share cards.
    int shownCount() const;
    // The user's share cards in order (none for a grid).
    QList<QWidget *> items() const;
    // The grid of theme cards (hidden for the user's shares).
    ThemeShareGridView *grid() const { return grid_; }
    QWidget *emptyView() const;
    PullToRefreshArea *refreshArea() const { return pull_; }
    QScrollArea *scrollArea() const { return scroll_; }

    // A tap on a grid card: the page its source and mode open.
    QCoro::Task<> openTheme(ThemeShareBean theme);
    // The actions of a share card.
    QCoro::Task<> openShare(ThemeShareBean theme);
    QCoro::Task<> deleteShare(ThemeShareBean theme);
    QCoro::Task<> like(ThemeShareBean theme);

    // Runs a refresh as a pull does.
    void refresh();
    // Asks for the next page when the end is near and the server has more.
    void loadMoreIfNear();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<ThemeShareBean> shownThemes() const;
    void rebuild();
    void rebuildShares(const QList<ThemeShareBean> &themes);
    void refreshLook();
    QCoro::Task<> runRefresh();
    QCoro::Task<> runLoadMore();
    void closeHolderWith(const QString &picked);

    QPointer<ThemeShareController> controller_;
    std::function<void()> onShareBtn_;
    PullToRefreshArea *pull_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *loadingCard_ = nullptr;
    ThemeShareGridView *grid_ = nullptr;
    QWidget *sharesHost_ = nullptr;
    QVBoxLayout *shares_ = nullptr;
    QWidget *emptyCard_ = nullptr;
    QWidget *moreFooter_ = nullptr;
    QWidget *end_ = nullptr;
    QList<QPointer<QWidget>> items_;
    bool firstRefreshing_ = false;
    bool startedOnce_ = false;
    bool loadingMore_ = false;
};
