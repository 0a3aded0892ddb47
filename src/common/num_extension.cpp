/*
 * Turns amounts and quantities into display text and does the rounding behind it. Texts cut to
 * fixed decimals go through roundHalfAway before QString::number prints them, so the printing step
 * has no half left to decide. Grouping, dropping of zeros and placing of the symbol then work on
 * the finished text. Overloads without settings fetch a snapshot from the installed provider and
 * pass it on, so one text is built from one consistent set of settings. The provider is the only
 * state shared between calls, and a mutex guards it.
 */
#include "common/num_extension.h"

#include <QLocale>

#include <unicode/ucurr.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <mutex>

namespace {

std::mutex &providerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A function-local static is built on first use, so a provider can be installed even while other
// globals are still being initialised. Access it with providerMutex held.
std::function<NumFormatSettings()> &settingsProvider()
{
    static std::function<NumFormatSettings()> provider;
    return provider;
}

bool isSuffixCurrency(const QString &code)
{
    static const QStringList suffixCodes = {QStringLiteral("AED"), QStringLiteral("CZK"), QStringLiteral("KGS"),
                                            QStringLiteral("AMD"), QStringLiteral("MAD"), QStringLiteral("IRR")};
    return suffixCodes.contains(code);
}

// "12.50" becomes "12.5" and "12.00" becomes "12". The check for a point comes first because
// without it "100" would shrink to "1".
QString withoutTrailingZeros(QString text)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString formatAmountGroup(const QString &text, int groupSize)
{
    // This also keeps a zero group size away from the division and the modulus below.
    if (groupSize < 1)
        return text;
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString integerPart = point < 0 ? text : text.left(point);
    // The minus is set aside so that it does not count as a digit: "-123456" would otherwise come
    // out as "-,123,456".
    const bool negative = integerPart.startsWith(QLatin1Char('-'));
    if (negative)
        integerPart.remove(0, 1);
    const qsizetype digits = integerPart.size();
    QString grouped;
    grouped.reserve(digits + digits / groupSize + 1);
    for (qsizetype i = 0; i < digits; ++i) {
        grouped.append(integerPart.at(i));
        // A comma follows a digit when the number of digits still to come is a multiple of the
        // group size. For "1234567" in threes, 6 remain after the "1" and 3 after the "4", giving
        // "1,234,567". The last digit has 0 remaining, hence its exclusion.
        if (i != digits - 1 && (digits - i - 1) % groupSize == 0)
            grouped.append(QLatin1Char(','));
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + (point < 0 ? QString() : text.mid(point));
}

// Whether the text of an amount carries a minus: a negative value that
// rounds to zero is shown without one (no "-¥0").
bool showsAsNegative(double value)
{
    // -0.001 is beyond isZero's limit but rounds to 0 cents, so both tests are needed.
    return value < 0 && !NumExtension::isZero(value) && NumExtension::roundHalfAway(value, 2) != 0;
}

QString withSymbol(const QString &number, double value, const QString &code, const QString &symbol)
{
    if (isSuffixCurrency(code))
        return number + symbol;
    // The minus moves in front of the symbol, so "-5.00" with "¥" reads "-¥5.00". With a suffix
    // currency it already stands first in the number.
    if (showsAsNegative(value))
        return QLatin1Char('-') + symbol + QString(number).remove(QLatin1Char('-'));
    return symbol + number;
}

QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
}

} // namespace

void NumExtension::setSettingsProvider(std::function<NumFormatSettings()> provider)
{
    const std::lock_guard lock(providerMutex());
    settingsProvider() = std::move(provider);
}

NumFormatSettings NumExtension::currentSettings()
{
    std::function<NumFormatSettings()> provider;
    {
        // The lock covers only the copy. The provider runs after its release, so it may take its
        // time, or call back into this class, without blocking on the mutex.
        const std::lock_guard lock(providerMutex());
        provider = settingsProvider();
    }
    return provider ? provider() : NumFormatSettings {};
}

QString NumExtension::formatCurrency(double value)
{
    return formatCurrency(value, currentSettings());
}

QString NumExtension::formatCurrency(double value, const NumFormatSettings &settings)
{
    if (std::isinf(value))
        return QStringLiteral("Infinite");
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (value < 0 && isZero(value))
        return QStringLiteral("0.00");
    // Rounding comes before printing because QString::number works from the stored binary value
    // and would print 1.005 as "1.00" instead of "1.01".
    const QString fixed = QString::number(NumExtension::roundHalfAway(value, 2), 'f', 2);
    return formatAmountGroup(settings.twoDeciaml ? fixed : withoutTrailingZeros(fixed), settings.amountGroupSize);
}

QString NumExtension::formatCurrency(qint64 value, const NumFormatSettings &settings)
{
    // Whole amounts are printed without a detour through double, which keeps every digit of values
    // above 2^53.
    const QString digits = QString::number(value);
    return formatAmountGroup(settings.twoDeciaml ? digits + QStringLiteral(".00") : digits, settings.amountGroupSize);
}

QString NumExtension::numCurrencyWithCode(double value, const std::optional<QString> &code, bool showSymbol)
{
    return numCurrencyWithCode(value, code, showSymbol, currentSettings());
}

QString NumExtension::numCurrencyWithCode(double value, const std::optional<QString> &code, bool showSymbol,
                                          const NumFormatSettings &settings)
{
    const QString number = formatCurrency(value, settings);
    // Either flag is enough to show the symbol: showSymbol forces it even with multi-currency off.
    if (!settings.currencyEnable && !showSymbol)
        return number;
    const QString currency = code.value_or(settings.baseCurrency());
    return withSymbol(number, value, currency, currencySymbol(currency, settings));
}

