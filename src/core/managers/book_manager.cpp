/*
 * Holds the list of books, tracks which one is current (id 0 stands for the view over all books)
 * and derives the app's theme tint from that choice. A run of init loads the books, restores the
 * last selection, subscribes to book and layout changes and finally connects the tint sync; a
 * generation counter stops an older run that resumes after a newer one has begun. Lookups such as
 * bookOfOrNull scan the loaded list, while getBookFromDB and countOfBook ask the database.
 * Operations that change bills with direct SQL must then announce the touched tables and post a
 * broad bill event, so that streams and views follow.
 */
#include "core/managers/book_manager.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/color_ext.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/core_settings.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/daos/bill_book_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/http/apis.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

const QString kStorageLastBookId = QStringLiteral("kStorageLastBookId");
const QString kAllBookLayoutKey = QStringLiteral("kv_all_book_layout");
const QString kBackgroundKey = QStringLiteral("param_background_key");

BillBookDao &billBookDao()
{
    return dbInstance().dao<BillBookDao>();
}

// The sort is stable and a missing sort value counts as 0, so books with equal or no values keep
// the order they came in.
QList<BillBookBean> sortedBySort(QList<BillBookBean> books)
{
    std::stable_sort(books.begin(), books.end(), [](const BillBookBean &a, const BillBookBean &b) {
        return a.sort.value_or(0) < b.sort.value_or(0);
    });
    return books;
}

// The remote background pictures of a layout.
void addRemoteBackgrounds(const QList<HomeCardBean> &cards, QSet<QString> &into)
{
    for (const HomeCardBean &card : cards) {
        if (!card.params)
            continue;
        for (const auto &[key, value] : *card.params) {
            // Only values that begin with "http" (so "https" too) are collected; any other
            // background value is skipped.
            if (key == kBackgroundKey && value.startsWith(QLatin1String("http")))
                into.insert(value);
        }
    }
}

// The rows of a book's bills and their tag and member links go together: the
// link tables have no foreign keys, so nothing else would remove them.
void queueBillsOfBookRemoval(SqlBatch &batch, qint64 bid)
{
    // Both link deletes find their rows through bill_record, so they have to be queued before the
    // bills go; after that the subselect would be empty and the links would stay behind.
    batch.execute(QStringLiteral("DELETE FROM bill_tag_rel WHERE billId IN "
                                 "(SELECT rid FROM bill_record WHERE bid = ?1)"),
                  {bid});
    batch.execute(QStringLiteral("DELETE FROM bill_member_rel WHERE billId IN "
                                 "(SELECT rid FROM bill_record WHERE bid = ?1)"),
                  {bid});
    batch.execute(QStringLiteral("DELETE FROM bill_record WHERE bid = ?1"), {bid});
}

// Needed after direct SQL, which tells no stream that a table has changed.
void announce(const QStringList &tables)
{
    ChangeStream &stream = DB::instance().streamController();
    for (const QString &table : tables)
        stream.announce(table);
}

void postReloadEverything()
{
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
}

} // namespace

BookManager &BookManager::instance()
{
    static BookManager manager;
    return manager;
}

BookManager::BookManager()
    : firstBookCreateTime_(QDateTime::currentDateTime())
    , remoteImageDeleter_([](const QStringList &references) { Apis::batchDeleteImage(references); })
{
}

void BookManager::setAppBindings(AppBindings bindings)
{
    // The listeners follow the values bound before; the next init listens
    // to the new ones.
    for (const QMetaObject::Connection &listener : std::as_const(listeners_))
        QObject::disconnect(listener);
    listeners_.clear();
    bindings_ = std::move(bindings);
}

void BookManager::setRemoteImageDeleter(std::function<void(const QStringList &)> deleter)
{
    remoteImageDeleter_ = std::move(deleter);
}

