/*
 * Plays the shared-account-book service on a FakeServer, with books and bills held in memory as
 * JSON. Handlers first call admit(), which sets the current user, then refusal(), which may spend
 * a prepared failure, and only then read or change data. Changes get a new `updated_at` from
 * tick(), and the sync answers compare that stamp with the client's last sync times. Deleting sets
 * a flag, so a deletion can be reported like any other change. addBook() and restore() also
 * register the routes of each book, while state() and restore() carry the data over to another
 * run.
 */
#include "support/fake_share_book_service.h"

#include "common/gzip_text.h"
#include "common/random_id.h"
#include "core/managers/share_book_manager.h"
#include "support/await_task.h"

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

// Written without the leading slash, which is added when a route is registered. refuse() and
// bodies() expect paths in this same form.
const QString kSyncAll = QStringLiteral("book/book/sync_all/");
const QString kBooks = QStringLiteral("book/book/");
const QString kDeleteOne = QStringLiteral("book/book/delete_bill_one/");
const QString kDeleteMany = QStringLiteral("book/book/delete_bill_many/");
const QString kJoin = QStringLiteral("book/book/join_with_code/");

// Anything that is not a string, null included, becomes an empty text, so a missing id and an id
// of the wrong type are treated alike.
QString textOf(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}


// Takes numbers and texts, because query values arrive as texts: 12 and "12" both give 12. Null,
// fractions and texts that are no number give 0.
qint64 integerOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()).toLongLong();
    return 0;
}

} // namespace

// The handlers keep `this`, so the service has to live as long as requests can reach these routes.
// Routes of single books are added later by routeBook().
FakeShareBookService::FakeShareBookService(FakeServer &server)
    : server_(server)
{
    server_.on(QStringLiteral("POST"), QLatin1Char('/') + kSyncAll,
               [this](const FakeRequest &request) { return syncAllAnswer(request); });
    server_.on(QStringLiteral("GET"), QLatin1Char('/') + kBooks, [this](const FakeRequest &request) {
        if (!admit(request))
            return notSignedIn();
        // The list and the creation of books share this path, so one prepared refusal hits
        // whichever of them comes first.
        if (std::optional<FakeResponse> refused = refusal(kBooks))
            return *refused;
        const qint64 since = integerOf(requestParams(request).value("last_sync", Json(0)));
        Json books = Json::array();
        for (const QString &id : std::as_const(bookOrder_)) {
            // Strictly newer: with last_sync=7 a book stamped 7 is left out and one stamped 8 is
            // sent. Deleted books pass as well, carrying their `is_del`.
            if (sees(id) && books_.value(id).value("updated_at", qint64(0)) > since)
                books.push_back(bookRecord(id));
        }
        return answer(kBooks, books);
    });
    server_.on(QStringLiteral("POST"), QLatin1Char('/') + kDeleteOne, [this](const FakeRequest &request) {
        if (!admit(request))
            return notSignedIn();
        if (std::optional<FakeResponse> refused = refusal(kDeleteOne))
            return *refused;
        const QString id = textOf(requestParams(request).value("bill_id", Json()));
        if (!bills_.contains(id))
            return FakeResponse {200, FakeServer::envelope(QStringLiteral("fail"), nullptr, QStringLiteral("账单不存在"))};
        // The bill stays stored with a flag and a new stamp, so the next sync can tell other
        // clients that it is gone.
        bills_[id]["is_del"] = true;
        bills_[id]["updated_at"] = tick();
        return answer(kDeleteOne, nullptr);
    });
    server_.on(QStringLiteral("POST"), QLatin1Char('/') + kDeleteMany, [this](const FakeRequest &request) {
        if (!admit(request))
            return notSignedIn();
        if (std::optional<FakeResponse> refused = refusal(kDeleteMany))
            return *refused;
        // Entries here are objects with an "id", unlike the plain id texts that deleteBills()
        // takes. Unknown ids are passed over, while the single delete above answers "fail" for
        // one.
        for (const Json &entry : requestParams(request).value("bills", Json::array())) {
            const QString id = textOf(entry.value("id", Json()));
            if (bills_.contains(id)) {
                bills_[id]["is_del"] = true;
                bills_[id]["updated_at"] = tick();
            }
        }
        return answer(kDeleteMany, nullptr);
    });
    server_.on(QStringLiteral("POST"), QLatin1Char('/') + kBooks,
               [this](const FakeRequest &request) { return createAnswer(request); });
    server_.on(QStringLiteral("POST"), QLatin1Char('/') + kJoin,
               [this](const FakeRequest &request) { return joinAnswer(request); });
}

