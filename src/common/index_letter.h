#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// The letter a name files under in the A-Z lists of members, contacts and
// merchants: the upper-case Latin letter its first character begins with,
// a Chinese character read as pinyin, and "#" for everything else (digits,
// emoji, accented or other letters, an empty name).
QString indexLetter(const QString &name);

// Whether `a` files before `b`: "#" before every letter, letters as text.
inline bool indexLetterLess(const QString &a, const QString &b)
{
    const bool aHash = a == QLatin1String("#");
    const bool bHash = b == QLatin1String("#");
    if (aHash != bHash)
        return aHash;
    return a < b;
}

// Orders `items` by their letters alone; items of one letter keep their
// order in the list.
template<typename T, typename LetterOf> void sortByIndexLetter(QList<T> &items, LetterOf letterOf)
{
    std::stable_sort(items.begin(), items.end(),
                     [&](const T &a, const T &b) { return indexLetterLess(letterOf(a), letterOf(b)); });
}
