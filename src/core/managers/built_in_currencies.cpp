/*
 * Builds a currency list from ICU's ISO codes, which are enumerated once and kept; each call then
 * makes new beans from them and puts the base first.
 */
#include "core/managers/built_in_currencies.h"

#include "common/num_extension.h"
#include "common/pinyin.h"

#include <unicode/ucurr.h>
#include <unicode/uenum.h>

namespace {

QStringList isoCodes()
{
    QStringList codes;
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration *all = ucurr_openISOCurrencies(UCURR_COMMON | UCURR_NON_DEPRECATED, &status);
    if (U_FAILURE(status))
        return codes;
    int32_t length = 0;
    while (const char *code = uenum_next(all, &length, &status)) {
        if (U_FAILURE(status))
            break;
        if (length == 3)
            codes.append(QString::fromLatin1(code, length));
    }
    // Reached after a failed step in the loop too, so the enumeration is released either way.
    uenum_close(all);
    return codes;
}

} // namespace

QList<CurrencyBean> builtInCurrencies(const QString &base)
{
    static const QStringList codes = isoCodes();
    const QString baseCode = base.toUpper();
    QList<CurrencyBean> currencies;
    currencies.reserve(codes.size() + 1);
    for (const QString &code : codes) {
        CurrencyBean currency(code);
        currency.name = NumExtension::currencyChineseName(code);
        currency.unit = NumExtension::currencySymbol(code, NumFormatSettings());
        currency.pinyin = pinyinLetters(currency.name);
        currency.letter = currency.pinyin.left(1).toUpper();
        // The empty test comes first because at(0) needs a character; pinyin that starts with no
        // letter goes under "#".
        if (currency.letter.isEmpty() || !currency.letter.at(0).isLetter())
            currency.letter = QStringLiteral("#");
        // A base of "usd" is upper-cased, matches "USD" and gets 1; an unlisted base leaves each
        // rate 0.
        currency.rate = code == baseCode ? 1.0 : 0.0;
        // The base goes first, as in the server's list.
        if (code == baseCode)
            currencies.prepend(std::move(currency));
        else
            currencies.append(std::move(currency));
    }
    return currencies;
}
