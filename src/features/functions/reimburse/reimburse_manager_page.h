#pragma once

#include "features/functions/reimburse/reimburse_controller.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class ReimburseBillList;
class QLabel;
class QPushButton;
class QTabBar;
class QScrollArea;
class QVBoxLayout;
template<class T> class WatchedQuery;

// The reimbursements page: pending and reimbursed bills with their projects
// by month, the selection and its bar; on the archived tab the archived
// projects and bills, each brought back from its row.
class ReimburseManagerPage : public QWidget
{
    Q_OBJECT
public:
    explicit ReimburseManagerPage(std::optional<qint64> bookId, int tab = ReimburseController::pending,
                                  QWidget *parent = nullptr);
    ~ReimburseManagerPage() override;

    // The bill the add button starts the editor with: a reimbursable expense,
    // left out of the statistics while "kv_baoxiao_reckon_out" is on.
    static BillBean newReimburseBill();

    int tab() const { return tab_; }
    void setTab(int tab);
    // The book filter: 0 all books, a book, none for accounts of no book.
    void setBookFilter(std::optional<qint64> bookId);
    std::optional<qint64> bookFilter() const { return bookId_; }
    const ReimburseTabContent &content() const { return content_; }
    const QList<qint64> &selectedIds() const { return selectedIds_; }
    void setSelected(qint64 rid, bool selected);
    bool allSelected() const;
    double selectedReimburseTotal() const;
    int reimburseBillCount() const;
    // Clears the selection; selects every listed bill unless all were.
    void toggleSelectAll();

    // Rebuilds the lists now; bill events, project changes and the archive
    // list schedule it through the keyed debounce.
    void refresh();
    void debounceRefresh();

    QCoro::Task<> cancelSelectedReimburse();
    QCoro::Task<> moveToReimburseGroup();
    QCoro::Task<> archiveBills();
    QCoro::Task<> unarchiveBill(qint64 rid);
    QCoro::Task<> onNextBtn();

    // The month header kept at the top of the list while that month's bills
    // scroll under it; hidden while every header lies in its own place.
    QPushButton *pinnedMonthHeader() const { return pinnedMonth_; }
    QScrollArea *listScroll() const { return scroll_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePinnedMonth();
    void rebuildList();
    void refreshBar();
    ReimburseBillList *billList(const QList<BillBean> &bills);
    QWidget *groupRow(const ReimburseGroup &group);
    QWidget *monthHeader(const ReimburseBillMonthStats &month);

    std::optional<qint64> bookId_;
    int tab_;
    bool keepUnReimbursed_ = false;
    bool showProfitLoss_ = false;
    QList<qint64> archivedIds_;
    QList<qint64> selectedIds_;
    ReimburseTabContent content_;
    QList<ReimburseBillMonthStats> monthStats_;
    QTabBar *tabs_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QPushButton *pinnedMonth_ = nullptr;
    QList<QPointer<QPushButton>> monthHeaders_;
    // Each month's painted bill rows; they read the selection from the set.
    QList<QPointer<ReimburseBillList>> billLists_;
    QSet<qint64> selectedSet_;
    QWidget *bar_ = nullptr;
    QCheckBox *selectAll_ = nullptr;
    QLabel *selectedTotal_ = nullptr;
    QPushButton *nextButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QPushButton *addButton_ = nullptr;
    std::unique_ptr<WatchedQuery<std::optional<QString>>> archiveStream_;
    QObject *context_ = nullptr;
};

// The archived projects and bills.
class ArchivedReimburseManagerPage : public ReimburseManagerPage
{
    Q_OBJECT
public:
    explicit ArchivedReimburseManagerPage(std::optional<qint64> bookId, QWidget *parent = nullptr)
        : ReimburseManagerPage(bookId, ReimburseController::archived, parent)
    {
    }
};