QString NumExtension::numCurrencyWithoutZero(double value)
{
    return numCurrencyWithoutZero(value, currentSettings());
}

QString NumExtension::numCurrencyWithoutZero(double value, const NumFormatSettings &settings)
{
    const QString number = toStringAsFixedWithoutZero(value, 2);
    if (!settings.currencyEnable)
        return number;
    const QString currency = settings.baseCurrency();
    return withSymbol(number, value, currency, currencySymbol(currency, settings));
}

namespace {

bool isIsoCurrencyCode(const QString &code)
{
    // Exactly three capitals A to Z pass. The caller relies on the length when it reads three
    // characters, and a lower-case code counts as having no name.
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

// ICU's name of an ISO code in `locale`; empty when it has none.
QString icuCurrencyName(const QString &code, const char *locale, UCurrNameStyle style)
{
    if (!isIsoCurrencyCode(code))
        return {};
    // ICU expects a zero-terminated code, hence the fourth element.
    const std::array<UChar, 4> isoCode = {code.at(0).unicode(), code.at(1).unicode(), code.at(2).unicode(), 0};
    UErrorCode status = U_ZERO_ERROR;
    UBool isChoiceFormat = false;
    int32_t length = 0;
    const UChar *name = ucurr_getName(isoCode.data(), locale, style, &isChoiceFormat, &length, &status);
    if (U_FAILURE(status) || name == nullptr || length == 0)
        return {};
    // The length-taking constructor copies the characters, so the result does not depend on ICU's
    // buffer.
    return QString(reinterpret_cast<const QChar *>(name), length);
}

} // namespace

QString NumExtension::currencySymbol(const QString &code, const NumFormatSettings &settings)
{
    // An entry in the settings wins over ICU and is used exactly as stored.
    if (const auto unit = settings.currencyUnits.constFind(code); unit != settings.currencyUnits.cend())
        return *unit;
    // The narrow symbol of the root locale is the short, language-neutral one
    // ("¥" for CNY, "$" for USD); ICU answers with the code when it has none.
    const QString symbol = icuCurrencyName(code, "", UCURR_NARROW_SYMBOL_NAME);
    return symbol.isEmpty() ? code : symbol;
}

QString NumExtension::currencyChineseName(const QString &code)
{
    const QString name = icuCurrencyName(code, "zh_CN", UCURR_LONG_NAME);
    return name.isEmpty() ? code : name;
}

QString NumExtension::toStringAsFixedWithoutZero(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    // A negative count of decimals is treated as none.
    const int kept = std::max(decimals, 0);
    return withoutTrailingZeros(QString::number(NumExtension::roundHalfAway(value, kept), 'f', kept));
}

double NumExtension::roundHalfAway(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // A huge value can overflow when scaled: 1e307 times 100 is infinite, and dividing that back
    // would lose the amount.
    if (!std::isfinite(value) || !std::isfinite(scaled))
        return value;
    // 1.005 is stored just below itself, so its hundredfold value lies a unit
    // of the last place under 100.5: a fraction that close to a half is the
    // half the user typed, not a value below it.
    const double magnitude = std::abs(scaled);
    // Working on the magnitude treats both signs alike; copysign puts the sign back at the end, so
    // -0.125 goes from 12.5 to 13 and ends as -0.13.
    const double whole = std::floor(magnitude);
    const double tolerance = std::max(magnitude, 1.0) * 8 * DBL_EPSILON;
    const double fraction = magnitude - whole;
    const double rounded = std::abs(fraction - 0.5) <= tolerance ? whole + 1 : std::round(magnitude);
    // Adding +0.0 turns a rounded -0.0 into 0.0, so no "-0" is ever shown.
    return std::copysign(rounded, value) / scale + 0.0;
}

QString NumExtension::toShortestWithDecimal(double value)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    // Adding 0.0 turns a negative zero into a plain one. The 'f' format avoids exponents, so a
    // missing point means a whole number.
    QString text = QString::number(value + 0.0, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString NumExtension::toDoubleStringAsFixed(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    // +0.0 keeps a negative zero from printing as "-0".
    return QString::number(value + 0.0, 'f', value == std::trunc(value) ? 0 : 2);
}

namespace {

// value × 100, snapped to the whole cent it lies on when it differs from it
// only by the error of binary fractions (0.29 × 100 is 28.999999999999996),
// so that floor and ceiling leave a value already on a cent unchanged.
double centsOf(double value)
{
    const double scaled = value * 100;
    const double nearest = std::round(scaled);
    // The tolerance grows with the value, as the error of a double does, but does not fall below
    // 1e-7 of a cent.
    const double tolerance = std::max(1e-7, std::abs(scaled) * 4 * DBL_EPSILON);
    return std::abs(scaled - nearest) <= tolerance ? nearest : scaled;
}

} // namespace

double NumExtension::toFloorPrecision(double value)
{
    // Floor goes towards minus infinity, not towards zero: 1.239 gives 1.23, but -1.231 gives
    // -1.24.
    return std::floor(centsOf(value)) / 100 + 0.0;
}

double NumExtension::toCeilPrecision(double value)
{
    // -1.239 gives -1.23. A result of -0.0, as for -0.001, becomes 0.0 through the addition.
    return std::ceil(centsOf(value)) / 100 + 0.0;
}

QString NumExtension::padLeft(int value)
{
    if (value >= 0 && value <= 9)
        return QLatin1Char('0') + QString::number(value);
    return QString::number(value);
}
