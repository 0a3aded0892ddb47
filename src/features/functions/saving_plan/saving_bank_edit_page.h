#pragma once

#include "core/db/beans/saving_bank_bean.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include <optional>

class MyListTile;
class QLabel;
class QLineEdit;
class ZyCupertinoSwitch;

// Adds a saving plan or changes a stored one. It edits a private copy; only
// the save button writes, and the page then closes with the stored plan.
class SavingBankEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit SavingBankEditPage(SavingBankBean plan, QWidget *parent = nullptr);
    ~SavingBankEditPage() override;

    // Opens the page as the responsive layout places it; the stored plan, or
    // none when it was left without saving.
    static QCoro::Task<std::optional<SavingBankBean>> open(QWidget *context, SavingBankBean plan);

    bool isModify() const;
    const SavingBankBean &working() const { return working_; }
    QLineEdit *nameField() const { return name_; }

    QCoro::Task<> onImageTap();
    QCoro::Task<> pickStartDate();
    QCoro::Task<> pickEndDate();
    QCoro::Task<> editStartMoney();
    QCoro::Task<> editTarget();
    QCoro::Task<> chooseCycle();
    QCoro::Task<> editAmount();
    QCoro::Task<> editTimes();
    void setIncrease(bool increase);
    // The end date picked for a free plan: whole days after the start's
    // midnight become `times`; false (after "结束时间错误！") when none.
    bool applyEndDate(const QDateTime &end);
    QCoro::Task<> onSave();

    // Whether saving `edited` over the stored `input` clears its records.
    static bool isScheduleChange(const SavingBankBean &input, const SavingBankBean &edited);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    QCoro::Task<std::optional<double>> askNumber(QString title, std::optional<double> def);
    // A money value rounded to cents; none when dismissed or out of range.
    QCoro::Task<std::optional<double>> askMoney(QString title, bool zeroAllowed);

    SavingBankBean input_;
    SavingBankBean working_;
    // Pictures uploaded during this edit; whichever the saved plan does not
    // keep is released after the save, and all of them when the page is
    // left unsaved.
    QStringList uploaded_;
    bool saved_ = false;
    bool saving_ = false;

    QLineEdit *name_ = nullptr;
    QWidget *logo_ = nullptr;
    QLabel *startText_ = nullptr;
    QLabel *endText_ = nullptr;
    QLabel *startMoneyText_ = nullptr;
    QLabel *targetText_ = nullptr;
    QLabel *cycleText_ = nullptr;
    QLabel *amountText_ = nullptr;
    MyListTile *amountRow_ = nullptr;
    QLabel *amountTitle_ = nullptr;
    QLabel *amountSubtitle_ = nullptr;
    ZyCupertinoSwitch *increase_ = nullptr;
    QLabel *timesText_ = nullptr;
    QLabel *timesSubtitle_ = nullptr;
};