namespace {

// A zipped list as the client sends it: the array, or none for "".
std::optional<Json> unzippedList(const Json &value)
{
    // Empty text, broken JSON and JSON that is no array all end as none, and the caller picks the
    // fallback: update_types stores an empty list, update_layout removes the layout, and a new
    // book goes without types. A zipped "[]" is a list and not none.
    const QString text = unzipString(textOf(value));
    if (text.isEmpty())
        return std::nullopt;
    Json list = Json::parse(text.toStdString(), nullptr, false);
    if (!list.is_array())
        return std::nullopt;
    return list;
}

} // namespace

// Builds the book from the fields it knows, so an id sent by the client is ignored and addBook()
// makes one. The answer is read back through bookRecord(), after the id and the stamps have been
// set.
FakeResponse FakeShareBookService::createAnswer(const FakeRequest &request)
{
    if (!admit(request))
        return notSignedIn();
    if (std::optional<FakeResponse> refused = refusal(kBooks))
        return *refused;
    const Json body = requestParams(request);
    Json book = Json::object();
    for (const char *key : {"name", "background", "fore_color", "start_day", "is_aa"}) {
        if (body.contains(key))
            book[key] = body[key];
    }
    book["owner_user"] = user_;
    // Members come as JSON text inside a string, not zipped like the types. Missing or broken text
    // leaves the book with an empty list.
    Json members = Json::parse(textOf(body.value("members", Json())).toStdString(), nullptr, false);
    book["members"] = members.is_array() ? members : Json::array();
    // The first member listed is taken to be the creator and tied to the current user, so sees()
    // would find that user among the members too.
    if (!book["members"].empty())
        book["members"][0]["userId"] = user_;
    if (std::optional<Json> types = unzippedList(body.value("types", Json())))
        book["types"] = *types;
    book["cashes"] = Json::array();
    const QString id = addBook(std::move(book));
    return answer(kBooks, bookRecord(id));
}

// Called whenever a book is stored whole. The routes stay after forgetBook(), and requests to them
// are then answered "denied" because bookAction() looks the book up each time.
void FakeShareBookService::routeBook(const QString &id)
{
    if (routed_.contains(id))
        return;
    routed_.insert(id);
    const QString base = QLatin1Char('/') + kBooks + id;
    server_.on(QStringLiteral("GET"), base, [this, id](const FakeRequest &request) {
        return bookAction(id, QString(), request);
    });
    server_.on(QStringLiteral("PUT"), base + QLatin1Char('/'), [this, id](const FakeRequest &request) {
        return bookAction(id, QStringLiteral("update"), request);
    });
    server_.on(QStringLiteral("DELETE"), base + QLatin1Char('/'), [this, id](const FakeRequest &request) {
        return bookAction(id, QStringLiteral("delete"), request);
    });
    server_.on(QStringLiteral("GET"), base + QStringLiteral("/invite_code/"),
               [this, id](const FakeRequest &request) { return inviteAnswer(id, request); });
    for (const char *action : {"update_types", "update_layout", "update_params", "add_members", "modify_member",
                               "remove_member", "unlink_member"}) {
        // Copied into the handler together with the id, since both loop variable and argument are
        // gone when a request comes.
        const QString name = QString::fromLatin1(action);
        server_.on(QStringLiteral("POST"), base + QLatin1Char('/') + name + QLatin1Char('/'),
                   [this, id, name](const FakeRequest &request) { return bookAction(id, name, request); });
    }
}

// Flags the bills named by a list of id texts. Anything but an array, such as a field that was not
// sent, deletes nothing, and unknown ids are skipped.
void FakeShareBookService::deleteBills(const Json &ids)
{
    if (!ids.is_array())
        return;
    for (const Json &entry : ids) {
        const QString id = textOf(entry);
        if (bills_.contains(id)) {
            bills_[id]["is_del"] = true;
            bills_[id]["updated_at"] = tick();
        }
    }
}

