#pragma once

#include "core/db/beans/recycle_bill_bean.h"
#include "features/functions/deposit/deposit_groups.h"
#include "features/functions/deposit/deposit_header_card.h"
#include "features/functions/deposit/deposit_list_tile.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class ExpandableController;
class FixedDepositManagerController;
class PullDownMenu;
class QPainter;
class QRectF;
class QVBoxLayout;
class ZyIconButton;
namespace LedgerFrame {
class ManagerFrame;
}

// The page of the fixed deposits; it owns the list controller while open.
class FixedDepositManagerPage : public QWidget
{
    Q_OBJECT
public:
    FixedDepositManagerPage(qint64 bookId, int level, std::function<void()> onBack, QWidget *parent = nullptr);
    ~FixedDepositManagerPage() override;

    static constexpr const char *kExpandKey = "fixed_deposit_expand_states";

    FixedDepositManagerController *controller() const;
    DepositHeaderCard *header() const { return header_; }
    QWidget *listArea() const { return list_; }
    QWidget *completedLink() const;
    ZyIconButton *menuButton() const { return menuButton_; }
    const CollapsedGroups &collapsed() const { return collapsed_; }
    PullDownMenu *openMenu();
    QCoro::Task<> addDeposit();
    QCoro::Task<> openCompleted();
    void rebuild();

private:
    // `header`: the change is one the header does not follow itself.
    void queueRebuild(bool header);
    void rebuildList();
    QWidget *bookFilter();

    // A second page of this kind replaces the registered controller: this
    // page then stops drawing instead of reading a destroyed one.
    QPointer<FixedDepositManagerController> controller_;
    int level_;
    CollapsedGroups collapsed_;
    QHash<qint64, ExpandableController *> expanders_;
    LedgerFrame::ManagerFrame *frame_ = nullptr;
    DepositHeaderCard *header_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    QWidget *list_ = nullptr;
    QWidget *filterSlot_ = nullptr;
    ZyIconButton *menuButton_ = nullptr;
    bool rebuildQueued_ = false;
    bool headerStale_ = false;
};

// The finished deposits, on the list page's controller.
class CompletedDepositsPage : public QWidget
{
    Q_OBJECT
public:
    CompletedDepositsPage(int level, bool isDialog, std::function<void()> onBack, QWidget *parent = nullptr);
    ~CompletedDepositsPage() override;

    static constexpr const char *kExpandKey = "fixed_deposit_completed_expand_states";

    DepositHeaderCard *header() const { return header_; }
    QWidget *listArea() const { return list_; }
    ZyIconButton *menuButton() const { return menuButton_; }
    PullDownMenu *openMenu();
    void rebuild();

private:
    QPointer<FixedDepositManagerController> controller_;
    CollapsedGroups collapsed_;
    QHash<qint64, ExpandableController *> expanders_;
    LedgerFrame::ManagerFrame *frame_ = nullptr;
    DepositHeaderCard *header_ = nullptr;
    QVBoxLayout *listColumn_ = nullptr;
    QWidget *list_ = nullptr;
    ZyIconButton *menuButton_ = nullptr;
    bool rebuildQueued_ = false;
};

namespace DepositPages {
// Opens the detail page of a deposit beside `context`.
void openDetail(QWidget *context, const RecycleBillBean &deposit);
// The header's default background: the foreground fill with four circles.
void paintDefaultBackground(QPainter &painter, const QRectF &rect, const QColor &fill);
// Installs the More entry and the accounts tab's block.
void install();
} // namespace DepositPages
