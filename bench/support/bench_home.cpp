/*
 * Sets up the home screen for the benchmarks: it opens the generated database, starts the managers
 * and registers the cards, then can show the main window and wait for its bill list.
 * seedBenchHome() comes before the helpers that read managers or show cards. The layout helper
 * turns short card names into stored JSON, and the timer source swaps real delays for turns of the
 * event loop.
 */
#include "support/bench_home.h"

#include "support/bench_events.h"
#include "support/db_bench_data.h"

#include "app/app_navigator.h"
#include "app/app_pages.h"
#include "app/managers_rebinder.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/managers/bill_type_manager.h"
#include "features/home/cards/bill_list_card_view.h"
#include "features/home/cards/card_views.h"
#include "features/home/home_shell.h"
#include "features/home/home_shell_controller.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTimer>

DataGenerator::Filled seedBenchHome()
{
    DataGenerator::Filled filled = openGeneratedBenchDatabase();
    // Blocks until the managers are ready, so the caller can use them at once.
    QCoro::waitFor(initManagers());
    HomeRegistryInit::initialize();
    registerCardViews();
    return filled;
}

// Skips types without an id, and falls back to 1 when none has one.
qint64 firstExpenseTid()
{
    for (const BillTypeBean &type : BillTypeManager::instance().usefulTypesOfIncome(2)) {
        if (type.tid)
            return *type.tid;
    }
    return 1;
}

QString benchCardLayout(const QStringList &cards)
{
    QStringList list;
    for (const QString &card : cards) {
        // "cash:square3" becomes type "CardType.cash" and shape "CardShape.square3". The parts go
        // into the JSON unescaped, so they must be plain names.
        const QStringList parts = card.split(QLatin1Char(':'));
        list.append(QStringLiteral(R"({"type":"CardType.%1","shape":"CardShape.%2","params":)"
                                   R"({"param_date_key":"TimeEnum.month","param_bill_type_key":"1",)"
                                   R"("param_bill_type_only_payout":"1","param_amount_key":"3000"}})")
                        .arg(parts.at(0), parts.value(1)));
    }
    return QLatin1Char('[') + list.join(QLatin1Char(',')) + QLatin1Char(']');
}

bool billListLoaded(const QWidget &root)
{
    for (const BillListCardView *view : root.findChildren<BillListCardView *>()) {
        // An empty book counts as loaded once its status says there is no more.
        if (view->isVisible() && (!view->rows()->bills().isEmpty() || view->status() == LoadMoreStatus::nomore))
            return true;
    }
    return false;
}

ImmediateTimers::ImmediateTimers()
{
    clock_.start();
}

qint64 ImmediateTimers::elapsedMs() const
{
    return clock_.elapsed();
}

// Ignores the delay, yet the callback never runs inside start(): the caller has its id first.
TimerSource::Id ImmediateTimers::start(std::chrono::milliseconds, const QObject *context, Callback callback)
{
    const Id id = ++lastId_;
    live_.insert(id);
    QTimer::singleShot(0, context ? context : QCoreApplication::instance(),
                       [this, id, callback = std::move(callback)] {
                           // The id goes before the callback runs; a cancelled one is already
                           // gone, so nothing happens.
                           if (live_.remove(id))
                               callback();
                       });
    return id;
}

void ImmediateTimers::cancel(Id id)
{
    live_.remove(id);
}

std::unique_ptr<AppNavigator> showBenchMainWindow()
{
    auto navigator = std::make_unique<AppNavigator>(QList<AppRoute> {{AppPages::kHome, [] { return new HomeShell; }, [] {
        AppNavigator::global()->lazyPut<HomeShellController>(
            [] { return std::make_unique<HomeShellController>(false); });
    }}});
    // Must precede the navigation, as the home route's binding looks up the global navigator.
    AppNavigator::setGlobal(navigator.get());
    navigator->offAllNamed(AppPages::kHome);
    navigator->resize(1280, 860);
    navigator->show();
    QApplication::setActiveWindow(navigator.get());
    if (!processEventsUntil([&navigator] { return billListLoaded(*navigator); })) {
        // Cleared before the navigator is destroyed on return, or the global would dangle.
        AppNavigator::setGlobal(nullptr);
        return nullptr;
    }
    return navigator;
}
