#pragma once

#include "core/db/record_presence.h"

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps a page about one stored row honest while it is open: when the row is
// deleted, archived or moved (one of its kept columns changes) by anyone —
// another page, a sync, a restore — the page closes the way it closes itself,
// and the watch answers "gone" to every save that asks, so nothing is
// written for a row that is no longer there. A page hidden under another
// closes when it is shown again.
class RecordPresenceWatch : public QObject
{
    Q_OBJECT
public:
    // Starts following `key` for `page`, which owns the watch; nothing for a
    // row not stored yet (id 0). A second watch on the page replaces the
    // first.
    static RecordPresenceWatch *attach(QWidget *page, RecordKey key);
    // The watch of `inside` or of the nearest view around it that has one.
    static RecordPresenceWatch *of(const QWidget *inside);

    const RecordKey &key() const { return key_; }
    // Reads the row again; true while it is there as the page took it.
    bool checkNow();
    bool isGone() const { return gone_; }
    // Takes the row as it stands now as the page's own: after the page
    // itself changed a kept column (archived the row it shows, say).
    void retake();

Q_SIGNALS:
    // Once, when the row went away; the page is being closed.
    void gone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RecordPresenceWatch(QWidget *page, RecordKey key);

    void followStream();
    void onTableChanged(const QString &table);
    void markGone();
    void closePage();

    QPointer<QWidget> page_;
    RecordKey key_;
    SqlArgs taken_;
    bool hasTaken_ = false;
    bool gone_ = false;
    bool closePending_ = false;
    QMetaObject::Connection streamConnection_;
};

// The guard of a save for the row that `inside`'s page shows: true when the
// page follows no row or the row is still there; otherwise it shows "记录不存在",
// closes the page and answers false, and the caller writes nothing.
bool ensureRecordPresent(QWidget *inside);

// The same guard for a save that waits (an upload, a question, a reminder)
// before it writes, taken when the save starts: after each wait, whether it
// may still write. False as well, without a word, when the page itself went
// meanwhile; always true for a save run without a page.
class EditedRecordGuard
{
public:
    explicit EditedRecordGuard(QWidget *page)
        : page_(page)
        , hadPage_(page != nullptr)
    {
    }
    bool holds() const;

private:
    QPointer<QWidget> page_;
    bool hadPage_;
};
