// The statistics controller's month side panel: the months listed beside
// the grid, which of them is selected and the panel's scrolling.
#include "features/home/statistics/statistics_controller.h"

#include "common/app_event_bus.h"
#include "common/translation_service.h"
#include "core/db/beans/json_kinds.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_where_sql.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/bill/bill_multi_edit.h"
#include "features/home/statistics/account_data_source.h"
#include "features/home/statistics/statistics_controller_shared.h"

#include <QEasingCurve>
#include <QScrollBar>
#include <QVariantAnimation>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

// ---- month side panel ----

int StatisticsController::monthIndexOf(int monthKey) const
{
    const int index = (topYear_ * 12 + 11) - monthKey;
    return index >= 0 && index < monthSelections.get().size() ? index : -1;
}

void StatisticsController::initMonthSelections(bool initSelectYearMonth)
{
    const QDate today = QDate::currentDate();
    // At least next year down to eight years back, and as far as the bills
    // reach either way, so that no bill falls outside every month.
    int top = today.year() + 1;
    int bottom = today.year() - 8;
    for (auto it = totals_.months.cbegin(); it != totals_.months.cend(); ++it) {
        if (it->count == 0)
            continue;
        const int year = it.key() >= 0 ? it.key() / 12 : (it.key() - 11) / 12;
        top = std::max(top, year);
        bottom = std::min(bottom, year);
    }
    topYear_ = top;
    QList<MonthSelection> months;
    months.reserve((top - bottom + 1) * 12);
    for (int year = top; year >= bottom; --year) {
        for (int month = 12; month >= 1; --month) {
            MonthSelection entry;
            entry.year = year;
            entry.month = month;
            entry.isCurrentMonth = year == today.year() && month == today.month();
            entry.isYearHead = year != top && month == 12;
            entry.isFuture = year > today.year() || (year == today.year() && month > today.month());
            const StatisticsMonthTotal total = totals_.months.value(year * 12 + month - 1);
            entry.income = total.income;
            entry.pay = total.pay;
            months.append(entry);
        }
    }
    int selected = selectYearMonth.get();
    if (initSelectYearMonth) {
        const int current = (top * 12 + 11) - (today.year() * 12 + today.month() - 1);
        if (selected < 0 || selected >= months.size() || !monthHasAnyBill(months.at(selected))) {
            selected = current;
            for (int i = 0; i < months.size(); ++i) {
                if (!months.at(i).isFuture && monthHasAnyBill(months.at(i))) {
                    selected = i;
                    break;
                }
            }
        }
    }
    monthSelections.set(std::move(months));
    monthTotalsAreUnsearched_ = true;
    selectYearMonth.set(selected);
}

bool StatisticsController::monthHasAnyBill(const MonthSelection &entry) const
{
    return totals_.months.value(entry.year * 12 + entry.month - 1).count > 0;
}

void StatisticsController::refreshMonthAsideAmountsForSearch()
{
    const QList<StatisticsRow> *searched = searchedRows();
    // The list was just built with the totals of every bill, which is what
    // an empty search asks for.
    if (!searched && monthTotalsAreUnsearched_) {
        monthSelections.refresh();
        return;
    }
    monthTotalsAreUnsearched_ = !searched;
    QList<MonthSelection> months = monthSelections.get();
    for (MonthSelection &entry : months) {
        const StatisticsMonthTotal total = totals_.months.value(entry.year * 12 + entry.month - 1);
        entry.income = searched ? 0 : total.income;
        entry.pay = searched ? 0 : total.pay;
    }
    if (searched) {
        for (const StatisticsRow &row : *searched) {
            const int index = monthIndexOf(row.monthKey);
            if (index < 0)
                continue;
            months[index].income += row.income;
            months[index].pay += row.pay;
        }
    }
    monthSelections.replace(std::move(months));
}