// Handles the actions on one book; an empty action is a plain read. Most branches only collect
// `changes`, which a single changeBook() at the end writes and stamps, so one request gives the
// book one new stamp. Deleting the book and unlinking oneself return earlier with answers of their
// own.
FakeResponse FakeShareBookService::bookAction(const QString &id, const QString &action, const FakeRequest &request)
{
    if (!admit(request))
        return notSignedIn();
    // Rebuilds the path as a test would name it in refuse(): for "book-1" a read is
    // "book/book/book-1", update and delete are "book/book/book-1/", and update_types is
    // "book/book/book-1/update_types/".
    QString path = kBooks + id;
    if (action == QLatin1String("update") || action == QLatin1String("delete"))
        path += QLatin1Char('/');
    else if (!action.isEmpty())
        path += QLatin1Char('/') + action + QLatin1Char('/');
    if (std::optional<FakeResponse> refused = refusal(path))
        return *refused;
    // An unknown book and one the user does not belong to get the same answer. The order matters,
    // because sees() needs a stored book.
    if (!books_.contains(id) || !sees(id))
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("denied"), nullptr, QStringLiteral("账本不存在"))};
    const Json body = requestParams(request);
    Json changes = Json::object();
    if (action == QLatin1String("update")) {
        for (const char *key : {"name", "background", "fore_color", "start_day", "is_aa"}) {
            if (body.contains(key))
                changes[key] = body[key];
        }
    } else if (action == QLatin1String("delete")) {
        deleteBook(id);
        // Returns here because deleteBook() has already stamped the book; the client gets no
        // record back.
        return answer(path, nullptr);
    } else if (action == QLatin1String("update_types")) {
        changes["types"] = unzippedList(body.value("types", Json())).value_or(Json::array());
    } else if (action == QLatin1String("update_layout")) {
        // changeBook() can set keys but not remove them, so an emptied layout is erased directly.
        // `changes` then stays empty, and the condition near the end still gives the book its new
        // stamp.
        if (std::optional<Json> layout = unzippedList(body.value("layout", Json())))
            changes["layout"] = *layout;
        else
            books_[id].erase("layout");
    } else if (action == QLatin1String("update_params")) {
        // Only lists that were sent are replaced, each as a whole; one sent empty becomes an empty
        // list, one not sent stays as it was.
        for (const char *key : {"cash_groups", "cashes", "tags"}) {
            if (body.contains(key))
                changes[key] = unzippedList(body[key]).value_or(Json::array());
        }
        deleteBills(body.value("to_del_bills", Json()));
    } else if (action == QLatin1String("add_members") || action == QLatin1String("modify_member")
               || action == QLatin1String("remove_member") || action == QLatin1String("unlink_member")) {
        // A copy is edited and handed to changeBook() as a whole, so the stored members change in
        // one step.
        Json members = books_.value(id).value("members", Json::array());
        Json kept = Json::array();
        if (action == QLatin1String("add_members")) {
            kept = members;
            const Json added = Json::parse(textOf(body.value("members", Json())).toStdString(), nullptr, false);
            if (added.is_array()) {
                for (const Json &member : added)
                    kept.push_back(member);
            }
        } else {
            const Json member = body.value("member", Json::object());
            // A changed member carries its id inside `member`, while a removal names it in
            // `s_mid`.
            const QString sMid = action == QLatin1String("modify_member") ? textOf(member.value("sMid", Json()))
                                                                          : textOf(body.value("s_mid", Json()));
            const qint64 userId = integerOf(body.value("user_id", Json(0)));
            // Goes over copies of the members and rebuilds the list: removing leaves the entry
            // out, modifying replaces name and image but keeps the rest, such as `userId`, and
            // unlinking clears `userId` while the member stays in the book.
            for (Json entry : members) {
                const bool named = textOf(entry.value("sMid", Json())) == sMid;
                if (action == QLatin1String("remove_member") && named)
                    continue;
                if (action == QLatin1String("modify_member") && named) {
                    entry["sName"] = member.value("sName", Json());
                    entry["sImage"] = member.value("sImage", Json());
                }
                if (action == QLatin1String("unlink_member") && integerOf(entry.value("userId", Json(0))) == userId)
                    entry["userId"] = nullptr;
                kept.push_back(entry);
            }
            deleteBills(body.value("bill_ids", Json()));
            // Users who unlink themselves get a record marked deleted, so their client drops the
            // book. The mark is set on the answer only; the stored book goes on for the other
            // members.
            if (action == QLatin1String("unlink_member") && userId == user_) {
                changeBook(id, Json {{"members", kept}});
                Json record = bookRecord(id);
                record["is_del"] = true;
                return answer(path, record);
            }
        }
        changes["members"] = kept;
    }
    // A plain read must not stamp the book, or each look at it would show up as a change in the
    // next sync.
    if (!changes.empty() || action != QString())
        changeBook(id, changes);
    return answer(path, bookRecord(id));
}

