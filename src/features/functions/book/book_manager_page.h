#pragma once

#include "core/db/beans/bill_book_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class BookGridLayout;
class BookTotalsFeed;
class PullToRefreshArea;
class QScrollArea;
class QVBoxLayout;
class SwipeActionCell;
class ZyBottomActions;
class ZySlidingControl;

// The books: the personal and the shared books in two tabs, each card with
// its bill count and amounts, and where a book is created, joined, opened,
// reordered and deleted, and the archived books, the bill mover and the
// all-books settings are reached. The lists follow the book manager's list.
class BookManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit BookManagerPage(QWidget *parent = nullptr);
    ~BookManagerPage() override;

    static constexpr const char *kTipKey = "book_manager_tip";
    // From this list width on the cards stand in a grid.
    static constexpr double kGridWidth = 900;
    static constexpr double kColumnPitch = 390;
    static constexpr double kGap = 10;
    static constexpr double kVerticalPadding = 8;

    // The columns of a list `width` wide: one below the grid width, else
    // floor((width + 10) / 390) within 1 to 4.
    static int columnsFor(double width);
    // The width of each card in that list.
    static double cardWidthFor(double width);

    bool sharedTab() const { return sharedTab_; }
    void setSharedTab(bool shared);
    const QList<BillBookBean> &personalBooks() const { return personal_; }
    const QList<BillBookBean> &sharedBooks() const { return shared_; }
    const QList<BillBookBean> &currentList() const { return sharedTab_ ? shared_ : personal_; }
    bool hasArchived() const { return hasArchived_; }

    // The cards of the shown tab, in their order.
    QList<SwipeActionCell *> cells() const { return cells_; }
    SwipeActionCell *cellOf(qint64 bid) const;
    QWidget *listArea() const;
    QWidget *archivedLink() const { return archivedLink_; }
    QWidget *emptyCard() const { return emptyCard_; }
    QWidget *joinButton() const { return join_; }
    ZyBottomActions *bottomBar() const { return bottom_; }
    ZySlidingControl *tabs() const { return tabs_; }
    PullToRefreshArea *refreshArea() const { return refresh_; }
    // How many refreshes ran, pulled ones among them.
    int refreshes() const { return refreshes_; }
    int pulledRefreshes() const { return pulledRefreshes_; }

    void reloadBooks();
    QCoro::Task<> onRefresh(bool pull = false);
    QCoro::Task<> openBook(BillBookBean book);
    QCoro::Task<> onDelete(BillBookBean book);
    QCoro::Task<> onReorder();
    // Moves a book of the shown tab `step` places and stores the new order.
    void moveBook(qint64 bid, int step);
    QCoro::Task<> onMoveBook();
    QCoro::Task<> onAllBookSetting();
    QCoro::Task<> onAddTap(bool shared);
    QCoro::Task<> onJoinBook();
    // The entries of the title bar's menu, as it builds them.
    QList<QWidget *> menuEntries();

private:
    void rebuild();
    void rebuildBottom();
    void storeOrder(QList<BillBookBean> books);
    // The books of the personal and the shared tab together, the archived
    // personal ones left out.
    int bookCount() const;

    QList<BillBookBean> personal_;
    QList<BillBookBean> shared_;
    bool hasArchived_ = false;
    bool sharedTab_ = false;
    int refreshes_ = 0;
    int pulledRefreshes_ = 0;

    ZySlidingControl *tabs_ = nullptr;
    PullToRefreshArea *refresh_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QWidget *gridBox_ = nullptr;
    BookGridLayout *grid_ = nullptr;
    QWidget *archivedLink_ = nullptr;
    QWidget *emptyCard_ = nullptr;
    QWidget *join_ = nullptr;
    QWidget *bottomHolder_ = nullptr;
    ZyBottomActions *bottom_ = nullptr;
    QList<SwipeActionCell *> cells_;
    QPointer<BookTotalsFeed> totals_;
};
