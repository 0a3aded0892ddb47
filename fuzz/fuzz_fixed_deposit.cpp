// A fixed deposit row as it may come back from a synced or restored book: its
// settings text, dates and state, run through every settings getter and every
// figure of the calculator the deposit pages show. Each input must finish
// within a second, so a value date centuries back or a term of two billion
// cannot stall a page.
//
// Input: 8 bytes today, 8 bytes value date, 8 bytes end date, 8 bytes last
// run (each milliseconds since the epoch, little endian), 1 byte state and
// flags, then the settings text.
#include "fuzz_support.h"

#include "common/clock.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/beans/recycle_bill_bean.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Dates within QDateTime's range and a few thousand years of today.
constexpr qint64 kSpan = qint64(1) << 48;

qint64 take(const std::uint8_t *&data, std::size_t &size)
{
    std::uint64_t value = 0;
    const std::size_t n = std::min<std::size_t>(8, size);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return static_cast<qint64>(value % std::uint64_t(2 * kSpan)) - kSpan;
}

QDateTime at(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs);
}

void everyFigure(const RecycleBillBean &row)
{
    namespace C = FixedDepositCalculator;
    namespace S = DepositSettings;
    const FixedDepositExtra extra = row.fixedDeposit();
    (void)S::rate(extra);
    (void)S::rateType(extra);
    (void)S::interestMethod(extra);
    (void)S::reinvestType(extra);
    (void)S::settleDate(extra);
    (void)S::settleRids(extra);
    (void)S::notification(extra);
    (void)S::rateTypeDesc(extra);
    (void)S::termUnitDesc(extra);
    (void)S::interestMethodDesc(extra);
    (void)S::reinvestTypeDesc(extra);
    (void)S::toString(S::copy(extra));
    (void)extra.amount();
    (void)extra.term();
    (void)extra.termUnit();
    (void)extra.date();
    (void)extra.cid();
    (void)row.depositEndDate();
    (void)row.nextDate();
    (void)C::annualizedRate(row);
    (void)C::expectedInterest(row);
    (void)C::currentPeriod(row);
    (void)C::currentPeriodStartDate(row);
    (void)C::currentPeriodEndDate(row);
    (void)C::currentPeriodPrincipal(row);
    (void)C::currentPeriodExpectedInterest(row);
    (void)C::pastInterest(row);
    (void)C::totalExpectedInterest(row);
    (void)C::expectedRemainingInterest(row);
    (void)C::interestMethodDesc(row);
    (void)C::nextInterestDate(row, extra, row.lastExcuteDate.value_or(row.depositEndDate()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const qint64 today = take(data, size);
    RecycleBillBean row;
    row.rbid = 1;
    row.type = 1;
    row.startDate = at(take(data, size));
    row.endDate = at(take(data, size));
    row.lastExcuteDate = at(take(data, size));
    std::uint8_t flags = 0;
    if (size > 0) {
        flags = *data;
        ++data;
        --size;
    }
    row.state = flags & 1;
    if (flags & 2)
        row.endDate.reset();
    if (flags & 4)
        row.lastExcuteDate.reset();
    row.extra = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    Clock::setFixed(at(today));
    const auto began = std::chrono::steady_clock::now();
    refusedOrRead([&] { everyFigure(row); });
    Clock::reset();
    if (std::chrono::steady_clock::now() - began > std::chrono::seconds(1)) {
        std::fprintf(stderr, "one deposit took over a second\n");
        std::abort();
    }
    return 0;
}
