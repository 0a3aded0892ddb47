#pragma once

#include "core/db/beans/bill_type_bean.h"
#include "core/db/watched_query.h"
#include "features/functions/bill/bill_type_lists.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class TipView;
class ZySlidingControl;
class ZyIconButton;

// What the manager page leads to that other parts of the application own;
// each has a stand-in that says it is not there yet.
struct BillTypeManagerHooks
{
    // The bills of one type ("查看账单"): in a full-window dialog for a top
    // type, pushed as a page for a sub type.
    std::function<void(QWidget *context, const BillTypeBean &type, bool asDialog)> viewBills;
    // The bill-type market; new types from it go to `bid` (none: the
    // personal book).
    std::function<void(QWidget *context, std::optional<qint64> bid)> openMarket;
};
BillTypeManagerHooks &billTypeManagerHooks();

// A grid of `types` (in the caller's order) in a dialog without header; the
// tapped type, none when the dialog was closed otherwise.
QCoro::Task<std::optional<BillTypeBean>> chooseBillType(QWidget *context, QString title, QList<BillTypeBean> types);

// The page that keeps the local bill types: the enabled types of one side at
// a time, top types as cards that open onto their sub types, ordered by
// dragging (or Alt and the arrows on a focused card or cell), each acted on
// through an action sheet, and the batch mode that acts on a selection.
class BillTypeManagerPage : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        // 1 income, 2 expense: the side shown first.
        qint64 side = 2;
        // The first book of the book-link dialog; none: the current book.
        std::optional<qint64> bookId;
        // Without back control.
        bool embedded = false;
    };

    static constexpr const char *kIntroKey = "kStoargeIntroTypeManager";
    static constexpr int kIntroDelayMs = 1000;
    static constexpr double kSubCellWidth = 54;
    static constexpr double kBatchSubCellWidth = 66;

    explicit BillTypeManagerPage(Inputs inputs, QWidget *parent = nullptr);
    ~BillTypeManagerPage() override;

    qint64 side() const { return side_; }
    void setSide(qint64 side);
    int currentTab() const;
    const QList<BillTypeBean> &pageTypes() const { return types_; }
    QList<BillTypeBean> payoutTypes() const;
    QList<BillTypeBean> incomeTypes() const;
    QList<BillTypeBean> multiTypes() const;

    bool isBatchMode() const { return batchMode_; }
    const BillTypeLists::Selection &selection() const { return selection_; }
    bool isExpanded(qint64 tid) const { return expanded_.contains(tid); }
    void setExpanded(qint64 tid, bool open);

    // The views of the present side, for tests and the gallery.
    QWidget *topCard(qint64 tid) const;
    QWidget *subCell(qint64 tid) const;
    QWidget *addCell(qint64 fatherTid) const;
    QWidget *disabledLink() const;
    QLabel *batchTitle() const { return batchTitle_; }
    ZySlidingControl *sideSwitch() const { return sideSwitch_; }
    QWidget *batchButton() const { return batchButton_; }
    QWidget *bookLinkButton() const { return bookLinkButton_; }
    QWidget *addButton() const { return addButton_; }
    QWidget *selectAllButton() const { return selectAllButton_; }
    // The bottom bar's buttons by their source text ("迁移账单1", "删除",
    // "停用", "更多", "分类市场1", "系统分类1").
    QWidget *bottomButton(const QString &text) const;
    // The tour's bubble shown now (its text), empty when none.
    QString tourText() const;

    // The handlers of the page.
    QCoro::Task<> onTopTypeAction(BillTypeBean type);
    QCoro::Task<> onSubTypeAction(BillTypeBean father, BillTypeBean type);
    QCoro::Task<> onAddTopType();
    QCoro::Task<> onAddSubType(BillTypeBean father);
    // A drop of the top type at `from` on `to` of the present side, and of
    // the sub type at `from` of `father` on `to` (the add cell counts as the
    // last position).
    void reorderTop(int from, int to);
    void reorderSub(qint64 father, int from, int to);

    QCoro::Task<> openBookLink();
    QCoro::Task<> openDisabledTypes(qint64 side);
    QCoro::Task<> openSystemTypes();

    // The batch mode.
    void enterBatchMode();
    void leaveBatchMode();
    void tapTopInBatch(const BillTypeBean &type);
    void tapSubInBatch(const BillTypeBean &type);
    void tapGroupBox(const BillTypeBean &type);
    void tapSelectAll();
    QCoro::Task<> batchMoveBills();
    QCoro::Task<> batchDelete();
    QCoro::Task<> batchDisable();
    QCoro::Task<> batchMore();

    // Starts the tour at once (the page starts it a second after it first
    // shows, when it was not shown before).
    void startTour();
    void advanceTour();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setTypes(QList<BillTypeBean> types);
    void rebuild();
    QWidget *buildSide(qint64 side);
    QWidget *buildTopCard(const BillTypeBean &type);
    QWidget *buildSubPanel(const BillTypeBean &father, const QList<BillTypeBean> &subs);
    void buildBars();
    void refreshBars();
    void refocus();
    // Saves `list` (counts rewritten) without waiting, and shows it at once.
    void saveOrder(const QList<BillTypeBean> &list);
    void cleanBooksOf(qint64 tid);
    // Moves `type` under the first-level type the user picks among those of
    // `besides`' side but `besides` itself, unless that one already has a
    // sub type of its name.
    QCoro::Task<> moveUnderChosen(BillTypeBean type, BillTypeBean besides);
    QCoro::Task<> disableTop(BillTypeBean type);
    QCoro::Task<> makeSubType(BillTypeBean type);
    QCoro::Task<> moveSubType(BillTypeBean father, BillTypeBean type);
    void makeTopType(BillTypeBean type);
    void viewBills(const BillTypeBean &type, bool asDialog);
    void afterBatchWrite();

    Inputs inputs_;
    qint64 side_ = 2;
    QList<BillTypeBean> types_;
    QSet<qint64> expanded_;
    BillTypeLists::Selection selection_;
    bool batchMode_ = false;
    std::unique_ptr<WatchedQuery<QList<BillTypeBean>>> typesSubscription_;

    QStackedWidget *headerStack_ = nullptr;
    QStackedWidget *bottomStack_ = nullptr;
    QStackedWidget *tabs_ = nullptr;
    QScrollArea *sideAreas_[2] = {nullptr, nullptr};
    ZySlidingControl *sideSwitch_ = nullptr;
    QWidget *batchButton_ = nullptr;
    QWidget *bookLinkButton_ = nullptr;
    QWidget *addButton_ = nullptr;
    QWidget *selectAllButton_ = nullptr;
    QLabel *batchTitle_ = nullptr;
    QHash<QString, QWidget *> bottomButtons_;
    QHash<qint64, QPointer<QWidget>> cards_;
    QHash<qint64, QPointer<QWidget>> cells_;
    QHash<qint64, QPointer<QWidget>> addCells_;
    QPointer<QWidget> disabledLink_;
    // The card or cell that had the keyboard before a rebuild.
    std::optional<qint64> focusTid_;
    bool focusOnAddCell_ = false;
    bool tourScheduled_ = false;
    int tourStep_ = -1;
    QPointer<QWidget> tourBubble_;
};
