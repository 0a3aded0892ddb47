/*
 * Keeps one dashboard's bill list card objects in step with the card layout of its book. Changes
 * to shared data lead to a debounced loadData(), which matches existing objects to the layout by
 * tag, creates what is missing, disposes what is left over and then publishes the layout through
 * `cards`. Two function-local statics are shared by all dashboards: the list of content widths,
 * which a controller joins in setListWidth() and leaves in its destructor, and the action that
 * startSync() awaits.
 */
#include "features/home/dashboard/app_home_controller.h"

#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/file_logger.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/bill_list_card.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/registry/card_registry.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/managers/bill_repository.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"

#include <QPointer>

namespace {

// The live dashboards' content widths, latest last.
QList<std::pair<const AppHomeController *, double>> &listWidths()
{
    static QList<std::pair<const AppHomeController *, double>> widths;
    return widths;
}

// Two absent bounds count as equal, one absent bound as a difference. Present ones are compared as
// points in time, so the same moment written in two time zones does not count as a change.
bool sameInstant(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->toMSecsSinceEpoch() == b->toMSecsSinceEpoch();
}

} // namespace

std::function<QCoro::Task<>()> &AppHomeController::syncAction()
{
    static std::function<QCoro::Task<>()> action;
    return action;
}

std::optional<double> AppHomeController::lastListWidth()
{
    // Read from the back, skipping widths of 0 or less: with 600 followed by 0, the result is 600.
    const auto &widths = listWidths();
    for (auto entry = widths.crbegin(); entry != widths.crend(); ++entry) {
        if (entry->second > 0)
            return entry->second;
    }
    return std::nullopt;
}

// In the initialisers `bid` is the parameter, not the member. Passing 0 is therefore a fixed
// choice of book 0, while an empty optional starts on the current book and follows it.
AppHomeController::AppHomeController(std::optional<qint64> bid, QObject *parent)
    : QObject(parent)
    , bid(bid.value_or(DataCenter::instance().currentBookId().get()))
    , followsCurrentBook_(!bid)
{
    // The page's own book from the first load on.
    loadData();
    listenToChanges();
}

AppHomeController::~AppHomeController()
{
    // A pending load holds `this`, so it is cancelled before the members go.
    TimerSource::current().cancelDebounce(debounceKey());
    listWidths().removeIf([this](const auto &entry) { return entry.first == this; });
    for (const std::unique_ptr<BillListCard> &card : billListCards_)
        card->dispose();
}

void AppHomeController::setListWidth(double width)
{
    listWidth_ = width;
    auto &widths = listWidths();
    // Removing and appending again keeps one entry per controller and makes it the latest: A 400,
    // B 600, then A 420 leaves B 600, A 420.
    widths.removeIf([this](const auto &entry) { return entry.first == this; });
    widths.append({this, width});
}

void AppHomeController::listenToChanges()
{
    DataCenter &center = DataCenter::instance();
    center.profile().listen(this, [this](const ProfileBean &) { debounceLoad(); });
    center.currentBookId().listen(this, [this](qint64 current) {
        // Set before the load is requested, so the delayed loadData() reads the new book.
        if (followsCurrentBook_)
            bid.set(current);
        debounceLoad();
    });
    BookManager::instance().observableBooks().listen(this, [this](const QList<BillBookBean> &) { debounceLoad(); });
    BillTypeManager::instance().observableTypes().listen(this, [this](const QList<BillTypeBean> &) { debounceLoad(); });
    AppEventBus::instance().listen<EventNewDay>(this, [this](const EventNewDay &) { debounceLoad(); });
}

QString AppHomeController::debounceKey() const
{
    // Each dashboard reloads on its own.
    return QStringLiteral("homeInitCards:%1").arg(quintptr(this));
}

void AppHomeController::debounceLoad()
{
    TimerSource::current().debounce(debounceKey(), std::chrono::milliseconds(kDebounceMs), this,
                                    [this] { loadData(); });
}

BillBookBean AppHomeController::book() const
{
    return BookManager::instance().bookOf(bid.get());
}

BillListCard *AppHomeController::billListCardOf(const HomeCardBean &card) const
{
    const QString tag = BillListCard::getCardTag(card, bid.get());
    for (const std::unique_ptr<BillListCard> &object : billListCards_) {
        if (object->tag() == tag)
            return object.get();
    }
    return nullptr;
}