QList<MonthSelection> StatisticsController::displayMonthSelections() const
{
    if (!enableFilter())
        return monthSelections.get();
    QList<MonthSelection> shown;
    for (const MonthSelection &entry : monthSelections.get()) {
        if (monthHasAnyBill(entry))
            shown.append(entry);
    }
    return shown;
}

bool StatisticsController::isMonthSelected(const MonthSelection &entry) const
{
    const int selected = selectYearMonth.get();
    const QList<MonthSelection> &months = monthSelections.get();
    return selected >= 0 && selected < months.size() && months.at(selected).year == entry.year
        && months.at(selected).month == entry.month;
}

QCoro::Task<> StatisticsController::updateSelectYearMonthByMonth(const MonthSelection &entry)
{
    const int index = findMonthSelectionIndex(entry.year, entry.month);
    if (index >= 0)
        co_await updateSelectYearMonth(index);
}

QCoro::Task<> StatisticsController::updateSelectYearMonth(int index)
{
    selectYearMonth.set(index);
    co_await refreshAfterFilterChange(false, false);
}

int StatisticsController::findMonthSelectionIndex(int year, int month) const
{
    const QList<MonthSelection> &months = monthSelections.get();
    for (int i = 0; i < months.size(); ++i) {
        if (months.at(i).year == year && months.at(i).month == month)
            return i;
    }
    return -1;
}

void StatisticsController::ensureSelectedMonthVisibleAfterFilter(bool relocateEmptyMonthToLatestWithData)
{
    const QList<MonthSelection> &months = monthSelections.get();
    if (months.isEmpty()) {
        selectYearMonth.set(-1);
        return;
    }
    const int selected = selectYearMonth.get();
    const bool valid = selected >= 0 && selected < months.size();
    if (relocateEmptyMonthToLatestWithData && !enableFilter()) {
        int latest = -1;
        for (int i = 0; i < months.size(); ++i) {
            if (!months.at(i).isFuture && monthHasAnyBill(months.at(i))) {
                latest = i;
                break;
            }
        }
        if (latest >= 0) {
            if (!valid || !monthHasAnyBill(months.at(selected)))
                selectYearMonth.set(latest);
            return;
        }
    }
    const QList<MonthSelection> shown = displayMonthSelections();
    if (shown.isEmpty()) {
        selectYearMonth.set(-1);
        return;
    }
    if (valid) {
        const MonthSelection &current = months.at(selected);
        if (std::any_of(shown.cbegin(), shown.cend(), [&current](const MonthSelection &entry) {
                return entry.year == current.year && entry.month == current.month;
            }))
            return;
    }
    selectYearMonth.set(findMonthSelectionIndex(shown.first().year, shown.first().month));
}

std::optional<double> StatisticsController::selectedMonthScrollOffset() const
{
    const int selected = selectYearMonth.get();
    const QList<MonthSelection> &months = monthSelections.get();
    if (selected < 0 || selected >= months.size())
        return std::nullopt;
    const MonthSelection &target = months.at(selected);
    double offset = 0;
    for (const MonthSelection &entry : displayMonthSelections()) {
        if (entry.year == target.year && entry.month == target.month)
            return offset + (entry.isYearHead ? yearHeight : 0);
        offset += monthHeight + (entry.isYearHead ? yearHeight : 0);
    }
    return std::nullopt;
}

std::optional<int> StatisticsController::yearAtScrollOffset(double offset) const
{
    const QList<MonthSelection> shown = displayMonthSelections();
    if (shown.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const MonthSelection &entry : shown) {
        if (entry.isYearHead) {
            sum += yearHeight;
            if (offset < sum)
                return entry.year;
        }
        sum += monthHeight;
        if (offset < sum)
            return entry.year;
    }
    return shown.last().year;
}

void StatisticsController::attachAsideScrollBar(QScrollBar *bar)
{
    if (asideScrollBar_)
        disconnect(asideScrollBar_, nullptr, this, nullptr);
    asideScrollBar_ = bar;
    if (bar)
        connect(bar, &QScrollBar::valueChanged, this, &StatisticsController::updateNowScrollYear);
}

