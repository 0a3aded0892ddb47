/*
 * Turns one stored deposit row into the dates, money texts and tag chips that pages show. The
 * functions hold no state and read the settings anew from the row on each call. Only displayable
 * catches a failed read of those settings, so a row of doubtful origin has to pass through it
 * before the others see it. chipsOf then yields plain text and colour pairs, and chipView makes a
 * widget of one pair.
 */
#include "features/functions/deposit/deposit_figures.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/managers/cash_manager.h"
#include "widgets/page_kit/painted_pane.h"

#include <QLabel>
#include <QPainter>

namespace DepositFigures {

RecycleBillBean displayable(const RecycleBillBean &row)
{
    // The results are dropped: these reads are here to throw now, inside the try, rather than
    // later in the middle of building a page.
    try {
        const FixedDepositExtra extra = row.fixedDeposit();
        DepositSettings::rate(extra);
        DepositSettings::rateType(extra);
        DepositSettings::interestMethod(extra);
        return row;
    } catch (const std::exception &error) {
        logError(QStringLiteral("fixed deposit settings"), error);
        // Only the settings are replaced, in a copy; the row's other fields stay as stored and the
        // caller's row is untouched.
        RecycleBillBean plain = row;
        plain.extra = QStringLiteral("{}");
        return plain;
    }
}

QString mediumDate(const QDateTime &date)
{
    return formatDateSkeleton(date.date(), QStringLiteral("yMMMd"), DataCenter::instance().languageCode());
}

QDateTime endDateOf(const RecycleBillBean &row)
{
    const int reinvest = DepositSettings::reinvestType(row.fixedDeposit());
    return reinvest == 1 || reinvest == 2 ? FixedDepositCalculator::currentPeriodEndDate(row) : row.depositEndDate();
}

int daysLeft(const RecycleBillBean &row, const QDate &today)
{
    // The clamp covers a date already past: with an end on 10 March, 7 March gives 3 and 12 March
    // gives -2, shown as 0.
    return std::max<qint64>(0, today.daysTo(endDateOf(row).date()));
}

std::optional<QDateTime> nextPayoutDate(const RecycleBillBean &row)
{
    const FixedDepositExtra extra = row.fixedDeposit();
    // Method 0 is answered here with an end date alone, so neither the last run date nor the
    // maturity check below plays a part.
    if (DepositSettings::interestMethod(extra) == 0)
        return DepositSettings::reinvestType(extra) == 1 ? FixedDepositCalculator::currentPeriodEndDate(row)
                                                         : row.depositEndDate();
    // Counting resumes from the last run, or from the start date if there was none; the current
    // time serves only when both are empty.
    const QDateTime from = row.lastExcuteDate.value_or(row.startDate.value_or(Clock::now()));
    const std::optional<QDateTime> next = FixedDepositCalculator::nextInterestDate(row, extra, from);
    // The comparison is strict, so a payout at the very moment of maturity is still reported.
    if (next && *next > row.depositEndDate())
        return std::nullopt;
    return next;
}

std::optional<QString> currencyOf(const RecycleBillBean &row)
{
    // The result is also empty when the account exists but has no currency set.
    const std::optional<CashBean> cash = CashManager::instance().cashOfOrNull(row.fixedDeposit().cid());
    return cash ? cash->currency : std::nullopt;
}

QString money(const RecycleBillBean &row, double value)
{
    return NumExtension::numCurrencyWithCode(value, currencyOf(row));
}

QDateTime settledOn(const RecycleBillBean &row)
{
    return DepositSettings::settleDate(row.fixedDeposit()).value_or(row.depositEndDate());
}

QList<Chip> chipsOf(const RecycleBillBean &row, const QWidget *place)
{
    const FixedDepositExtra extra = row.fixedDeposit();
    QList<Chip> chips;
    const auto &json = extra.json();
    // A missing key counts as included. A key that is present gets the chip unless it is exactly
    // true, so false, null and 1 all do; the type test comes first so that get runs only on a
    // boolean.
    if (json.is_object() && json.contains("reckon") && !(json["reckon"].is_boolean() && json["reckon"].get<bool>()))
        chips.append({translate(QStringLiteral("不计入")), QColor(Qt::gray)});
    const QColor tint = ZyContextExtensions::tintColor(place);
    // Type 2 shows its period number and a renewal chip in place of the interest method, giving
    // four chips instead of three, besides the optional first one.
    if (DepositSettings::reinvestType(extra) == 2) {
        chips.append({translateArgs(QStringLiteral("第 %s 期"), {QString::number(FixedDepositCalculator::currentPeriod(row))}),
                      QColor(0xFF, 0x98, 0x00)});
        chips.append({translate(QStringLiteral("本息续存")), tint});
    } else {
        chips.append({FixedDepositCalculator::interestMethodDesc(row), tint});
    }
    chips.append({QString::number(extra.term()) + DepositSettings::termUnitDesc(extra), QColor(0x21, 0x96, 0xF3)});
    // The rate is printed as stored, not multiplied by 100: 2.5 reads "2.50%".
    chips.append({DepositSettings::rateTypeDesc(extra) + u' '
                      + QString::number(DepositSettings::rate(extra), 'f', 2) + u'%',
                  QColor::fromRgba(0xFFB8860B)});
    return chips;
}

TextStyleData numberStyle(int size, int weight, const QColor &color)
{
    TextStyleData style;
    style.size = size;
    style.weight = weight;
    style.color = color;
    style.family = AppTheme::instance().numberStyleFamily();
    return style;
}

namespace {

// The chip paints its own rounded fill: a style sheet per chip made every
// tile of a long list parse and polish its own style.
class ChipLabel : public QLabel
{
public:
    ChipLabel(const QString &text, const QColor &fill)
        : QLabel(text)
        , fill_(fill)
    {
    }

protected:
    // The fill goes first so that the text lands on top. The inner block ends the painter before
    // QLabel opens its own, as a widget takes one active painter at a time.
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            PageKit::fillRounded(painter, QRectF(rect()), fill_, 4);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor fill_;
};

} // namespace

// The label is created without a parent, so the caller must place it in a layout or parent, or
// delete it.
QWidget *chipView(const Chip &chip)
{
    auto *label = new ChipLabel(chip.text, ColorExt::withSafeOpacity(chip.color, 0.05));
    label->setObjectName(QStringLiteral("depositChip"));
    // Keeps any markup characters in a translated text literal instead of letting QLabel detect
    // rich text.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setContentsMargins(6, 2, 6, 2);
    QPalette palette = label->palette();
    // QLabel draws its text in this palette role, so the colour needs no style sheet.
    palette.setColor(QPalette::WindowText, ColorExt::darkenColor(chip.color));
    label->setPalette(palette);
    return label;
}

} // namespace DepositFigures