// The bound value wins and the manager's own one is the fallback. Code here goes through this
// accessor instead of keeping the reference, since setAppBindings can change which object it
// returns.
Observable<qint64> &BookManager::currentBookId()
{
    return bindings_.currentBookId ? *bindings_.currentBookId : ownCurrentBookId_;
}

Observable<ProfileBean> &BookManager::profile()
{
    return bindings_.profile ? *bindings_.profile : ownProfile_;
}

// Drops the two database streams as well as the signal connections, so that a new init doesn't end
// up with two sets of them.
void BookManager::cancelSubscriptions()
{
    booksSubscription_.reset();
    layoutSubscription_.reset();
    for (const QMetaObject::Connection &listener : std::as_const(listeners_))
        QObject::disconnect(listener);
    listeners_.clear();
}

QCoro::Task<> BookManager::init()
{
    // Each run takes its own number; a run whose number no longer equals initGeneration_ after an
    // await has been replaced and must not touch the state.
    const quint64 generation = ++initGeneration_;
    cancelSubscriptions();
    if (!DB::instance().isOpen()) {
        books_.set({});
        allBookLayout_.clear();
    }
    // The books must be loaded before the last selection is restored, because the stored id is
    // checked against the loaded list.
    reload();
    restoreLastBookFromStorage();
    booksSubscription_ = billBookDao().booksStream();
    booksSubscription_->listen(nullptr, [this](const QList<BillBookBean> &books) {
        replaceBooks(books);
        // When just one book is left there is nothing to choose, so it becomes the current one; a
        // book without an id is taken as book 1.
        if (books.size() == 1)
            currentBookId().set(books.first().bid.value_or(1));
    });
    co_await loadAllBookLayout(generation);
    // The layout load awaited a write: a later init (a restore during
    // start-up) owns the manager now.
    if (generation != initGeneration_)
        co_return;
    // Book 1's creation time serves as the first book's time; without that book or without a time
    // on it, the present moment stands in.
    const std::optional<BillBookBean> first = billBookDao().bookWithBid(1);
    firstBookCreateTime_ = first && first->createTime ? *first->createTime : QDateTime::currentDateTime();
    for (const QMetaObject::Connection &listener : std::as_const(listeners_))
        QObject::disconnect(listener);
    listeners_.clear();
    // The tint depends on the selected book, that book's own colour and the profile's colour, so a
    // change in any of the three sources runs the same sync.
    const auto sync = [this] { syncAppThemeTintWithCurrentBook(); };
    listeners_.append(QObject::connect(&currentBookId(), &ObservableBase::changed, sync));
    listeners_.append(QObject::connect(&books_, &ObservableBase::changed, sync));
    listeners_.append(QObject::connect(&profile(), &ObservableBase::changed, sync));
    // The connections report only later changes, so the present state is applied once by hand.
    syncAppThemeTintWithCurrentBook();
}

// Fills the layout of the all-books view from the key-value store, or seeds it when nothing is
// stored, then follows the stored text. The caller's generation is passed in because the seeding
// write suspends this coroutine.
QCoro::Task<> BookManager::loadAllBookLayout(quint64 generation)
{
    KVManager &kv = KVManager::instance();
    const std::optional<QString> storedText = kv.read<QString>(kAllBookLayoutKey);
    const std::optional<QList<HomeCardBean>> stored = HomeCardBean::layoutFromText(storedText);
    if (stored) {
        allBookLayout_ = *stored;
    } else if (storedText && !storedText->isEmpty()) {
        // A text this version cannot read stays as it is, for the version
        // that wrote it; the dashboard shows the defaults meanwhile.
        allBookLayout_ = HomeCardBean::defCards();
    } else {
        // Nothing stored yet: the profile's cards are the seed if there are any, else the default
        // cards, and the result is written back so that the next start finds it.
        const std::optional<QList<HomeCardBean>> &profileCards = profile().get().cards;
        allBookLayout_ = profileCards && !profileCards->isEmpty() ? *profileCards : HomeCardBean::defCards();
        const QList<HomeCardBean> seeded = allBookLayout_;
        co_await kv.writeList(kAllBookLayoutKey, seeded);
        // Without this check, a replaced run would overwrite the subscription of the newer one.
        if (generation != initGeneration_)
            co_return;
    }
    layoutSubscription_.reset();
    layoutSubscription_ = kv.readStream(kAllBookLayoutKey);
    layoutSubscription_->listen(nullptr, [this](const std::optional<QString> &text) {
        // Text that is missing or can't be read shows the default cards; nothing is written back
        // here.
        allBookLayout_ = HomeCardBean::layoutFromText(text).value_or(HomeCardBean::defCards());
        // The all-books view draws from the layout; its
        // listeners redraw.
        currentBookId().refresh();
    });
}

