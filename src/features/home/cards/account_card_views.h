#pragma once

#include "core/db/beans/cash_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "core/managers/cash_statistics.h"
#include "features/home/cards/card_live_query.h"
#include "features/home/cards/figure_card_view.h"

class CashCard;
class SavingBankCard;

// One account's balance, or the net assets as the accounts page counts
// them.
class CashCardView : public FigureCardView
{
    Q_OBJECT
public:
    CashCardView(const CashCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    const CashBean &cash() const { return cash_; }
    bool isNetAssets() const { return cash_.cid.value_or(0) < 1; }
    // The balance, or the net assets with the four counting switches.
    double amount() const;
    // Under the net assets, when counted accounts have no exchange rate and
    // are left out of them; empty otherwise.
    QString uncountedNote() const;
    QColor textColor() const;

protected:
    std::optional<int> fixedHeight(int width) const override;
    FigureCardBackground background() const override;
    void paintContent(QPainter &painter, const QRectF &box) override;

private:
    void reload();
    // The totals the net assets come from: the card's book's where assets
    // are kept per book.
    CashStatistics statistics() const;

    CashBean cash_;
};

// The progress of one saving plan, or of every plan that is not archived.
class SavingBankCardView : public FigureCardView
{
    Q_OBJECT
public:
    SavingBankCardView(const SavingBankCard &card, const CardBuildArgs &args, QWidget *parent = nullptr);

    // What a plan is to reach: a free plan its amount; a fixed plan its
    // start and every deposit (rising by one step each time when it
    // increases).
    static double targetOf(const SavingBankBean &plan);
    bool isTotal() const { return savingId_ < 1; }
    // None while the chosen plan is not loaded or no longer exists.
    std::optional<SavingBankBean> plan() const;
    double saved() const;
    double target() const;

protected:
    FigureCardBackground background() const override;
    void paintContent(QPainter &painter, const QRectF &box) override;

private:
    qint64 savingId_ = 0;
    CardLiveQuery<QList<SavingBankBean>> all_;
    CardLiveQuery<std::optional<SavingBankBean>> one_;
};