void FakeShareBookService::holdSyncAnswers()
{
    // The whole sync runs at release time, so pushed bills are stored only then and changes made
    // in between are part of the answer.
    server_.holdAnswers(QStringLiteral("POST"), QLatin1Char('/') + kSyncAll,
                        [this](const FakeRequest &request) { return syncAllAnswer(request); });
}

FakeResponse FakeShareBookService::syncAllAnswer(const FakeRequest &request)
{
    if (!admit(request))
        return notSignedIn();
    if (std::optional<FakeResponse> refused = refusal(kSyncAll))
        return *refused;
    const Json body = requestParams(request);
    // Stored before anything is collected, so the answer can return the pushed bills with the ids
    // and times given here.
    for (const Json &pushed : body.value("bills", Json::array()))
        storePushed(pushed);
    const Json times = body.value("last_sync", Json::object());
    const qint64 bookTime = integerOf(body.value("last_sync_book", Json(0)));
    // At least 1, so a page size of 0 or below cannot produce an empty page while bills are still
    // waiting.
    const qint64 pageSize = std::max<qint64>(1, integerOf(body.value("page_size", Json(2000))));

    QList<Json> changed;
    for (const QString &id : std::as_const(billOrder_)) {
        const Json &bill = bills_.value(id);
        const QString book = textOf(bill.value("book_id", Json()));
        // Bills of a book that was forgotten, or that this user may not see, are left out. The
        // check for the book comes first because sees() needs it stored.
        if (!books_.contains(book) || !sees(book))
            continue;
        const auto time = times.find(book.toStdString());
        // Each book has its own sync time, and a book not listed counts from 0. With {"book-1": 5}
        // a bill of book-1 stamped 5 is skipped and one stamped 6 is sent, while all stamped bills
        // of book-2 go out.
        const qint64 since = time == times.end() ? 0 : integerOf(*time);
        if (bill.value("updated_at", qint64(0)) > since)
            changed.append(bill);
    }
    // Oldest change first, so a short page leaves out only the newest. With stamps 3, 4 and 7 and
    // a page size of 2, the client gets 3 and 4, and asking again from 4 brings 7. Unsorted, a
    // page could hold 7 without 4, and 4 would be missed.
    std::stable_sort(changed.begin(), changed.end(), [](const Json &a, const Json &b) {
        return a.value("updated_at", qint64(0)) < b.value("updated_at", qint64(0));
    });
    Json bills = Json::array();
    for (qsizetype i = 0; i < changed.size() && i < pageSize; ++i)
        bills.push_back(changed.at(i));
    Json books = Json::array();
    for (const QString &id : std::as_const(bookOrder_)) {
        if (sees(id) && books_.value(id).value("updated_at", qint64(0)) > bookTime)
            books.push_back(bookRecord(id));
    }
    Json data = Json::object();
    data["bills"] = std::move(bills);
    data["books"] = std::move(books);
    Json invalid = Json::array();
    for (const QString &sTid : std::as_const(invalidTypes_))
        invalid.push_back(sTid.toStdString());
    data["invalid_types"] = std::move(invalid);
    // The pushed bills are already stored when the answer is cut, which is the case to test: the
    // service has the data and the client does not know it. Each lost answer uses up one of the
    // count.
    if (lostAnswers_ > 0) {
        --lostAnswers_;
        FakeResponse cut = answer(kSyncAll, data);
        cut.sendOnly = cut.body.size() / 2;
        return cut;
    }
    return answer(kSyncAll, data);
}

