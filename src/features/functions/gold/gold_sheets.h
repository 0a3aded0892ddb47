#pragma once

#include "core/db/beans/asset_bean.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/query_subscription.h"
#include "widgets/painted_text_part.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

struct BillBean;
class ExpandableController;
class GoldManagerController;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// One sale or gift in the detail sheet: its tag, amount or recipient and
// weight, then its remark and date. The row paints its texts itself (only a
// linked bill's amount is a button of its own): a holding may have hundreds
// of transactions, and a row of styled labels costs many times more to build.
class GoldTransactionRow : public QAbstractButton
{
    Q_OBJECT
public:
    GoldTransactionRow(const GoldTransaction &transaction, const QColor &dim, std::function<void()> openBill,
                       QWidget *parent = nullptr);

    // The row's texts in reading order, for tests and assistive tools.
    QStringList texts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int topHeight() const;
    int bottomHeight() const;

    PaintedTextPart tag_;
    PaintedTextPart main_;
    PaintedTextPart weight_;
    std::optional<PaintedTextPart> remark_;
    PaintedTextPart date_;
    QPushButton *billLink_ = nullptr;
};

// A sale (type 1) or a gift (type 2) out of a holding, new or edited; it
// is stored through the gold controller only at save.
class GoldTransactionSheet : public QWidget
{
    Q_OBJECT
public:
    GoldTransactionSheet(AssetBean gold, int type, std::optional<GoldTransaction> transaction, int level,
                         std::function<void()> close, QWidget *parent = nullptr);

    static QCoro::Task<> show(QWidget *context, AssetBean gold, int type,
                              std::optional<GoldTransaction> transaction = std::nullopt);

    bool isModify() const { return modify_; }
    const GoldTransaction &transaction() const { return transaction_; }
    // Each false (with its toast) when the value is refused.
    bool applyWeight(double grams);
    bool applyAmount(double amount);
    void applyName(const QString &name);
    // A picked income bill: on another day its time becomes the date.
    void applyBill(const BillBean &bill);
    QStringList rowTexts() const;
    // True once stored; the failure's toast otherwise.
    bool save();
    QCoro::Task<> remove();

private:
    void rebuild();
    QCoro::Task<> onAttach();
    void finish();

    AssetBean gold_;
    int type_ = 1;
    GoldTransaction transaction_;
    bool modify_ = false;
    int level_ = 0;
    std::function<void()> close_;
    QVBoxLayout *rows_ = nullptr;
    QPlainTextEdit *remark_ = nullptr;
};

// "黄金详情": one holding followed live, its figures at the current price,
// the linked bill, its sales and gifts and its actions.
class GoldDetailSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kBillExpandedKey = "key_gold_detail_bill_expanded";
    static constexpr const char *kTransactionExpandedKey = "key_gold_detail_transaction_expanded";

    GoldDetailSheet(AssetBean gold, int level, std::function<void()> close, QWidget *parent = nullptr);
    ~GoldDetailSheet() override;

    static QCoro::Task<> show(QWidget *context, AssetBean gold);

    const std::optional<AssetBean> &shown() const { return gold_; }
    // Caption and value of every figure, in order.
    QStringList figureTexts() const;
    QStringList actionNames() const;
    ExpandableController *transactionsPanel() const { return transactionsExpanded_; }
    void duplicate();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();

    QPointer<GoldManagerController> controller_;
    std::optional<AssetBean> gold_;
    int level_ = 0;
    std::function<void()> close_;
    QVBoxLayout *content_ = nullptr;
    QStringList figures_;
    QStringList actions_;
    ExpandableController *billExpanded_ = nullptr;
    ExpandableController *transactionsExpanded_ = nullptr;
    QuerySubscription row_;
};