void AppHomeController::loadData()
{
    const qint64 shown = bid.get();
    const BillBookBean current = book();
    QList<HomeCardBean> layout;
    // A stored but empty list is respected as a dashboard without cards; the defaults apply only
    // when nothing is stored.
    if (const std::optional<QList<HomeCardBean>> stored = current.cards())
        layout = *stored;
    else
        layout = current.isShare() ? HomeCardBean::defShareCards() : HomeCardBean::defCards();

    std::vector<std::unique_ptr<BillListCard>> kept;
    try {
        for (const HomeCardBean &card : layout) {
            if (card.type != CardType::bills)
                continue;
            const QString tag = BillListCard::getCardTag(card, shown);
            auto found
                = std::find_if(billListCards_.begin(), billListCards_.end(),
                               [&tag](const std::unique_ptr<BillListCard> &object) { return object->tag() == tag; });
            if (found != billListCards_.end()) {
                kept.push_back(std::move(*found));
                // Taking the object out means a second card with the same tag gets an object of
                // its own, and whatever remains after the loop belongs to no card in the layout.
                billListCards_.erase(found);
                continue;
            }
            std::unique_ptr<BaseCard> made = cardRegistry().create(card.type, shown, card.params);
            auto *list = dynamic_cast<BillListCard *>(made.get());
            if (!list)
                continue;
            // Ownership moves from the base pointer to `object`. Had the cast failed, `made` would
            // still own the card and delete it.
            made.release();
            std::unique_ptr<BillListCard> object(list);
            object->initConfig(card, shown);
            kept.push_back(std::move(object));
        }
    } catch (const std::exception &error) {
        // The cards stay as they were; what this load took is released.
        logError(QStringLiteral("Loading the dashboard failed"), error);
        for (const std::unique_ptr<BillListCard> &object : kept)
            object->dispose();
        return;
    }
    for (const std::unique_ptr<BillListCard> &gone : billListCards_)
        gone->dispose();
    billListCards_.clear();

    for (const std::unique_ptr<BillListCard> &object : kept) {
        BillRepository *repository = object->repository();
        if (!repository)
            continue;
        const BillDateRange range = object->dateRange();
        // A reference into the repository's filter, so the assignment below changes what reload()
        // works with.
        BillDateRange &filtered = repository->filter().range;
        if (sameInstant(range.start, filtered.start) && sameInstant(range.end, filtered.end))
            continue;
        filtered = range;
        // The task starts running at the call and is not awaited, so loadData() can finish before
        // the bills have arrived.
        QCoro::Task<bool> reload = repository->reload();
        Q_UNUSED(reload);
    }
    // Must precede the notification below, so that listeners calling billListCardOf() find the new
    // objects.
    billListCards_ = std::move(kept);
    // The same cards again still rebuild the page: their bill lists may be
    // new objects, or of another book.
    if (cards.get() == layout)
        cards.refresh();
    else
        cards.set(layout);
}

QCoro::Task<> AppHomeController::startSync()
{
    if (!DataCenter::instance().profile().get().ext_setting.pullSync) {
        showToast(translate(QStringLiteral("下拉同步功能已禁用")));
        co_return;
    }
    const qint64 now = Clock::nowMSecsSinceEpoch();
    // Measured from the end of the last completed sync: after one ending at 5000, a pull at 5999
    // is ignored and one at 6000 goes through.
    if (now - lastSyncTime <= kSyncIntervalMs - 1)
        co_return;
    const auto &action = syncAction();
    if (!action) {
        // The cloud synchronisation is not part of this build yet: say so
        // rather than close the header as if it had synced.
        logInfo(QStringLiteral("pull-to-sync: no cloud synchronisation installed"), QStringLiteral("home"));
        showToast(translate(QStringLiteral("暂不支持此功能")));
        co_return;
    }
    // The page may be closed while the sync runs, so after the await members are reached only
    // through this guarded pointer. A sync that throws leaves `lastSyncTime` unchanged.
    QPointer<AppHomeController> self(this);
    QCoro::Task<> sync = action();
    co_await sync;
    if (self)
        self->lastSyncTime = Clock::nowMSecsSinceEpoch();
}
