/*
 * Supplies the pieces that budget pages share: a fallback category, a row that steps through
 * periods, and a feed that keeps the figures of followed budgets current. The feed holds one entry
 * per follow call and works through due flags: bill events and the quiet timer set them, and
 * readDue clears them, reads the figures in groups and hands changed ones to the entry's callback.
 * A callback may drop entries or delete the feed, so reading works on a snapshot and checks again
 * before each delivery.
 */
#include "features/functions/budget/budget_page_parts.h"

#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "widgets/app_icons.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

BillTypeBean budgetTypeOrUnknown(qint64 tid)
{
    if (const std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(tid))
        return *type;
    BillTypeBean unknown;
    unknown.tid = tid;
    unknown.name = translate(QStringLiteral("未知"));
    unknown.icon = QStringLiteral("qita");
    return unknown;
}

// Title and year stay empty until showBudgetPeriod fills them. The bar is created without a
// parent, so the caller has to place or own it; the labels and buttons become its children through
// the layouts, and the returned pointers are valid only as long as the bar.
BudgetPeriodBar budgetPeriodBar(std::function<void(bool forward)> step, QWidget *trailing, const QString &namePrefix,
                                QWidget *)
{
    BudgetPeriodBar parts;
    parts.bar = new QWidget;
    parts.bar->setObjectName(namePrefix + QStringLiteral("PeriodRow"));
    parts.bar->setFixedHeight(48);
    auto *row = new QHBoxLayout(parts.bar);
    row->setContentsMargins(8, 0, 8, 0);
    auto *previous = new ZyIconButton(AppIcon::keyboardArrowLeft, [step] { step(false); });
    previous->setObjectName(namePrefix + QStringLiteral("PreviousPeriod"));
    previous->setAccessibleName(translate(QStringLiteral("上一期")));
    auto *next = new ZyIconButton(AppIcon::keyboardArrowRight, [step] { step(true); });
    next->setObjectName(namePrefix + QStringLiteral("NextPeriod"));
    next->setAccessibleName(translate(QStringLiteral("下一期")));
    parts.titleBox = new QWidget;
    auto *titleColumn = new QVBoxLayout(parts.titleBox);
    titleColumn->setContentsMargins(0, 0, 0, 0);
    titleColumn->setSpacing(0);
    parts.title = PageKit::text(
        QString(),
        PageKit::TextLook {
            .size = 14, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87, .inPoints = true});
    parts.title->setAlignment(Qt::AlignCenter);
    parts.title->setObjectName(namePrefix + QStringLiteral("PeriodTitle"));
    parts.year = PageKit::text(
        QString(),
        PageKit::TextLook {
            .size = 10, .weight = QFont::Normal, .color = ZyContextExtensions::color54, .inPoints = true});
    parts.year->setAlignment(Qt::AlignCenter);
    parts.year->setObjectName(namePrefix + QStringLiteral("PeriodYear"));
    titleColumn->addWidget(parts.title);
    titleColumn->addWidget(parts.year);
    // Equal stretches centre the arrows and the title. `trailing` follows the second stretch, so
    // it sits at the right edge and the group is centred in the space beside it.
    row->addStretch(1);
    row->addWidget(previous);
    row->addWidget(parts.titleBox);
    row->addWidget(next);
    row->addStretch(1);
    if (trailing)
        row->addWidget(trailing);
    return parts;
}

void showBudgetPeriod(const BudgetPeriodBar &bar, qint64 type, const QString &description, const QDate &date)
{
    bar.title->setText(description);
    // The title shrinks down to 10 points to stay on one line in its box.
    bar.titleBox->setFixedWidth(type == 1 ? 80 : 100);
    // Measuring starts from 14 points on each call, so a short title after a long one gets its
    // full size back. At 0.5 a step, 10 points are reached after eight steps, and a title still
    // too wide stays at 10. The box width must be set first, as the loop compares against it.
    QFont font = bar.title->font();
    double points = 14;
    font.setPointSizeF(points);
    while (points > 10 && QFontMetricsF(font).horizontalAdvance(description) > bar.titleBox->width()) {
        points -= 0.5;
        font.setPointSizeF(points);
    }
    bar.title->setFont(font);
    bar.year->setText(formatDateSkeleton(date, QStringLiteral("y"), currentDateTextContext().languageCode));
    // With the clock in 2024, a type 2 period dated 2023 shows its year and one dated 2024 does
    // not; type 1 shows it for neither.
    bar.year->setVisible(type != 1 && date.year() != Clock::now().date().year());
}