QString FakeShareBookService::addBook(Json book)
{
    QString id = textOf(book.value("id", Json()));
    // Books, bills and pushed bills share the counter `made_`: after "book-1" the next bill
    // without an id is "bill-2".
    if (id.isEmpty())
        id = QStringLiteral("book-%1").arg(++made_);
    book["id"] = id.toStdString();
    book["updated_at"] = tick();
    if (!book.contains("created_at"))
        book["created_at"] = book["updated_at"];
    // Asked before the insert, which would make it true in all cases. A book added again under its
    // id is replaced but keeps its place in the order.
    if (!books_.contains(id))
        bookOrder_.append(id);
    books_.insert(id, std::move(book));
    routeBook(id);
    return id;
}

// Writes the given top-level keys over the book and keeps the others; a list is replaced whole,
// not merged. An unknown id creates an entry, but its routes are added only by addBook() and
// restore().
void FakeShareBookService::changeBook(const QString &id, const Json &changes)
{
    Json &book = books_[id];
    for (auto it = changes.begin(); it != changes.end(); ++it)
        book[it.key()] = it.value();
    // Set after the loop, so an "id" among the changes cannot rename the book.
    book["id"] = id.toStdString();
    book["updated_at"] = tick();
    if (!bookOrder_.contains(id))
        bookOrder_.append(id);
}

void FakeShareBookService::deleteBook(const QString &id)
{
    // Leaves a flagged record with a new stamp, so clients hear of the deletion at their next
    // sync.
    changeBook(id, Json {{"is_del", true}});
}

void FakeShareBookService::forgetBook(const QString &id)
{
    // Removes the book without a trace, unlike deleteBook(): no sync reports it. Its bills stay
    // stored but are no longer sent, since their book is unknown.
    books_.remove(id);
    bookOrder_.removeAll(id);
}

// Stores a bill as the test gives it, filling in the id, creation time and `is_del` only where
// they are missing, while `updated_at` is always new. Its `book_id` has to name a stored book for
// a sync to send it.
QString FakeShareBookService::addBill(Json bill)
{
    QString id = textOf(bill.value("id", Json()));
    if (id.isEmpty())
        id = QStringLiteral("bill-%1").arg(++made_);
    bill["id"] = id.toStdString();
    bill["updated_at"] = tick();
    if (!bill.contains("created_at"))
        bill["created_at"] = bill["updated_at"];
    if (!bill.contains("is_del"))
        bill["is_del"] = false;
    if (!bills_.contains(id))
        billOrder_.append(id);
    bills_.insert(id, std::move(bill));
    return id;
}

std::optional<Json> FakeShareBookService::bill(const QString &id) const
{
    if (!bills_.contains(id))
        return std::nullopt;
    // A copy, and deleted bills are returned too: a test tells them by `is_del`.
    return bills_.value(id);
}

QList<Json> FakeShareBookService::bills() const
{
    QList<Json> list;
    for (const QString &id : billOrder_)
        list.append(bills_.value(id));
    return list;
}

void FakeShareBookService::refuse(const QString &path, const QString &state, const QString &msg, int times)
{
    // One refusal per path: a second call replaces the first along with its remaining count.
    refusals_.insert(path, Refusal {state, msg, times});
}

QList<Json> FakeShareBookService::bodies(const QString &path) const
{
    QList<Json> list;
    // Holds refused requests as well, and for a path with several methods the queries and the
    // bodies together, in arrival order.
    for (const FakeRequest &request : server_.requestsTo(QLatin1Char('/') + path))
        list.append(requestParams(request));
    return list;
}

// Turns a stored book into the form sent to clients: plain fields as they are, members as JSON
// text, the lists zipped. Inside the service they stay real JSON, so the actions can edit them.
// Keys the book does not have are left out of the record.
Json FakeShareBookService::bookRecord(const QString &id) const
{
    const Json &book = books_.value(id);
    Json record = Json::object();
    for (const char *key : {"id", "name", "background", "fore_color", "start_day", "is_aa", "owner_user",
                            "created_at", "updated_at", "updated_by", "is_del"}) {
        if (book.contains(key))
            record[key] = book[key];
    }
    if (book.contains("members"))
        record["members"] = book["members"].dump();
    if (book.contains("layout"))
        record["layout"] = zipString(QString::fromStdString(book["layout"].dump())).toStdString();
    for (const char *key : {"cash_groups", "cashes", "tags", "types"}) {
        if (book.contains(key))
            record[key] = zipString(QString::fromStdString(book[key].dump())).toStdString();
    }
    return record;
}

