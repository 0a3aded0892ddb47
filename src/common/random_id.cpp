/*
 * Builds an identifier from independent draws, one for each character.
 */
#include "common/random_id.h"

#include <QRandomGenerator>

QString randomId(int length)
{
    static constexpr char kAlphabet[] = "_-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The draw below yields 0 to 63, so the alphabet needs exactly that many characters.
    static_assert(sizeof(kAlphabet) - 1 == 64);
    QString id;
    id.reserve(length);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < length; ++i)
        id.append(QLatin1Char(kAlphabet[random->bounded(64)]));
    return id;
}
