#pragma once

#include "core/db/beans/loan_bean.h"
#include "features/functions/ledger_frame/archive_page.h"
#include "features/functions/loan/loan_figures.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace LedgerFrame {
class ManagerFrame;
}

class QVBoxLayout;
class SwipeActionCell;
class ZyIconButton;
class ZySlidingControl;

// The loans of one direction as the list pages show them: active or
// archived, filtered by book (0 all; none: loans of no book or of a book
// that no longer exists), in the live order (newest loan date first).
namespace LoanLists {
QList<LoanBean> loansOf(qint64 loanType, std::optional<qint64> bookFilter, bool archived);
bool hasArchived(qint64 loanType, std::optional<qint64> bookFilter);
} // namespace LoanLists

// The user's loans, borrowed and lent on two tabs (Left and Right switch):
// the statistics card, one card per active loan in the chosen order, the
// link to the archived loans; swipe actions delete, archive and reorder; the
// menu sets the two loan switches of the accounts overview and the order.
class LoanManagerPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kTabKey = "key_loan_manager_type_tab";
    static constexpr const char *kSortKey = "kLoanListSort";
    static constexpr const char *kShowKey = "kv_loan_show";
    static constexpr const char *kReckonKey = "kv_loan_reckon";
    static constexpr const char *kTipKey = "loan_manager";
    static constexpr int kWideLayout = 900;
    static constexpr int kCardMaxWidth = 460;

    LoanManagerPage(qint64 bookId, bool isDialog = false, std::function<void()> onClose = {},
                    QWidget *parent = nullptr);
    ~LoanManagerPage() override;

    qint64 loanType() const { return loanType_; }
    void setLoanType(qint64 loanType);
    std::optional<qint64> bookFilter() const { return bookFilter_; }
    void setBookFilter(std::optional<qint64> bid);
    int sortOrder() const { return sortOrder_; }
    // Only while the page is shown: applies and stores the order.
    void onSort(int order);
    bool loanShow() const { return loanShow_; }
    bool loanReckon() const { return loanReckon_; }
    void setLoanShow(bool on);
    void setLoanReckon(bool on);

    // The tab's active loans in the order shown.
    QList<LoanBean> listed() const;
    // The statistics of the tab's list, reused while its signature holds.
    LoanFigures::ListStatistics statisticsFor(const QList<LoanBean> &loans);
    bool isWide() const;
    // Whether cards are still to be made on the next pass of the event loop.
    bool isBuilding() const { return !pendingLoans_.isEmpty(); }
    QList<SwipeActionCell *> cells() const;
    QWidget *statisticsCard() const { return statisticsCard_; }
    QWidget *emptyView() const { return emptyView_; }
    QWidget *archivedLink() const { return archivedLink_; }
    ZySlidingControl *tabs() const { return tabs_; }

    QCoro::Task<> addLoan();
    QCoro::Task<> openArchived();
    QCoro::Task<bool> deleteLoan(LoanBean loan);
    QCoro::Task<> archiveLoan(LoanBean loan);
    QCoro::Task<> reorder(QList<LoanBean> loans);
    // Saves `loans` in this order: each `sort` its position.
    static void saveOrder(QList<LoanBean> loans);
    void openMenu();
    void rebuild();
    // After a bill write: the same cards stay and take fresh figures, the
    // statistics card is made again; any other change of the list rebuilds.
    void refreshFigures();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildStatisticsCard(const LoanFigures::ListStatistics &figures);
    QWidget *buildLoan(const LoanBean &loan, const QList<LoanBean> &list);
    void appendCell(const LoanBean &loan);
    // Makes the cards left for the next pass of the event loop.
    void finishBuild();

    qint64 loanType_ = LoanFigures::kBorrowed;
    std::optional<qint64> bookFilter_ = 0;
    int sortOrder_ = 5;
    bool loanShow_ = true;
    bool loanReckon_ = true;
    bool isDialog_;
    std::function<void()> onClose_;
    bool wasWide_ = false;
    // By direction: the signature and the statistics of the last list.
    QHash<qint64, QString> signatures_;
    QHash<qint64, LoanFigures::ListStatistics> results_;
    // By loan id: the statistics read with the last list's.
    QHash<qint64, LoanStatistics> figures_;
    // The loans whose cards are shown, in order, and the accounts they show.
    QList<qint64> shownLids_;
    QString cashSignature_;
    // The list being shown, the loans whose cards are still to be made, the
    // last card made and, from 900 wide, the flow that holds the cards.
    QList<LoanBean> pendingList_;
    QList<LoanBean> pendingLoans_;
    QWidget *lastCell_ = nullptr;
    QWidget *flow_ = nullptr;
    quint64 buildGeneration_ = 0;

    ZySlidingControl *tabs_ = nullptr;
    ZyIconButton *menuButton_ = nullptr;
    QWidget *bookButton_ = nullptr;
    LedgerFrame::ManagerFrame *frame_ = nullptr;
    // The cards, one under another or, from 900 wide, in `flow_`.
    QWidget *rows_ = nullptr;
    QVBoxLayout *rowsColumn_ = nullptr;
    QWidget *statisticsCard_ = nullptr;
    QWidget *emptyView_ = nullptr;
    QWidget *archivedLink_ = nullptr;
};

// The archived loans of one direction; a swipe (or the row's action) brings
// one back to the list.
class LoanHidePage : public LedgerFrame::ArchivePage
{
    Q_OBJECT
public:
    LoanHidePage(qint64 loanType, std::optional<qint64> bookFilter, bool isDialog = true, QWidget *parent = nullptr);

    // "loan_hide_<direction>_<book>", which tells pages apart.
    static QString pageKey(qint64 loanType, std::optional<qint64> bookFilter);
    static QCoro::Task<> pushOrShow(QWidget *context, qint64 loanType, std::optional<qint64> bookFilter);

    QString title() const;
    QList<LoanBean> listed() const;
    void setBookFilter(std::optional<qint64> bid);
    QCoro::Task<> unarchive(LoanBean loan);
    void rebuild();

private:
    // `self` reaches the page from its book menu, which is made before it.
    LoanHidePage(std::shared_ptr<QPointer<LoanHidePage>> self, qint64 loanType, std::optional<qint64> bookFilter,
                 bool isDialog, QWidget *parent);

    qint64 loanType_;
    std::optional<qint64> bookFilter_;
    bool isDialog_;
};