void BookManager::reload()
{
    replaceBooks(billBookDao().books());
}

void BookManager::replaceBooks(const QList<BillBookBean> &books)
{
    books_.set(books);
}

// Leaves the current book as it is when there are no books, the stored value is not a number, or
// the id names no usable book.
void BookManager::restoreLastBookFromStorage()
{
    if (isEmpty())
        return;
    const KeyValueStore::Json stored = KeyValueStore::instance().read(kStorageLastBookId);
    if (!stored.is_number())
        return;
    // A number stored as a floating-point value is accepted too and cut to a whole id: 3.0 selects
    // book 3.
    const qint64 bookId = stored.is_number_integer() ? stored.get<qint64>() : qint64(stored.get<double>());
    if (bookId == 0) {
        // Id 0 has no row to look up; the all-books view is restored only while the profile
        // setting allows it.
        if (profile().get().ext_setting.allBook)
            currentBookId().set(0);
        return;
    }
    const std::optional<BillBookBean> book = bookOfOrNull(bookId);
    // A book marked as deleted can still be in the list, so being found is not enough.
    if (book && !book->del)
        currentBookId().set(bookId);
}

bool BookManager::contains(qint64 bookId) const
{
    return bookOfOrNull(bookId).has_value();
}

bool BookManager::isSharedBook(qint64 bookId) const
{
    const std::optional<BillBookBean> book = bookOfOrNull(bookId);
    return book && book->isShare();
}

std::optional<BillBookBean> BookManager::getBookFromDB(std::optional<qint64> bid) const
{
    if (!bid)
        return std::nullopt;
    return billBookDao().bookWithBid(*bid);
}

// Always returns a book that can be shown: the loaded one, or a made-up one with the asked id. Id
// 0 gets the all-books name, colour and layout, an unknown id only a placeholder name and the
// shared icon. Use bookOfOrNull where a missing book must be noticed.
BillBookBean BookManager::bookOf(qint64 bookId) const
{
    if (bookId != 0) {
        if (std::optional<BillBookBean> book = bookOfOrNull(bookId))
            return *book;
    }
    const CoreSettings &settings = coreSettings();
    BillBookBean madeUp;
    madeUp.bid = bookId;
    madeUp.customIcon = settings.allBookImage();
    if (bookId != 0) {
        madeUp.name = translate(QStringLiteral("未知"));
        return madeUp;
    }
    madeUp.name = translate(QStringLiteral("总账本"));
    madeUp.foreColor = settings.allBookColor();
    madeUp.setCards(allBookLayout_);
    return madeUp;
}

// Returns a copy, so changing it does not change the list; books marked as deleted are found as
// well.
std::optional<BillBookBean> BookManager::bookOfOrNull(qint64 bookId) const
{
    for (const BillBookBean &book : books()) {
        if (book.bid == bookId)
            return book;
    }
    return std::nullopt;
}

std::optional<BillBookBean> BookManager::bookOfSBid(const std::optional<QString> &sBid) const
{
    for (const BillBookBean &book : books()) {
        // Two empty optionals compare equal, so asking with no value finds the first book that has
        // no sBid.
        if (book.sBid == sBid)
            return book;
    }
    return std::nullopt;
}

