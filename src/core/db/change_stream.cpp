#include "core/db/change_stream.h"

ChangeStream::ChangeStream(QObject *parent)
    : QObject(parent)
{
}

void ChangeStream::announce(const QString &table)
{
    if (closed_)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, table] {
            if (!closed_)
                Q_EMIT tableChanged(table);
        },
        Qt::QueuedConnection);
}

void ChangeStream::close()
{
    if (closed_)
        return;
    closed_ = true;
    Q_EMIT closed();
}
