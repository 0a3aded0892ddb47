#include "common/index_letter.h"

#include "common/pinyin.h"

#include <QTextBoundaryFinder>

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

QString indexLetter(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("#");
    // The first user-perceived character: a flag or a letter with its
    // combining marks stays whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = graphemes.toNextBoundary();
    const QString first = name.left(end > 0 ? end : name.size());
    const char32_t code = first.toUcs4().value(0);
    // Only Chinese characters are transliterated: the transliteration would
    // otherwise strip accents and file "É" under "E". An "E" with a combining
    // accent is one character to the reader too, so it is not an "E" either.
    if (QChar::script(code) == QChar::Script_Han) {
        const QString latin = pinyinLetters(first);
        if (!latin.isEmpty() && isAsciiLetter(latin.front()))
            return QString(latin.front().toUpper());
        return QStringLiteral("#");
    }
    if (first.size() == 1 && isAsciiLetter(first.front()))
        return QString(first.front().toUpper());
    return QStringLiteral("#");
}