QList<BillBookBean> BookManager::localBooks() const
{
    QList<BillBookBean> result;
    for (const BillBookBean &book : books()) {
        if (!book.isShare() && !book.del)
            result.append(book);
    }
    return sortedBySort(result);
}

QList<BillBookBean> BookManager::shareBooks() const
{
    QList<BillBookBean> result;
    for (const BillBookBean &book : books()) {
        if (book.isShare())
            result.append(book);
    }
    return sortedBySort(result);
}

// Local and shared books together, without those marked as deleted, in the order of the loaded
// list rather than by sort value.
QList<BillBookBean> BookManager::allBooks() const
{
    QList<BillBookBean> result;
    for (const BillBookBean &book : books()) {
        if (!book.del)
            result.append(book);
    }
    return result;
}

QList<qint64> BookManager::availableBids() const
{
    QList<qint64> bids;
    for (const BillBookBean &book : allBooks())
        bids.append(book.bid.value_or(0));
    return bids;
}

// A book without an id is inserted and the returned copy carries the new id; one with an id is
// updated. Callers should go on with the returned book.
BillBookBean BookManager::updateBillBook(BillBookBean book)
{
    if (!book.bid)
        book.bid = billBookDao().insertFn(book);
    else
        billBookDao().updateFn(book);
    // The current id stays the same when its book is edited, so its listeners have to be told
    // explicitly.
    if (book.bid == currentBookId().get())
        currentBookId().refresh();
    return book;
}

void BookManager::updateBillBooks(const QList<BillBookBean> &books)
{
    if (books.isEmpty())
        return;
    billBookDao().updatesFn(books);
    currentBookId().refresh();
}

QSet<QString> BookManager::otherBookLayoutImageUrls(qint64 bid) const
{
    QList<BillBookBean> layouts = books();
    // The all-books layout is not a row in the list, so it is added by hand; its pictures count as
    // in use as well.
    layouts.append(bookOf(0));
    QSet<QString> urls;
    for (const BillBookBean &book : std::as_const(layouts)) {
        if (book.bid == bid || !book.extend1 || book.extend1->isEmpty())
            continue;
        try {
            addRemoteBackgrounds(book.cards().value_or(QList<HomeCardBean>()), urls);
        } catch (const std::exception &) {
            // A layout that cannot be read uses no picture we could keep.
        }
    }
    return urls;
}

// Returns true only after the removal went through. Book 1 is refused, silently, because it is the
// one selected when the current book is deleted.
bool BookManager::deleteBillBook(const BillBookBean &book)
{
    if (book.bid == 1)
        return false;
    if (!book.bid) {
        showToast(translate(QStringLiteral("无效账本")));
        return false;
    }
    const qint64 bid = *book.bid;
    try {
        QSet<QString> images;
        if (book.customIcon && !book.customIcon->isEmpty())
            images.insert(*book.customIcon);
        if (book.extend1 && !book.extend1->isEmpty())
            addRemoteBackgrounds(book.cards().value_or(QList<HomeCardBean>()), images);
        // Pictures that another layout still shows must survive: if this book uses A and B and
        // another one uses B, only A stays in the set.
        images.subtract(otherBookLayoutImageUrls(bid));

        SqlConnection &sql = DB::instance().sql();
        // The photo lists are read before the batch runs, as they vanish with the bills. Each is
        // comma-separated and empty parts are dropped, so "a,,b" gives two photos.
        for (const SqlRow &row : sql.rawQuery(QStringLiteral("SELECT photos FROM bill_record WHERE bid = ?1"), {bid})) {
            const QString photos = row.optText(QStringLiteral("photos")).value_or(QString());
            for (const QString &photo : photos.split(QLatin1Char(','), Qt::SkipEmptyParts))
                images.insert(photo);
        }

        SqlBatch batch = sql.batch();
        batch.execute(QStringLiteral("DELETE FROM bill_book WHERE bid = ?1"), {bid});
        queueBillsOfBookRemoval(batch, bid);
        // Cash rows outlive the book and only lose their link to it.
        batch.execute(QStringLiteral("UPDATE cash SET bid = NULL WHERE bid = ?1"), {bid});
        batch.commit();

        // Pictures go only after the commit: if that throws, the bills remain and still need their
        // photos.
        if (!images.isEmpty() && remoteImageDeleter_) {
            QStringList references(images.cbegin(), images.cend());
            // A set has no fixed order; sorting gives the deleter the same list for the same
            // pictures.
            references.sort();
            remoteImageDeleter_(references);
        }
        // The statements went past the DAOs, which would have announced them.
        announce({QStringLiteral("bill_record"), QStringLiteral("cash"), QStringLiteral("bill_book")});
        if (currentBookId().get() == bid)
            currentBookId().set(1);
        postReloadEverything();
        return true;
    } catch (const std::exception &) {
        showToast(translate(QStringLiteral("删除账本失败")));
        return false;
    }
}