FakeResponse FakeShareBookService::answer(const QString &, const Json &data)
{
    return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), data)};
}

std::optional<FakeResponse> FakeShareBookService::refusal(const QString &path)
{
    const auto found = refusals_.find(path);
    // A used-up refusal stays in the map with 0 left and counts as none.
    if (found == refusals_.end() || found->times <= 0)
        return std::nullopt;
    // Each refused request spends one: with `times` 2 the first two fail and the third goes
    // through. Handlers ask only after admit(), so a request that is not signed in spends nothing.
    --found->times;
    return FakeResponse {200, FakeServer::envelope(found->state, nullptr, found->msg)};
}

// Stores a bill pushed by a client, replacing the stored one whole. An id the client chose is kept
// even if it is new here; without an id each push makes another bill.
void FakeShareBookService::storePushed(const Json &pushed)
{
    if (!pushed.is_object())
        return;
    Json bill = pushed;
    QString id = textOf(bill.value("id", Json()));
    const bool known = bills_.contains(id);
    if (id.isEmpty() || !known) {
        if (id.isEmpty())
            id = QStringLiteral("pushed-%1").arg(++made_);
        bill["created_at"] = clock_ + 1;
        billOrder_.append(id);
    } else {
        // The creation time stays the one stored here, whatever the client sent.
        bill["created_at"] = bills_.value(id).value("created_at", Json(0));
    }
    bill["id"] = id.toStdString();
    // Pushing a bill that was deleted brings it back.
    bill["is_del"] = false;
    bill["updated_at"] = tick();
    bills_.insert(id, std::move(bill));
}

void loadShareBookManagers()
{
    awaitTask(ShareBookManager::loadMergeManagers());
}

void FakeShareBookService::serveUsers(std::function<qint64(const FakeRequest &request)> userOf)
{
    // Switches the service from open to per-user: from now on the function names the user of each
    // request, and 0 stands for not signed in. An empty function opens it again.
    userOf_ = std::move(userOf);
}

bool FakeShareBookService::admit(const FakeRequest &request)
{
    if (!userOf_)
        return true;
    // Kept for the rest of this request: sees(), createAnswer() and joinAnswer() read it, so
    // admit() has to run before them.
    user_ = userOf_(request);
    return user_ != 0;
}

bool FakeShareBookService::sees(const QString &bookId) const
{
    if (!userOf_)
        return true;
    // The book has to be stored: an unknown id gives a null value here, and value() throws on
    // null.
    const Json &book = books_.value(bookId);
    if (book.value("owner_user", Json()) == Json(user_))
        return true;
    for (const Json &member : book.value("members", Json::array())) {
        // A member who was unlinked has a null `userId`, which equals no user, so the book goes
        // out of that user's sight unless the user owns it.
        if (member.is_object() && member.value("userId", Json()) == Json(user_))
            return true;
    }
    return false;
}

FakeResponse FakeShareBookService::notSignedIn()
{
    return FakeResponse {
        200, FakeServer::envelope(QStringLiteral("token_not_valid"), nullptr, QStringLiteral("请重新登录"))};
}

FakeResponse FakeShareBookService::inviteAnswer(const QString &bookId, const FakeRequest &request)
{
    if (!admit(request))
        return notSignedIn();
    const QString path = kBooks + bookId + QStringLiteral("/invite_code/");
    if (std::optional<FakeResponse> refused = refusal(path))
        return *refused;
    if (!books_.contains(bookId) || !sees(bookId))
        return FakeResponse {200,
                             FakeServer::envelope(QStringLiteral("denied"), nullptr, QStringLiteral("账本不存在"))};
    // Six digits, as a person types them; a code in use is drawn again.
    QString code;
    do {
        // The remainder lies between 0 and 899999, so codes run from 100000 to 999999 and have no
        // leading zero. A hash of 1234567 leaves 334567 and gives the code 434567.
        code = QString::number(100000 + (qHash(randomId(8)) % 900000));
    } while (invitations_.contains(code));
    // A code asked for with an `sMid` is bound to that member of the book; without one it stays
    // empty and whoever joins becomes a new member.
    invitations_.insert(code, Invitation {bookId, textOf(requestParams(request).value("sMid", Json()))});
    return answer(path, Json {{"code", code.toStdString()}, {"second", 300}});
}