namespace {

// More created bills than this in one event are read as a broad change:
// reading each of them would cost more than the walks it spares.
constexpr qsizetype kFeedMostPlacedBills = 8;

} // namespace

BudgetFiguresFeed::BudgetFiguresFeed(bool allowSharedCarry, QObject *parent)
    : QObject(parent)
    , allowSharedCarry_(allowSharedCarry)
{
    // Starting a running timer begins its 120 ms anew, so table changes at 0, 50 and 100 ms lead
    // to one full read at about 220 ms.
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, [this] {
        markAll();
        readDue();
    });
    AppEventBus::instance().listen<EventBill>(this, [this](const EventBill &event) { onBillEvent(event); });
    followTable();
}

BudgetFiguresFeed::~BudgetFiguresFeed() = default;

void BudgetFiguresFeed::followTable()
{
    // Checked again on each follow and bill event, because the database may by then have another
    // change stream. The old connection is cut first; on the first call it is still empty, which
    // disconnect accepts.
    ChangeStream *stream = &dbInstance().changeListener();
    if (stream_ == stream)
        return;
    disconnect(tableConnection_);
    stream_ = stream;
    tableConnection_ = connect(stream, &ChangeStream::tableChanged, this, [this](const QString &table) {
        if (table.compare(QLatin1String("bill_record"), Qt::CaseInsensitive) == 0)
            quiet_.start();
    });
}

void BudgetFiguresFeed::follow(const BudgetBean &budget, const BudgetSetting &setting, QObject *context, Show show)
{
    followTable();
    auto followed = std::make_unique<Followed>();
    followed->budget = budget;
    followed->setting = setting;
    followed->context = context;
    followed->show = std::move(show);
    // Without a date or with a type outside 1 to 3 the period end stays empty, and markReachedBy
    // then lets bills of any date reach the budget.
    if (budget.date && budget.type >= 1 && budget.type <= 3) {
        const int startDay = BookManager::instance().bookOf(budget.bid).startDay();
        followed->periodEnd = BudgetStatistics::dateRange(budget.type, *budget.date, startDay).end;
    }
    followed_.push_back(std::move(followed));
    scheduleRead();
}

void BudgetFiguresFeed::drop(const QObject *context)
{
    std::erase_if(followed_, [context](const std::unique_ptr<Followed> &one) { return one->context == context; });
}

// Entries whose context is gone stay in the list until the next readDue, so they are not counted.
int BudgetFiguresFeed::followedCount() const
{
    return int(std::count_if(followed_.cbegin(), followed_.cend(),
                             [](const std::unique_ptr<Followed> &one) { return !one->context.isNull(); }));
}

void BudgetFiguresFeed::onBillEvent(const EventBill &event)
{
    followTable();
    // Tested from left to right, so bills are looked up only for a creation event naming 1 to 8 of
    // them; one naming 9 goes straight to the full read.
    const bool placed = event.kind == BillChange::created && !event.rids.isEmpty()
        && event.rids.size() <= kFeedMostPlacedBills && markReachedBy(event.rids);
    if (!placed) {
        // Read now, everything the table announced so far is in.
        markAll();
        // The full read below covers what a pending timer would read. After a placed event the
        // timer is left alone, since budgets the event did not mark may still wait for it.
        quiet_.stop();
    }
    readDue();
}

