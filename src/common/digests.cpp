/*
 * Equal texts give equal digests, since the UTF-8 bytes are hashed.
 */
#include "common/digests.h"

#include <QCryptographicHash>

QString generateMD5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}
