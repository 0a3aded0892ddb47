#pragma once

#include "features/functions/reimburse/reimburse_controller.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class ReimburseBillList;
class ReimburseRowHeights;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ZySlidingControl;
class ZyTextButton;
template<class T> class WatchedQuery;
struct EventBill;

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
    // The projects and the archive mark of the tab; its bills are held once,
    // by month, in monthStats() (the months not read yet with their figures
    // only).
    const ReimburseTabContent &content() const { return content_; }
    const QList<ReimburseBillMonthStats> &monthStats() const { return monthStats_; }
    const QList<qint64> &selectedIds() const { return selectedIds_; }
    void setSelected(qint64 rid, bool selected);
    bool allSelected() const;
    double selectedReimburseTotal() const;
    int reimburseBillCount() const;
    // Clears the selection; selects every listed bill unless all were.
    void toggleSelectAll();

    // Rebuilds the lists now; a changed archive list and writes that name no
    // bills schedule it through the keyed debounce.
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
    // Bill writes that name their bills are gathered and, after the
    // debounce, only those bills (and the bills they belong to) are read
    // again: the rows of the months they leave or join change, the rest of
    // the list stays as it is.
    void onBillWrite(const EventBill &event);
    void scheduleRefresh();
    void runScheduledRefresh();
    void refreshNamed(const QSet<qint64> &named);
    // Reads the next page of bills (with `whole`, all the rest) of the
    // months in `due` not read to their end; false when the reading failed
    // (the lists are read whole at the next write).
    bool loadMonths(const QSet<QDateTime> &due, bool whole = false);
    void loadMonthsInView();
    void loadEveryMonth();
    // The figures of the months not read to their end (with `only`, of
    // those months alone), from the grouped statement again; adds the
    // months whose figures it gave to `changed`.
    bool rereadMonthFigures(QSet<QDateTime> &changed, const QSet<QDateTime> *only = nullptr);
    int guessedRowHeight(const QHash<QDateTime, QPointer<ReimburseBillList>> &lists) const;
    void updatePinnedMonth();
    // Lays the list out from the content; the bill rows of the months not in
    // `changedMonths` are kept as they stand (none given: every month anew).
    void rebuildList(const QSet<QDateTime> *changedMonths = nullptr);
    QString monthHeaderText(const ReimburseBillMonthStats &month) const;
    // The month's name and its figures.
    std::pair<QString, QString> monthHeaderParts(const ReimburseBillMonthStats &month) const;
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
    // The state the listed bills were read for: a refresh of named bills
    // patches them only while it holds.
    bool listed_ = false;
    std::optional<QList<qint64>> listedCids_;
    QSet<qint64> namedRids_;
    bool fullRefreshDue_ = false;
    bool projectsDue_ = false;
    ZySlidingControl *tabs_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QPushButton *pinnedMonth_ = nullptr;
    QList<QPointer<QPushButton>> monthHeaders_;
    // Each month's painted bill rows; they read the selection from the set.
    QList<QPointer<ReimburseBillList>> billLists_;
    QHash<QDateTime, QPointer<ReimburseBillList>> listOfMonth_;
    QHash<QDateTime, QPointer<QPushButton>> headerOfMonth_;
    // The room of the bills of each month not read yet.
    QHash<QDateTime, QPointer<QWidget>> roomOfMonth_;
    QSet<qint64> selectedSet_;
    // The bill rows' heights, kept across the month lists made again.
    std::shared_ptr<ReimburseRowHeights> rowHeights_;
    QWidget *bar_ = nullptr;
    // The select-all area: a tap selects every listed bill or none.
    ZyTextButton *selectAll_ = nullptr;
    QWidget *selectArea_ = nullptr;
    QWidget *nextButton_ = nullptr;
    QWidget *cancelButton_ = nullptr;
    // The floating add button (none on the archived page).
    QWidget *addButton_ = nullptr;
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
