#pragma once

#include "core/db/beans/notify_bean.h"
#include "core/db/beans/recycle_bill_bean.h"
#include "widgets/info_grid_card.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QWidget>

#include <functional>

class BillRowsView;
class FixedDepositDetailController;
class PullDownMenu;
class QVBoxLayout;
class ZyConfirmButton;
class ZyIconButton;

// One deposit: its reminder, figures and terms, every bill of it, early
// withdrawal or its undo at the bottom, and edit, copy and delete.
class FixedDepositDetailPage : public QWidget
{
    Q_OBJECT
public:
    FixedDepositDetailPage(RecycleBillBean deposit, int level, bool isDialog, std::function<void()> onClose,
                           QWidget *parent = nullptr);
    ~FixedDepositDetailPage() override;

    // Back to `level` of the responsive stack; nothing outside one.
    static void closeLayout(QWidget *context, int level);
    static QString notifyDescription(const NotifyBean &notify);
    // The cells of the overview's grid for the row as it stands today.
    static QList<InfoGridItem> infoCells(const RecycleBillBean &row, double totalRevenue, const QWidget *place);
    // The days-left badge: none at 0 days or for a finished deposit.
    static std::optional<std::pair<QString, QColor>> daysBadge(const RecycleBillBean &row, const QDate &today);

    FixedDepositDetailController *controller() const { return controller_; }
    ZyConfirmButton *bottomButton() const { return bottom_; }
    ZyIconButton *menuButton() const { return menuButton_; }
    QWidget *reminderCard() const { return reminder_; }
    QWidget *overview() const { return overview_; }
    BillRowsView *billRows() const { return rows_; }
    QWidget *emptyBills() const { return empty_; }

    PullDownMenu *openMenu();
    QCoro::Task<> showSettleSheet();
    QCoro::Task<> edit();
    QCoro::Task<> copy();
    QCoro::Task<> remove();

private:
    void refresh();
    QWidget *buildOverview(const RecycleBillBean &row);
    QWidget *buildReminder(const RecycleBillBean &row);

    FixedDepositDetailController *controller_ = nullptr;
    int level_;
    bool isPopupLayout_;
    QVBoxLayout *cards_ = nullptr;
    QWidget *reminder_ = nullptr;
    QWidget *overview_ = nullptr;
    BillRowsView *rows_ = nullptr;
    QWidget *rowsCard_ = nullptr;
    QWidget *empty_ = nullptr;
    ZyConfirmButton *bottom_ = nullptr;
    QWidget *bottomBar_ = nullptr;
    ZyIconButton *menuButton_ = nullptr;
    bool refreshQueued_ = false;
};
