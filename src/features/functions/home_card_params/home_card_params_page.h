#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/beans/home/param/base_param.h"
#include "core/beans/home/registry/param_registry.h"
#include "features/functions/home_card_params/home_card_page.h"

#include <QColor>

#include <QCoro/QCoroTask>

#include <optional>

class QVBoxLayout;

// Sets every configurable parameter of one dashboard card, grouped into what
// the card shows, how it looks and the rest. It edits its own copy of the
// parameters: "确 定" hands the copy back, the back control drops it. It
// checks and stores nothing; a changed period or category of a budget card
// brings the amount row to that budget.
class HomeCardParamsPage : public HomeCardResultPage<ParamList>
{
    Q_OBJECT
public:
    HomeCardParamsPage(ParamChoices configableParams, QString title, ParamList params, CardType cardType,
                       CardShape shape, qint64 bid, QWidget *parent = nullptr);
    ~HomeCardParamsPage() override;

    static QCoro::Task<std::optional<ParamList>> show(QWidget *context, ParamChoices configableParams, QString title,
                                                      ParamList params, CardType cardType, CardShape shape,
                                                      qint64 bid);

    // The keys of each group, in the order data, style, def; empty groups
    // are left out. A key the registry does not know goes to def.
    static QList<std::pair<ParamGroup, QStringList>> groupsOf(const ParamChoices &configableParams);

    const ParamList &params() const { return params_; }

    // What tapping the row of `key` does.
    QCoro::Task<> runAction(QString key);
    // The steps of the row actions once their chooser answered.
    void applyColor(const QString &key, const QColor &color);
    void resetColor(const QString &key);
    // False (and a toast) for a size outside 8 to 80; else the size cut to
    // an integer is stored.
    bool applyFontSize(const QString &key, double size);
    void applyBackground(const QString &key, const QString &value);
    // A value from the one-parameter page; a new period or category also
    // starts the budget follow-up.
    void applyChosen(const QString &key, ParamPtr param);
    void onBudgetParamChange();

    void confirm();

private:
    void put(const QString &key, ParamPtr param);
    void rebuild();
    QWidget *buildGroup(const QStringList &keys);
    QWidget *buildValue(const QString &key);

    ParamChoices configableParams_;
    ParamList params_;
    CardType cardType_;
    CardShape shape_;
    qint64 bid_;
    QVBoxLayout *groups_ = nullptr;
    QWidget *content_ = nullptr;
};
