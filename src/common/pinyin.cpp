/*
 * Converts text to plain pinyin in two passes: ICU rewrites the UTF-16 text in place, then a
 * filter keeps letters and digits in lower case. Every call shares one transliterator, created at
 * the first use.
 */
#include "common/pinyin.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// Built once: the rule set is costly to compile. Used from the UI thread only.
icu::Transliterator *transliterator()
{
    static std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
        // A failed creation is remembered as null and not tried again; pinyinLetters then skips
        // the rewriting, and Chinese characters pass the filter as letters.
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return instance.get();
}

} // namespace

QString pinyinLetters(const QString &text)
{
    icu::UnicodeString value(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    if (icu::Transliterator *rules = transliterator())
        rules->transliterate(value);
    const QString latin(reinterpret_cast<const QChar *>(value.getBuffer()), value.length());
    QString letters;
    letters.reserve(latin.size());
    for (const QChar c : latin) {
        if (c.isLetterOrNumber())
            letters.append(c.toLower());
    }
    return letters;
}