bool BudgetFiguresFeed::markReachedBy(const QList<qint64> &rids)
{
    QList<BillBean> bills;
    try {
        // All bills are read before a budget is marked, so giving up on one that is missing or
        // lacks a book or time leaves no partial marks.
        for (const qint64 rid : rids) {
            const std::optional<BillBean> bill = BillController::instance().billOf(rid);
            if (!bill || !bill->bid || !bill->billTime)
                return false;
            bills.append(*bill);
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("budget figures"), error);
        return false;
    }
    for (const BillBean &bill : bills) {
        // A category budget counts the bills of its sub-categories too.
        std::optional<qint64> parent;
        if (bill.tid) {
            if (const std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(*bill.tid))
                parent = type->fatherTid;
        }
        for (const std::unique_ptr<Followed> &one : followed_) {
            const BudgetBean &budget = one->budget;
            if (budget.bid != *bill.bid)
                continue;
            // The end is exclusive. The start is not checked, so a bill dated before the period
            // still marks the budget.
            if (one->periodEnd && *bill.billTime >= *one->periodEnd)
                continue;
            // For a bill of category 12 under parent 5, budgets of 12, of 5 and of no category
            // pass, and one of 7 is skipped. A parent id below 1 counts as none.
            if (budget.tid && budget.tid != bill.tid && (!parent || *parent < 1 || budget.tid != parent))
                continue;
            one->due = true;
        }
    }
    return true;
}

void BudgetFiguresFeed::markAll()
{
    for (const std::unique_ptr<Followed> &one : followed_)
        one->due = true;
}

void BudgetFiguresFeed::scheduleRead()
{
    if (readScheduled_)
        return;
    readScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before reading, so a follow made from within a callback can queue the next
            // read.
            readScheduled_ = false;
            readDue();
        },
        Qt::QueuedConnection);
}

void BudgetFiguresFeed::readDue()
{
    std::erase_if(followed_, [](const std::unique_ptr<Followed> &one) { return one->context.isNull(); });
    // A show may drop or follow budgets (a card rebuilt): walk a snapshot of
    // what is due now, and look each one up again before showing it.
    std::vector<Followed *> due;
    for (const std::unique_ptr<Followed> &one : followed_) {
        if (one->due)
            due.push_back(one.get());
    }
    for (Followed *one : due)
        one->due = false;
    // The budgets due under one setting are read together: one statement
    // over their bills for each book and period instead of one walk each.
    QPointer<BudgetFiguresFeed> self(this);
    const auto held = [this](const Followed *one) {
        return std::any_of(followed_.cbegin(), followed_.cend(),
                           [one](const std::unique_ptr<Followed> &kept) { return kept.get() == one; });
    };
    while (self && !due.empty()) {
        // Only pointers are compared until a budget is known to be held.
        std::erase_if(due, [&held](const Followed *one) { return !held(one); });
        if (due.empty())
            break;
        // Each round takes out the front entry and those sharing its setting, so the list shrinks
        // until it is empty. With settings x, y, x the first round reads the first and third
        // budget, the next round the second.
        const BudgetSetting setting = due.front()->setting;
        const auto sameSetting = [&setting](const Followed *one) {
            return one->setting.income == setting.income && one->setting.carry == setting.carry
                && one->setting.deduct == setting.deduct && one->setting.start == setting.start;
        };
        std::vector<Followed *> together;
        std::copy_if(due.cbegin(), due.cend(), std::back_inserter(together), sameSetting);
        std::erase_if(due, sameSetting);
        QList<BudgetBean> budgets;
        for (const Followed *one : together)
            budgets.append(one->budget);
        QList<BudgetStatistics> figures;
        try {
            figures = BudgetStatistics::figures(budgets, setting, allowSharedCarry_);
        } catch (const std::exception &error) {
            logError(QStringLiteral("budget figures"), error);
            // A group that fails keeps the figures shown before until it is marked again; the
            // other groups are still read.
            continue;
        }
        for (std::size_t index = 0; index < together.size(); ++index) {
            if (!self)
                return;
            Followed *one = together.at(index);
            if (!held(one) || one->context.isNull())
                continue;
            // Matched by position, so the result must hold one entry per budget in the order
            // passed.
            const BudgetStatistics &read = figures.at(qsizetype(index));
            if (one->shown && *one->shown == read)
                continue;
            // Remembered before the call, since the callback may drop this entry. The function is
            // copied for the same reason: it must not be destroyed while it runs.
            one->shown = read;
            const Show show = one->show;
            show(read);
        }
    }
}
