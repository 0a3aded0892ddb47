// The saving plans' head card over its wave (a fixed plan with a remainder,
// an archived free plan beyond its target) and the plan cards of the list
// and archive pages.
#include "gallery.h"

#include "features/functions/saving_plan/saving_bank_detail_page.h"
#include "features/functions/saving_plan/saving_bank_manager_page.h"

#include <QVBoxLayout>

namespace {

// Type 1 gets 52 times, a step of 10 and the increase flag; type 2 leaves times unset. The id is
// derived so that samples differ: plan(1, 240) gets 10, and plan(1, 240, 1), which has del set,
// gets 11.
SavingBankBean plan(qint64 type, double saved, std::optional<qint64> del = std::nullopt)
{
    SavingBankBean bean;
    bean.savingId = type * 10 + (del ? 1 : 0);
    bean.name = type == 1 ? QStringLiteral("52周存钱") : QStringLiteral("Trip to the sea");
    bean.image = type == 1 ? QStringLiteral("assets/images/saving_week.png") : QStringLiteral("assets/images/saving_unlock.png");
    bean.type = type;
    bean.time = 2;
    bean.times = type == 1 ? std::optional<qint64>(52) : std::nullopt;
    bean.intervalMoney = type == 1 ? 10 : 500;
    bean.increase = type == 1;
    bean.startMoney = 100;
    bean.startDate = QDateTime(QDate(2024, 1, 1), QTime(9, 0));
    bean.del = del;
    // The whole saved sum goes into one deposit dated at the start, so the records add up to
    // exactly the saved argument.
    SavingRecord deposit;
    deposit.index = 0;
    deposit.money = saved;
    deposit.date = bean.startDate;
    bean.records = {deposit};
    return bean;
}

QWidget *head(const SavingBankBean &bean)
{
    auto *shown = new SavingPlanHead;
    shown->setPlan(bean);
    shown->setWaveTime(4000);
    return galleryFixedWidth(shown, 420);
}

// The heads are built inside the callback because this constant is initialised before main, when
// there is no QApplication yet and a QWidget cannot be made.
const GalleryRegistration heads(QStringLiteral("saving_plans"), QStringLiteral("Plan head card, 420 wide"), [] {
    return galleryRow({{QStringLiteral("fixed, remaining"), head(plan(1, 240))},
                       {QStringLiteral("free, archived, beyond the target"), head(plan(2, 500, 1))}});
});

// The two middle cards take the same plan(2, 520), so they differ only by the first flag. The last
// one repeats the first card's sum with del set and the second flag on.
const GalleryRegistration cards(QStringLiteral("saving_plans"), QStringLiteral("Plan cards, 400 wide"), [] {
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(galleryOnPage(new SavingPlanCard(plan(1, 240), true, false), 400, 8));
    layout->addWidget(galleryOnPage(new SavingPlanCard(plan(2, 520), true, false), 400, 8));
    layout->addWidget(galleryOnPage(new SavingPlanCard(plan(2, 520), false, false), 400, 8));
    layout->addWidget(galleryOnPage(new SavingPlanCard(plan(1, 240, 1), true, true), 400, 8));
    return column;
});

} // namespace