FakeResponse FakeShareBookService::joinAnswer(const FakeRequest &request)
{
    if (!admit(request))
        return notSignedIn();
    if (std::optional<FakeResponse> refused = refusal(kJoin))
        return *refused;
    const QString code = textOf(requestParams(request).value("code", Json())).trimmed();
    const auto invitation = invitations_.constFind(code);
    // An unknown code, a forgotten book and a deleted book are refused alike.
    if (invitation == invitations_.constEnd() || !books_.contains(invitation->book)
        || books_.value(invitation->book).value("is_del", false))
        return FakeResponse {200, FakeServer::envelope(QStringLiteral("fail"), nullptr, QStringLiteral("邀请码无效"))};
    // Copied out because the invitation is removed from the map further down, which ends the
    // iterator.
    const QString bookId = invitation->book;
    const QString bound = invitation->sMid;
    // Someone already in the book changes nothing and does not use up the code. Without
    // serveUsers() the book is visible to all, so joining ends here.
    if (sees(bookId))
        return answer(kJoin, nullptr);
    Json members = books_.value(bookId).value("members", Json::array());
    bool placed = false;
    for (Json &member : members) {
        if (!bound.isEmpty() && member.is_object() && textOf(member.value("sMid", Json())) == bound) {
            member["userId"] = user_;
            placed = true;
        }
    }
    // Reached for an unbound code, and also when the bound member has been removed since the code
    // was made.
    if (!placed) {
        members.push_back(Json {{"userId", user_},
                                {"sName", QStringLiteral("成员%1").arg(user_).toStdString()},
                                {"sMid", randomId(10).toStdString()}});
    }
    // One code, one joining.
    invitations_.remove(code);
    // The new stamp lets the other members receive the changed list with their next sync.
    changeBook(bookId, Json {{"members", members}});
    return answer(kJoin, nullptr);
}

// Books and bills are saved as arrays in their order, so the order needs no field of its own.
// Prepared refusals and lost answers are not part of it.
FakeShareBookService::Json FakeShareBookService::state() const
{
    Json books = Json::array();
    for (const QString &id : bookOrder_)
        books.push_back(books_.value(id));
    Json bills = Json::array();
    for (const QString &id : billOrder_)
        bills.push_back(bills_.value(id));
    Json invitations = Json::object();
    for (auto it = invitations_.cbegin(); it != invitations_.cend(); ++it)
        invitations[it.key().toStdString()] = Json {{"book", it->book.toStdString()}, {"sMid", it->sMid.toStdString()}};
    Json invalid = Json::array();
    for (const QString &sTid : invalidTypes_)
        invalid.push_back(sTid.toStdString());
    return Json {{"clock", clock_},          {"made", made_},
                 {"books", books},           {"bills", bills},
                 {"invalid_types", invalid}, {"invitations", invitations}};
}

void FakeShareBookService::restore(const Json &state)
{
    if (!state.is_object())
        return;
    // Clock and counter go on from the saved values: with `made` at 7 the next book made is
    // "book-8" and cannot take the id of a restored one. A missing value keeps the present one.
    clock_ = state.value("clock", clock_);
    made_ = state.value("made", made_);
    for (const Json &book : state.value("books", Json::array())) {
        const QString id = textOf(book.value("id", Json()));
        if (id.isEmpty())
            continue;
        if (!books_.contains(id))
            bookOrder_.append(id);
        // Stored as saved and without a new stamp, so the sync times clients already hold still
        // fit. Books with other ids stay; one with the same id is replaced.
        books_.insert(id, book);
        // The saved state holds no routes, so without this a restored book could be listed but not
        // opened or changed.
        routeBook(id);
    }
    for (const Json &bill : state.value("bills", Json::array())) {
        const QString id = textOf(bill.value("id", Json()));
        if (id.isEmpty())
            continue;
        if (!bills_.contains(id))
            billOrder_.append(id);
        bills_.insert(id, bill);
    }
    for (const Json &sTid : state.value("invalid_types", Json::array()))
        invalidTypes_.append(textOf(sTid));
    const Json invitations = state.value("invitations", Json::object());
    for (auto it = invitations.begin(); it != invitations.end(); ++it)
        invitations_.insert(
            QString::fromStdString(it.key()),
            Invitation {textOf(it.value().value("book", Json())), textOf(it.value().value("sMid", Json()))});
}
