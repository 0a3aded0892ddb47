#include "core/db/change_stream.h"

#include <QPointer>

ChangeStream::ChangeStream(QObject *parent)
    : QObject(parent)
{
}

void ChangeStream::announce(const QString &table)
{
    if (closed_)
        return;
    ++counts_[table];
    const bool scheduled = !pending_.isEmpty();
    pending_.removeOne(table);
    pending_.append(table);
    if (!scheduled)
        QMetaObject::invokeMethod(this, &ChangeStream::deliverPending, Qt::QueuedConnection);
}

void ChangeStream::deliverPending()
{
    // Taken whole first: a listener that writes announces into a fresh batch,
    // which the loop delivers after this one.
    const QStringList tables = std::exchange(pending_, {});
    QPointer<ChangeStream> self(this);
    for (const QString &table : tables) {
        if (!self || closed_)
            return;
        Q_EMIT tableChanged(table);
    }
}

void ChangeStream::close()
{
    if (closed_)
        return;
    closed_ = true;
    pending_.clear();
    Q_EMIT closed();
}
