#pragma once

#include "common/observable.h"
#include "core/beans/sql_income_bean.h"
#include "core/db/beans/bill_bean.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class BillRepository;
class QLabel;
class QStackedLayout;
class ZyCheckbox;
class ZyInkWell;
class ZyTextButton;
class ZyIconButton;
struct BillQueryFilter;

// The bar under the bill list. At rest it shows the totals of everything
// the list's filter matches (balance, expense, income and the number of
// bills) with the batch edit, share and add buttons; in its two batch modes
// the list's rows take tick boxes and the bar offers select-all with delete
// and batch edit, or share history and share. It talks back to the page
// only through its two callbacks and the shared selection.
class BillListBottom : public QWidget
{
    Q_OBJECT
public:
    BillListBottom(SQLIncomeBean summary, std::function<void(int mode)> onMode, Observable<QSet<qint64>> *selection,
                   std::function<void()> afterDelete, BillRepository *repository, QWidget *parent = nullptr);

    static constexpr int kMinHeight = 50;
    static constexpr int kFadeMs = 300;

    const SQLIncomeBean &summary() const { return summary_; }
    void setSummary(const SQLIncomeBean &summary);
    // 0 totals, 1 batch edit, 2 share; every change goes to the page.
    int mode() const { return mode_; }
    void setMode(int mode);

    // The totals row's texts: the balance line with the count, and the
    // expense and income lines (none when that total is not above 0).
    QString balanceText() const;
    QString countText() const;
    std::optional<QString> payoutText() const;
    std::optional<QString> incomeText() const;
    // "共%s笔", inside "(…, 含不计入)" when the filter sets no noStatistics
    // value and does not set excludeBudget to false.
    static QString countTextFor(qint64 count, const BillQueryFilter &filter);

    // The select-all block: ticked while the selection holds every matching
    // bill (as many ids as the list has loaded bills, or every id the last
    // select-all found while they still match).
    bool allSelected() const;
    QString selectAllText() const;
    QString selectedCountText() const;

    // Why a batch operation refuses these bills (the toast's source text),
    // or none.
    static std::optional<QString> deleteRefusal(const QList<BillBean> &bills);
    static std::optional<QString> editRefusal(const QList<BillBean> &bills);
    // The bills whose id is selected, in list order: the loaded ones, then
    // those selected beyond them, read now.
    QList<BillBean> selectedBills() const;

    // Ticks every matching bill by its id, the bills themselves read only
    // as they come into view; all ticked: none.
    QCoro::Task<> onSelectAll();
    // Asks first; a failed delete says so and keeps the selection.
    QCoro::Task<> onDelete();
    QCoro::Task<> onEdit();
    QCoro::Task<> onShare();
    void onShareHistory();
    void onAdd();

    QLabel *totalsLabel() const { return totals_; }
    ZyTextButton *batchEditButton() const { return batchEdit_; }
    ZyTextButton *shareModeButton() const { return shareMode_; }
    QWidget *addButton() const { return add_; }
    ZyIconButton *closeButton() const { return close_; }
    ZyInkWell *selectAllBlock() const { return selectAll_; }
    ZyTextButton *deleteButton() const { return delete_; }
    ZyTextButton *editButton() const { return edit_; }
    ZyTextButton *historyButton() const { return history_; }
    ZyTextButton *shareButton() const { return share_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildTotalsRow();
    QWidget *buildBatchRow();
    void refreshTotals();
    void refreshSelection();
    void fadeIn(QWidget *page);
    void readAllRids();

    SQLIncomeBean summary_;
    std::function<void(int)> onMode_;
    Observable<QSet<qint64>> *selection_;
    std::function<void()> afterDelete_;
    QPointer<BillRepository> repository_;
    // Every matching id as the last select-all found it, read again after
    // each bill change while it is kept; none while unknown.
    std::optional<QSet<qint64>> allRids_;
    int mode_ = 0;

    QStackedLayout *pages_ = nullptr;
    QWidget *totalsPage_ = nullptr;
    QWidget *batchPage_ = nullptr;
    QLabel *totals_ = nullptr;
    ZyTextButton *batchEdit_ = nullptr;
    ZyTextButton *shareMode_ = nullptr;
    QWidget *add_ = nullptr;
    ZyIconButton *close_ = nullptr;
    ZyInkWell *selectAll_ = nullptr;
    ZyCheckbox *tick_ = nullptr;
    QLabel *selectAllLabel_ = nullptr;
    QLabel *selectedCount_ = nullptr;
    ZyTextButton *delete_ = nullptr;
    ZyTextButton *edit_ = nullptr;
    ZyTextButton *history_ = nullptr;
    ZyTextButton *share_ = nullptr;
};
