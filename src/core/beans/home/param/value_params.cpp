/*
 * Gives card values such as alignment, amounts, colours and figure choices their stored text,
 * their display text or their drawable form. Numeric choices are stored as plain codes, so the
 * switches here fix what each code means, and an unknown code falls to the default branch instead
 * of failing.
 */
#include "core/beans/home/param/value_params.h"

#include "common/num_extension.h"
#include "common/translation_service.h"

#include <QLocale>

#include <array>
#include <cmath>

namespace {

// Indexed by the enum value, so the order must match the declaration of CardAlign.
constexpr std::array<const char *, 3> kAlignNames = {"center", "centerLeft", "centerRight"};

} // namespace

QString cardAlignText(CardAlign value)
{
    return QStringLiteral("CardAlign.") + QLatin1String(kAlignNames.at(std::size_t(value)));
}

std::optional<CardAlign> cardAlignOf(const QString &text)
{
    for (const CardAlign value : {CardAlign::center, CardAlign::centerLeft, CardAlign::centerRight}) {
        if (text == cardAlignText(value))
            return value;
    }
    return std::nullopt;
}

QString AlignmentParam::toString() const
{
    return cardAlignText(value_);
}

QString AlignmentParam::displayName() const
{
    switch (value_) {
    case CardAlign::center:
        return translate(QStringLiteral("居中"));
    case CardAlign::centerLeft:
        return translate(QStringLiteral("居左"));
    case CardAlign::centerRight:
        return translate(QStringLiteral("居右"));
    }
    return QString();
}

QString AmountParam::toString() const
{
    return NumExtension::toStringAsFixedWithoutZero(value_, 2);
}

QString AmountParam::displayName() const
{
    return NumExtension::toShortestWithDecimal(value_);
}

QString BookDataParam::displayName() const
{
    switch (value_) {
    case 1:
        return QStringLiteral("支出|收入|结余");
    case 2:
        return QStringLiteral("结余|支出|收入");
    case 3:
        return QStringLiteral("收入|支出|结余");
    case 4:
        return QStringLiteral("预算|支出|收入");
    case 5:
        return QStringLiteral("支出|结余|预算");
    default:
        // Code 0 and every code outside 1 to 5 share this arrangement.
        return QStringLiteral("支出|收入|预算");
    }
}

QColor ColorParam::color() const
{
    // Only the low 32 bits count: 0xDD000000 gives alpha 221 with red, green and blue at 0, and -1
    // gives opaque white.
    const quint32 argb = quint32(value_);
    // The channels are passed one by one because QColor::fromRgb(QRgb) would ignore the alpha.
    QColor colour = QColor::fromRgb(qRed(argb), qGreen(argb), qBlue(argb), qAlpha(argb));
    return colour;
}

QString DataSourceParam::displayName() const
{
    switch (value_) {
    case 0:
        return translate(QStringLiteral("不显示"));
    case 1:
        return translate(QStringLiteral("支出"));
    case 2:
        return translate(QStringLiteral("收入"));
    case 3:
        return translate(QStringLiteral("结余"));
    case 4:
        return translate(QStringLiteral("账单数"));
    default:
        return QString();
    }
}
