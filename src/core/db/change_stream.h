#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// The open database's stream of changed table names. A name announced now
// reaches the listeners later, through the event loop, after the announcing
// call has returned. Announcements made before the loop delivers them are
// delivered together, each table once, in the order of each table's latest
// announcement: a loop writing ten thousand rows makes every watcher of the
// table read it once, not ten thousand times. After close nothing more is
// delivered, announcements still queued included.
class ChangeStream : public QObject
{
    Q_OBJECT
public:
    explicit ChangeStream(QObject *parent = nullptr);

    void announce(const QString &table);
    // How many times `table` was announced so far, delivered or not: a
    // reader that knows which announcements its copy includes can tell
    // whether a write came after it before the notice arrives.
    quint64 announcements(const QString &table) const { return counts_.value(table); }
    void close();
    bool isClosed() const { return closed_; }

Q_SIGNALS:
    void tableChanged(const QString &table);
    // Emitted once, by close.
    void closed();

private:
    void deliverPending();

    bool closed_ = false;
    QStringList pending_;
    QHash<QString, quint64> counts_;
};
