#pragma once

#include "common/observable.h"
#include "core/db/beans/cash_bean.h"
#include "core/db/beans/cash_icon_bean.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class MyListTile;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class ZyCupertinoSwitch;

// The account editor: a working copy of the account (or a new one), its
// balance (for a credit account the debt) and credit limit as numbers of
// their own, and the save that hands the copy to the account controller.
// Nothing is stored before the save, except the "计入总资产" switch of an
// account that exists already.
class CashEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit CashEditPage(std::optional<CashBean> cash, int level = 0, QWidget *parent = nullptr);
    ~CashEditPage() override;

    // The editor as a dialog over the window of `context`; the saved account.
    static QCoro::Task<std::optional<CashBean>> show(QWidget *context, std::optional<CashBean> cash);

    bool isNew() const { return isNew_; }
    bool isShare() const { return isShare_; }
    Observable<CashBean> &cash() { return cash_; }
    Observable<double> &balanceValue() { return balance_; }
    Observable<double> &creditLimitValue() { return limit_; }
    Observable<bool> &moreExpanded() { return expanded_; }
    QString title() const;

    QLineEdit *nameField() const { return name_; }
    QPlainTextEdit *remarkField() const { return remark_; }
    // A row by its title (untranslated source text); none when not shown.
    MyListTile *row(const QString &title) const;
    ZyCupertinoSwitch *creditSwitch() const { return credit_; }
    ZyCupertinoSwitch *reckonSwitch() const { return reckon_; }
    ZyCupertinoSwitch *excludeBudgetSwitch() const { return excludeBudget_; }
    ZyCupertinoSwitch *sameDaySwitch() const { return sameDay_; }
    QWidget *creditSection() const { return creditSection_; }
    QWidget *moreLine() const { return moreLine_; }
    QWidget *moreSection() const { return moreSection_; }
    QWidget *saveButton() const { return save_; }

    QCoro::Task<> onCustomIconTap();
    void applyIcon(const CashIconBean &icon);
    QCoro::Task<> onColorTap();
    QCoro::Task<> onCardNoTap();
    QCoro::Task<> onGroupTap();
    QCoro::Task<> onCurrencyTap();
    QCoro::Task<> onAmountTap();
    QCoro::Task<> onLimitTap();
    QCoro::Task<> onOutDayTap();
    QCoro::Task<> onRepayTap();
    QCoro::Task<> onBookTap();
    QCoro::Task<> onRemarkTap();
    // A long press on the statement or repayment day unsets it.
    void clearDay(bool statementDay);
    void setCredit(bool on);
    void setSameDay(bool on);
    void setReckon(bool on);
    void setExcludeBudget(bool on);
    void expandMore();
    // The save, step by step; true when the account was stored and the
    // page closed.
    QCoro::Task<bool> onSaveBtn();

    // The choice of the statement-day and repayment-day pickers: the pair
    // the wheels show when confirmed, none when dismissed. Tests answer in
    // the picker's place.
    using DayPicker = std::function<QCoro::Task<std::optional<QList<qint64>>>(QWidget *context, QString title,
                                                                              bool isRepayment, QList<qint64> start)>;
    static void setDayPicker(DayPicker picker);

private:
    void rebuild();
    void close(std::optional<CashBean> result);

    std::optional<CashBean> start_;
    bool isNew_;
    bool isShare_;
    Observable<CashBean> cash_;
    Observable<double> balance_ {0.0};
    Observable<double> limit_ {0.0};
    Observable<bool> expanded_ {false};
    bool rebuildQueued_ = false;

    QVBoxLayout *content_ = nullptr;
    QLabel *titleLabel_ = nullptr;
    QWidget *header_ = nullptr;
    QLineEdit *name_ = nullptr;
    QPlainTextEdit *remark_ = nullptr;
    ZyCupertinoSwitch *credit_ = nullptr;
    ZyCupertinoSwitch *reckon_ = nullptr;
    ZyCupertinoSwitch *excludeBudget_ = nullptr;
    ZyCupertinoSwitch *sameDay_ = nullptr;
    QWidget *basicCard_ = nullptr;
    QWidget *creditSection_ = nullptr;
    QWidget *moreLine_ = nullptr;
    QWidget *moreSection_ = nullptr;
    QWidget *save_ = nullptr;
    QList<MyListTile *> rows_;
};
