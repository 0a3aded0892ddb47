#pragma once

#include "common/observable.h"
#include "core/beans/home/param/base_param.h"
#include "core/db/beans/target_day_bean.h"
#include "features/functions/home_card_params/home_card_page.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

struct BillTypeBean;
struct SavingBankBean;
class QVBoxLayout;
template<class T> class WatchedQuery;

// Chooses the value of one card parameter: a list of the offered choices,
// an amount with quick choices and the keypad, the target days (the nearest
// one first), a small form for a shared book's target day, the saving plans,
// or the bill types. It ends with the chosen parameter, or with none by the
// back control; it never changes what it was given.
class HomeCardOneParamPage : public HomeCardResultPage<ParamPtr>
{
    Q_OBJECT
public:
    enum class Kind { choices, amount, targetDays, shareTargetDay, savingBanks, billType };

    HomeCardOneParamPage(QString paramKey, ParamPtr param, qint64 bid, QList<ParamPtr> options,
                         QWidget *parent = nullptr);
    ~HomeCardOneParamPage() override;

    // Shows the page as a dialog over `context`'s window.
    static QCoro::Task<std::optional<ParamPtr>> show(QWidget *context, QString paramKey, ParamPtr param, qint64 bid,
                                                     QList<ParamPtr> options);

    // Open the target-day editor for a new day and the dialog that adds a
    // saving plan; the features that own them install them. Unset, the
    // request is only logged.
    static std::function<void(QWidget *context)> &targetDayEditorOpener();
    static std::function<void(QWidget *context)> &addSavingPlanOpener();

    Kind kind() const { return kind_; }
    const QString &paramKey() const { return paramKey_; }
    const ParamPtr &current() const { return current_; }

    // The offered choice at `index` becomes the result.
    void chooseOption(int index);
    // The amount input: its text, the quick choices and the confirmation.
    Observable<QString> &amountText() { return amountText_; }
    void confirmAmount();
    // The listed target days: upcoming before passed ones, each part by its
    // day count, behind a copy of the first one standing for "the nearest"
    // (target id 0). Empty without target days.
    static QList<TargetDayBean> targetDayEntries(const QList<TargetDayBean> &days);
    void chooseTargetDay(qint64 targetId);
    // The shared target-day form works on its own copy of the record.
    TargetDayBean &targetDay() { return targetDay_; }
    void confirmShareTargetDay();
    void chooseSavingBank(qint64 savingId);
    void chooseBillType(const BillTypeBean &type);
    // The bill-type page's kind: 2 expense, 1 income.
    qint64 income() const { return income_; }
    void setIncome(qint64 income);

    // "每 %s %s" or "不重复" for the rule; the lunar or solar date text.
    static QString dateText(const TargetDayBean &day);
    // The target amount of a saving plan as its entry shows it.
    static double savingTarget(const SavingBankBean &plan);

private:
    void rebuild();
    QWidget *buildChoices();
    QWidget *buildAmount();
    QWidget *buildTargetDays();
    QWidget *buildShareTargetDay();
    QWidget *buildSavingBanks();
    QWidget *buildBillTypes();
    QWidget *emptyWithButton(const QString &buttonText, std::function<void()> onTap);
    QCoro::Task<> editShareName();
    QCoro::Task<> editShareDate();
    QCoro::Task<> editShareRepeat();

    QString paramKey_;
    ParamPtr param_;
    qint64 bid_;
    QList<ParamPtr> options_;
    Kind kind_;
    ParamPtr current_;
    Observable<QString> amountText_;
    TargetDayBean targetDay_;
    qint64 income_ = 2;
    QList<SavingBankBean> plans_;
    std::unique_ptr<WatchedQuery<QList<SavingBankBean>>> plansQuery_;
    QVBoxLayout *body_ = nullptr;
    QWidget *content_ = nullptr;
};
