#pragma once

#include "support/fake_server.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

// The shared-book service as the client relies on it, kept in memory behind
// the fake server's routes: books with their members, account groups,
// accounts, tags and categories, and bills. Every change takes the next tick
// of the service's own clock as its "updated_at", so that "last_sync" times
// copied from its answers select exactly the later changes.
//
// Routes: "book/book/sync_all/" (stores the pushed bills, answers a page of
// the bills changed after each book's "last_sync", at most "page_size", and
// the books changed after "last_sync_book"), GET "book/book/" (books after
// "last_sync"), "book/book/delete_bill_one/" and
// "book/book/delete_bill_many/", POST "book/book/" (create); and for each
// book "book/book/<id>" (read), "book/book/<id>/" (PUT update, DELETE),
// "update_types/", "update_layout/", "update_params/", "add_members/",
// "modify_member/", "remove_member/" and "unlink_member/" under it, each
// changing the book as the server would and answering its record;
// "invite_code/" under it and "book/book/join_with_code/", through which
// another user joins the book (bound to the invited member, or as a new
// one). Each request body is kept.
class FakeShareBookService
{
public:
    using Json = nlohmann::ordered_json;

    explicit FakeShareBookService(FakeServer &server);

    // A book as the service keeps it: "id", "name", "start_day", ... and the
    // lists "members", "cash_groups", "cashes", "tags", "types" as JSON
    // arrays (each may be left out: the record then has no such key).
    // Returns the id. Its "updated_at" is the next tick.
    QString addBook(Json book);
    // Changes (or adds) keys of a book; a new tick.
    void changeBook(const QString &id, const Json &changes);
    // Marks the book deleted ("is_del" true from now on).
    void deleteBook(const QString &id);
    // Drops the book from the user's list altogether (the user left it).
    void forgetBook(const QString &id);

    // A bill as another member saved it: "id" given or made, "book_id"
    // required; "updated_at" the next tick. Returns the id.
    QString addBill(Json bill);
    std::optional<Json> bill(const QString &id) const;
    QList<Json> bills() const;

    // The next answers of `path` ("book/book/sync_all/", ...) carry this state
    // and message instead, `times` times.
    void refuse(const QString &path, const QString &state, const QString &msg, int times = 1);
    // The user the service answers for: unlinking this user's id is leaving
    // the book (the answer marks it deleted for them).
    void setUser(qint64 uid) { user_ = uid; }
    // Several users on one service, as the development server runs it:
    // `userOf` names the user of each request (0: not signed in, refused
    // with "token_not_valid"), and each user sees only the books that name
    // them as owner or as a member's user.
    void serveUsers(std::function<qint64(const FakeRequest &request)> userOf);

    // Everything the service holds, and the same put back, for a program that
    // keeps the service across its runs.
    Json state() const;
    void restore(const Json &state);
    // The stored book (lists as JSON arrays), as the tests read it back.
    Json book(const QString &id) const { return books_.value(id); }

    // Categories the service no longer takes, sent with every sync answer.
    void setInvalidTypes(QStringList sTids) { invalidTypes_ = std::move(sTids); }

    // The next `times` sync requests are carried out (their bills stored) but
    // their answers break off on the way, as a dropped connection or a
    // killed client would have them.
    void loseSyncAnswers(int times) { lostAnswers_ = times; }

    // From now on the sync answers wait for the fake server's releaseHeld().
    void holdSyncAnswers();

    // The parsed bodies (or query of a GET) of the requests to `path`.
    QList<Json> bodies(const QString &path) const;

    // The record the service answers for a book.
    Json bookRecord(const QString &id) const;
    qint64 now() const { return clock_; }

private:
    FakeResponse syncAllAnswer(const FakeRequest &request);
    FakeResponse answer(const QString &path, const Json &data);
    std::optional<FakeResponse> refusal(const QString &path);
    qint64 tick() { return ++clock_; }
    void routeBook(const QString &id);
    FakeResponse bookAction(const QString &id, const QString &action, const FakeRequest &request);
    FakeResponse createAnswer(const FakeRequest &request);
    void deleteBills(const Json &ids);
    void storePushed(const Json &pushed);
    // Takes the request's user when several are served; false: nobody.
    bool admit(const FakeRequest &request);
    bool sees(const QString &bookId) const;
    FakeResponse inviteAnswer(const QString &bookId, const FakeRequest &request);
    FakeResponse joinAnswer(const FakeRequest &request);
    static FakeResponse notSignedIn();

    FakeServer &server_;
    qint64 clock_ = 1700000000000;
    int made_ = 0;
    QList<QString> bookOrder_;
    QHash<QString, Json> books_;
    QList<QString> billOrder_;
    QHash<QString, Json> bills_;
    QStringList invalidTypes_;
    QSet<QString> routed_;
    qint64 user_ = 7;
    int lostAnswers_ = 0;
    std::function<qint64(const FakeRequest &)> userOf_;
    // Invitation codes: the book and, for an invitation bound to a member,
    // its server id.
    struct Invitation
    {
        QString book;
        QString sMid;
    };
    QHash<QString, Invitation> invitations_;
    struct Refusal
    {
        QString state;
        QString msg;
        int times = 0;
    };
    QHash<QString, Refusal> refusals_;
};

// Loads the managers a sync reads and writes (key-value table, books,
// categories, members, tags, accounts) from the open database.
void loadShareBookManagers();
