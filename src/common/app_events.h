#pragma once

#include <QList>
#include <QString>

// Change codes of EventBill. Code 2 is never posted.
enum class BillChange : int {
    updatedOne = 0, // one bill changed in place
    updatedMany = 1, // several bills updated
    deleted = 3, // bills deleted
    created = 4, // one bill created
    insertedBulk = 5, // bills inserted in bulk
    broad = 6, // listeners reload everything; no ids
};

// Bills were written: what changed and the affected ids.
struct EventBill
{
    BillChange kind = BillChange::updatedOne;
    QList<qint64> rids;
    // The announcements of bill_record that the write of this event made
    // (ChangeStream::announcements after writesFrom up to writesTo): no other
    // write came between them. writesTo 0: the writer does not say.
    quint64 writesFrom = 0;
    quint64 writesTo = 0;

    // A creation without ids is as broad as a broad change for the bill lists.
    bool isBroad() const { return kind == BillChange::broad || (kind == BillChange::created && rids.isEmpty()); }
};

// The accounts and their balances were (re)loaded.
struct EventCashLoaded
{
    // The pass was asked for by bill events that named their bills alone:
    // only the balances moved, and the bill lists have patched those bills
    // from the events already.
    bool namedBillsOnly = false;
};

// A user signed in.
struct EventLogin
{
};

// The server rejected the token of the signed-in user.
struct EventNeedLogin
{
};

// The window gained focus on a later date than before.
struct EventNewDay
{
};

// The database was closed and reopened after a restore.
struct EventDBReopened
{
};

// A like of a shared theme changed.
struct EventThemeShareLike
{
    qint64 themeId = 0;
    qint64 likeCount = 0;
    bool isLiked = false;
};