void StatisticsController::scrollToSelectedMonth()
{
    // Two frames: the panel lays out the new list first.
    QPointer<StatisticsController> self(this);
    TimerSource::current().start(std::chrono::milliseconds(0), this, [self] {
        if (!self)
            return;
        TimerSource::current().start(std::chrono::milliseconds(0), self, [self] {
            if (self)
                self->scrollAsideToSelectedMonthNow();
        });
    });
}

void StatisticsController::scrollAsideToSelectedMonthNow()
{
    const int selected = selectYearMonth.get();
    const QList<MonthSelection> &months = monthSelections.get();
    if (selected < 0 || selected >= months.size())
        return;
    const QString year = QString::number(months.at(selected).year);
    if (!asideScrollBar_) {
        nowScrollYear.set(year);
        return;
    }
    const std::optional<double> offset = selectedMonthScrollOffset();
    nowScrollYear.set(year);
    if (!offset)
        return;
    animateAsideTo(std::clamp(*offset, 0.0, double(asideScrollBar_->maximum())), 450, false);
}

void StatisticsController::stopAsideGlide()
{
    if (asideAnimation_)
        asideAnimation_->stop();
}

void StatisticsController::updateNowScrollYear()
{
    if (!asideScrollBar_)
        return;
    if (const std::optional<int> year = yearAtScrollOffset(asideScrollBar_->value()))
        nowScrollYear.set(QString::number(*year));
}

void StatisticsController::animateAsideTo(double target, int durationMs, bool linear)
{
    if (!asideScrollBar_)
        return;
    // Each request replaces the previous glide.
    if (asideAnimation_)
        asideAnimation_->stop();
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(asideScrollBar_->value());
    animation->setEndValue(int(std::lround(target)));
    animation->setDuration(durationMs);
    animation->setEasingCurve(linear ? QEasingCurve::Linear : QEasingCurve::InOutQuad);
    QPointer<QScrollBar> bar = asideScrollBar_;
    connect(animation, &QVariantAnimation::valueChanged, this, [bar](const QVariant &value) {
        if (bar)
            bar->setValue(value.toInt());
    });
    connect(animation, &QVariantAnimation::finished, this, &StatisticsController::updateNowScrollYear);
    asideAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void StatisticsController::updateAsideScrollViewScrollOffset(double offset, bool longPress)
{
    if (!asideScrollBar_)
        return;
    if (!longPress) {
        animateAsideTo(asideScrollBar_->value() + offset, 500, false);
        return;
    }
    cancelLongPressAsideScrollViewScroll();
    // Re-armed on every tick while the button is held.
    std::shared_ptr<std::function<void()>> tick = std::make_shared<std::function<void()>>();
    QPointer<StatisticsController> self(this);
    *tick = [self, offset, weak = std::weak_ptr<std::function<void()>>(tick)] {
        if (!self || !self->longPressTimer_)
            return;
        if (self->asideScrollBar_)
            self->animateAsideTo(self->asideScrollBar_->value() + offset, 500, true);
        if (const auto next = weak.lock())
            self->longPressTimer_
                = TimerSource::current().start(std::chrono::milliseconds(kLongPressTickMs), self, *next);
    };
    longPressTick_ = tick;
    longPressTimer_ = TimerSource::current().start(std::chrono::milliseconds(kLongPressTickMs), this, *tick);
}

void StatisticsController::cancelLongPressAsideScrollViewScroll()
{
    if (longPressTimer_)
        TimerSource::current().cancel(longPressTimer_);
    longPressTimer_ = 0;
    longPressTick_.reset();
}

std::optional<int> StatisticsController::asideScrollTarget() const
{
    if (!asideAnimation_)
        return std::nullopt;
    return asideAnimation_->endValue().toInt();
}