void BookManager::moveBookBills(qint64 sourceBid, qint64 targetBid)
{
    // The target is looked up in the database, so id 0, the all-books view, is no target unless a
    // row has that id.
    if (!getBookFromDB(targetBid)) {
        showToast(translate(QStringLiteral("迁入账本不存在")));
        return;
    }
    // Only the book id of the bills changes; tag and member links hang on the bill's rid and stay
    // valid.
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET bid = ?1 WHERE bid = ?2"),
                                 {targetBid, sourceBid});
    announce({QStringLiteral("bill_record"), QStringLiteral("bill_book")});
    postReloadEverything();
}

// Removes the bills with their tag and member links but keeps the book itself.
void BookManager::clearBookBills(qint64 bid)
{
    SqlBatch batch = DB::instance().sql().batch();
    queueBillsOfBookRemoval(batch, bid);
    batch.commit();
    announce({QStringLiteral("bill_record"), QStringLiteral("bill_book")});
    postReloadEverything();
}

qint64 BookManager::countOfBook(qint64 bid) const
{
    const QList<SqlRow> rows = DB::instance().sql().rawQuery(
        QStringLiteral("SELECT COUNT(*) AS count FROM bill_record WHERE bid = ?1"), {bid});
    if (rows.isEmpty())
        return 0;
    return rows.first().optInteger(QStringLiteral("count")).value_or(0);
}

void BookManager::syncGetRootThemeWithProfile()
{
    if (bindings_.applyProfileThemeMode)
        bindings_.applyProfileThemeMode();
    refreshAppThemeTintForCurrentBook();
}

void BookManager::refreshAppThemeTintForCurrentBook()
{
    // With no remembered tint the next sync can't take the colour as unchanged, so it is applied
    // again even if it is the same.
    lastTintArgb_.reset();
    syncAppThemeTintWithCurrentBook();
}

// A real book's own colour comes first; the all-books view, an unknown book or one without a
// colour takes the profile's tint.
QColor BookManager::effectiveAppThemeTint()
{
    const qint64 bookId = currentBookId().get();
    if (bookId > 0) {
        if (const std::optional<BillBookBean> book = bookOfOrNull(bookId); book && book->foreColor)
            return *book->foreColor;
    }
    return profile().get().app_setting.tintColor;
}

void BookManager::syncAppThemeTintWithCurrentBook()
{
    if (isEmpty())
        return;
    const QColor tint = effectiveAppThemeTint();
    const quint32 argb = ColorExt::argb(tint);
    // Several signals can lead here for one change; the theme is touched only when the colour
    // differs from the last one applied.
    if (lastTintArgb_ == argb)
        return;
    lastTintArgb_ = argb;
    if (bindings_.changeThemeColor)
        bindings_.changeThemeColor(tint);
}
