#pragma once

#include "core/db/beans/installment_bean.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

class PeriodTimelineView;
class QVBoxLayout;

// The periods of a mortgage: the records form lists the booked periods
// newest first with their totals and the changes made at each one, and in
// its adjust mode changes the mortgage from a booked period on (early
// repayment, rate, term, the amounts of one period); the plan form lists the
// periods still to come. Every change works on the page's copy of the plan
// and is stored through the bill engine.
class InstallmentRepaymentPage : public QWidget
{
    Q_OBJECT
public:
    // The adjust sheet's choices.
    enum Choice {
        commercialPrepay = 1,
        fundPrepay = 2,
        commercialTerm = 3,
        fundTerm = 4,
        commercialRate = 5,
        fundRate = 6,
        amounts = 7,
    };

    InstallmentRepaymentPage(InstallmentBean plan, bool planForm, QWidget *parent = nullptr);
    ~InstallmentRepaymentPage() override;

    // "还款计划" or "还款记录" in the common dialog, 400 wide; the records
    // form carries the adjust toggle. Completes when the dialog closes.
    static QCoro::Task<> show(QWidget *context, InstallmentBean plan, bool planForm);

    // The choices of the sheet "第 %s 期" by loan kind (untranslated).
    static QList<std::pair<QString, int>> adjustChoices(int loanType);
    // The chips of an entry, in field order, translated.
    static QStringList ajuestLogChips(const MortgageAdjuestLog &log, const InstallmentBean &plan);
    // What a number typed into choice 1 to 6 makes of the working entry of
    // period `entry.period`: the new entry, or the refusal (untranslated).
    static std::variant<MortgageAdjuestLog, QString> applyChoice(const InstallmentBean &plan, MortgageAdjuestLog entry,
                                                                 int choice, double value);
    // The number dialog's title, hint and start value of choice 1 to 6.
    static QString choiceTitle(int loanType, int choice);
    static QString choiceHint(int choice);
    static std::optional<double> choiceDefault(const MortgageAdjuestLog &entry, int choice);

    const InstallmentBean &plan() const { return installment_; }
    bool planForm() const { return planForm_; }
    bool adjustMode() const { return adjustMode_; }
    void toggleAdjust();
    // The periods the list shows, in its order.
    QList<int> periods() const;
    PeriodTimelineView *list() const { return list_; }
    // The header's columns: title and text (with the second line of a
    // combined loan).
    QList<std::pair<QString, QString>> headerColumns() const;

    // The sheet of one period and what follows a choice.
    QCoro::Task<> onAdjust(InstallmentComponent component);
    // Stores a changed entry (after a question when older periods are
    // booked after it).
    QCoro::Task<> onAjustLogChanged(MortgageAdjuestLog entry);

private:
    void redraw();
    void reload();
    QWidget *headerCard();
    void removeChip(int index, int chip);
    std::optional<MortgageAdjuestLog> storedLog(int period) const;

    InstallmentBean installment_;
    bool planForm_ = false;
    bool adjustMode_ = false;
    QVBoxLayout *content_ = nullptr;
    PeriodTimelineView *list_ = nullptr;
};
