#pragma once

#include <QObject>
#include <QString>

// The open database's stream of changed table names. A name announced now
// reaches the listeners later, through the event loop, after the announcing
// call has returned, in the order of announcement. After close nothing more
// is delivered, announcements still queued included.
class ChangeStream : public QObject
{
    Q_OBJECT
public:
    explicit ChangeStream(QObject *parent = nullptr);

    void announce(const QString &table);
    void close();
    bool isClosed() const { return closed_; }

Q_SIGNALS:
    void tableChanged(const QString &table);
    // Emitted once, by close.
    void closed();

private:
    bool closed_ = false;
};
