/*
 * Shows a page that edits one parameter of a home card and hands the new value back to the
 * coroutine that opened it. The parameter's key picks a kind once, and the kind decides what
 * rebuild() puts in the body: a list of choices, an amount field with keypad, target days, a form
 * for a shared day, saving plans or bill types. Taps and confirm buttons build a fresh immutable
 * parameter, or take one from the options, and pass it to finish(), which ends the page. Edits in
 * between live in members such as targetDay_, amountText_ and income_, so they survive the body
 * being rebuilt.
 */
#include "features/functions/home_card_params/home_card_one_param_page.h"
#include "widgets/theme_follow.h"

#include "features/functions/target_day/target_day_edit_page.h"
#include "widgets/page_kit/page_kit.h"

#include "app/app_button_style.h"
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/lunar_calendar.h"
#include "common/lunar_labels.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/param/record_params.h"
#include "core/beans/home/param/value_params.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/beans/home/registry/param_registry.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/saving_bank_bean.h"
#include "core/db/beans/side_ledger_computations.h"
#include "core/db/watched_query.h"
#include "core/managers/saving_bank_manager.h"
#include "core/managers/target_day_manager.h"
#include "features/functions/home_card_params/home_card_page_parts.h"
#include "widgets/app_icons.h"
#include "widgets/calendar_date_picker/lunar_date_picker.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_input.h"
#include "widgets/numeric_keyboard.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>

#include <algorithm>

using namespace HomeCardPageParts;

namespace {

// Maps a parameter key to the kind of editor. Both bill type keys share one kind; the constructor
// tells them apart again by key, for the title and the switch. A key not named here falls through
// to the plain list of options.
HomeCardOneParamPage::Kind oneParamKindOf(const QString &key)
{
    if (key == ParamKeys::billType || key == ParamKeys::billTypeOnlyPayout)
        return HomeCardOneParamPage::Kind::billType;
    if (key == ParamKeys::amount)
        return HomeCardOneParamPage::Kind::amount;
    if (key == ParamKeys::targetDay)
        return HomeCardOneParamPage::Kind::targetDays;
    if (key == ParamKeys::shareTargetDay)
        return HomeCardOneParamPage::Kind::shareTargetDay;
    if (key == ParamKeys::savingBank)
        return HomeCardOneParamPage::Kind::savingBanks;
    return HomeCardOneParamPage::Kind::choices;
}

// The label registered for the key, or the literal "unknown" when the registry has no entry, so
// the page still gets a title.
QString oneParamTitleOf(const QString &key)
{
    const ParamMeta *meta = paramRegistry().meta(key);
    return meta ? meta->label : QStringLiteral("unknown");
}

// The short date with year, numeric month, day and weekday.
QString oneParamShortDate(const std::optional<QDateTime> &date)
{
    // A day without a date gives an empty text instead of today's date, unlike dateText().
    if (!date)
        return QString();
    return QLocale().toString(date->date(), QStringLiteral("yyyy/M/d ddd"));
}

} // namespace

// The arguments are moved into members first, so kind_ and current_ are worked out from paramKey_
// and param_, not from the moved-from arguments. param_ keeps the value the page was opened with,
// while current_ is the one marked as selected.
HomeCardOneParamPage::HomeCardOneParamPage(QString paramKey, ParamPtr param, qint64 bid, QList<ParamPtr> options,
                                           QWidget *parent)
    : HomeCardResultPage(parent)
    , paramKey_(std::move(paramKey))
    , param_(std::move(param))
    , bid_(bid)
    , options_(std::move(options))
    , kind_(oneParamKindOf(paramKey_))
    , current_(param_)
{
    setObjectName(QStringLiteral("homeCardOneParamPage"));
    // The shared day form edits targetDay_ in place. A null param_ or one of another type fails
    // the cast, and the form then starts with today's date and an otherwise default record.
    if (kind_ == Kind::shareTargetDay) {
        // A copy: leaving by the back control keeps the caller's record.
        if (auto shared = std::dynamic_pointer_cast<const ShareTargetDayParam>(param_))
            targetDay_ = shared->value();
        else
            targetDay_.date = Clock::now();
    }
    // The plans arrive through the listener, so they are kept in plans_ for buildSavingBanks() to
    // read whenever the body is rebuilt.
    if (kind_ == Kind::savingBanks) {
        plansQuery_ = SavingBankManager::instance().all();
        plansQuery_->listen(this, [this](const QList<SavingBankBean> &plans) {
            plans_ = plans;
            rebuild();
        });
    }
    // The list handed to the listener is ignored because buildTargetDays() reads the current days
    // from the manager itself. The listener's only job is to trigger a rebuild, for instance after
    // a day was added with the add button.
    if (kind_ == Kind::targetDays)
        TargetDayManager::instance().targetDays().listen(this, [this](const QList<TargetDayBean> &) { rebuild(); });

    QWidget *action = nullptr;
    // Only these two kinds list records that the user can create, so only they get an add button
    // in the frame.
    if (kind_ == Kind::targetDays || kind_ == Kind::savingBanks) {
        const bool days = kind_ == Kind::targetDays;
        ZyIconButton::Options options;
        auto *add = new ZyIconButton(
            AppIcon::add,
            [this, days] {
                // The opener is looked up at the tap, not when the button is built, so one
                // installed while the page is open is used too. Calling an empty std::function
                // would throw, hence the test before the call.
                auto &opener = days ? targetDayEditorOpener() : addSavingPlanOpener();
                if (opener)
                    opener(this);
                else
                    logInfo(QStringLiteral("no editor installed for a new %1").arg(days ? "target day" : "saving plan"),
                            QStringLiteral("HomeCard"));
            },
            options);
        add->setObjectName(QStringLiteral("oneParamAddButton"));
        action = add;
    }
    QWidget *titleWidget = nullptr;
    // The expense and income switch takes the place of a title. It is left out for
    // billTypeOnlyPayout, which keeps income_ at its initial value and shows a fixed title. The
    // switch values are 2 for expense and 1 for income, as stored in income_.
    if (paramKey_ == ParamKeys::billType) {
        ZySlidingControl::Options sliding;
        sliding.fixedWidth = 60;
        titleWidget = ZySlidingControl::create<qint64>(
            income_, [this](const qint64 &value) { setIncome(value); },
            {{2, translate(QStringLiteral("支出"))}, {1, translate(QStringLiteral("收入"))}}, sliding);
        titleWidget->setObjectName(QStringLiteral("oneParamIncomeSwitch"));
    }
    // The title is empty just for the key billType, where the switch fills that spot. Every other
    // kind uses the label from the registry.
    const QString title = paramKey_ == ParamKeys::billTypeOnlyPayout ? translate(QStringLiteral("支出分类"))
                          : kind_ == Kind::billType                  ? QString()
                                                                     : oneParamTitleOf(paramKey_);
    // rebuild() does nothing until body_ is set, so a listener that fires earlier in the
    // constructor draws nothing. The call after this line draws the first content, using whatever
    // plans_ holds by then.
    body_ = frame(this, title, [this] { back(); }, titleWidget, action);
    rebuild();
}

HomeCardOneParamPage::~HomeCardOneParamPage() = default;

// Opens the repeat picker on the current rule and writes the answer to targetDay_. The page may be
// destroyed while the picker is open, so self is tested before any member is touched.
QCoro::Task<> HomeCardOneParamPage::editShareRepeat()
{
    QPointer<HomeCardOneParamPage> self(this);
    const std::optional<RepeatChoice> choice = co_await showRepeatPicker(this, targetDay_.repeat);
    // A cancelled picker keeps the rule; a confirmed "不重复" clears it.
    if (!self || !choice)
        co_return;
    // choice->repeat may itself be empty, which is how the rule gets cleared; the outer optional
    // only says whether the picker was confirmed.
    targetDay_.repeat = choice->repeat;
    rebuild();
}

// Returns a reference to one function shared by all pages, so the caller installs an editor by
// assigning to it. It is created empty on the first call, and users must test it before calling.
std::function<void(QWidget *)> &HomeCardOneParamPage::targetDayEditorOpener()
{
    static std::function<void(QWidget *)> opener;
    return opener;
}

// Works like targetDayEditorOpener(), with a separate slot for the saving plan dialog. The add
// button and the button of the empty plan list both read it.
std::function<void(QWidget *)> &HomeCardOneParamPage::addSavingPlanOpener()
{
    static std::function<void(QWidget *)> opener;
    return opener;
}

// Opens the page as a dialog and suspends until it closes. The result is none when the user backed
// out, and a null parameter is turned into none as well, so a caller that gets a value can use the
// pointer without a further null test.
QCoro::Task<std::optional<ParamPtr>> HomeCardOneParamPage::show(QWidget *context, QString paramKey, ParamPtr param,
                                                                 qint64 bid, QList<ParamPtr> options)
{
    auto *page = new HomeCardOneParamPage(std::move(paramKey), std::move(param), bid, std::move(options));
    page->resize(400, 560);
    page->setMinimumSize(360, 480);
    const std::optional<ParamPtr> chosen = resultOf<ParamPtr>(co_await showCommonDialog(page, context));
    if (!chosen || !*chosen)
        co_return std::nullopt;
    co_return chosen;
}

void HomeCardOneParamPage::chooseOption(int index)
{
    // An index outside the options is ignored and the page stays open.
    if (index < 0 || index >= options_.size())
        return;
    current_ = options_.at(index);
    finish(current_);
}

// Reads amountText_, which the field, the pills and the keypad share, and finishes with its
// number. " 12.5 " gives 12.5 after trimming, while "-3" only shows the toast and leaves the page
// open.
void HomeCardOneParamPage::confirmAmount()
{
    bool ok = false;
    double amount = amountText_.get().trimmed().toDouble(&ok);
    // Text that is not a number counts as 0, so confirming an empty field returns an amount of 0
    // and does not show the toast.
    if (!ok)
        amount = 0;
    if (amount < 0) {
        showToast(translate(QStringLiteral("请输入正确的金额")));
        return;
    }
    finish(std::make_shared<const AmountParam>(amount));
}

// Builds the rows for the target day list: days still to come first, then passed ones, each group
// by ascending days(). In front goes a copy of the first day with id 0, the entry for the nearest
// day. With upcoming days at 12 and 3 and one passed day, the result is the copy of 3, then 3, 12
// and the passed day. A non-empty input therefore gives at least two entries, which
// buildTargetDays() relies on.
QList<TargetDayBean> HomeCardOneParamPage::targetDayEntries(const QList<TargetDayBean> &days)
{
    if (days.isEmpty())
        return {};
    QList<TargetDayBean> sorted = days;
    // The stable sort keeps the incoming order of days that tie, so equal rows do not swap places
    // between rebuilds.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TargetDayBean &a, const TargetDayBean &b) {
        const bool passedA = a.isPassed();
        const bool passedB = b.isPassed();
        if (passedA != passedB)
            return !passedA;
        return a.days() < b.days();
    });
    TargetDayBean nearest = TargetDayBean::fromJson(sorted.first().toJson());
    // Id 0 marks the nearest-day entry: it is what chooseTargetDay() receives when that row is
    // tapped, and what makes the row show as selected later.
    nearest.targetId = 0;
    sorted.prepend(nearest);
    return sorted;
}

// Finishes with the id alone. An id of 0 stands for the nearest day rather than for one particular
// record.
void HomeCardOneParamPage::chooseTargetDay(qint64 targetId)
{
    finish(std::make_shared<const TargetDayParam>(targetId));
}

void HomeCardOneParamPage::confirmShareTargetDay()
{
    // A name is required; without one the page stays open and the edits in targetDay_ are kept.
    if (targetDay_.name.isEmpty()) {
        showToast(translate(QStringLiteral("请输入纪念日名字")));
        return;
    }
    finish(std::make_shared<const ShareTargetDayParam>(targetDay_));
}

void HomeCardOneParamPage::chooseSavingBank(qint64 savingId)
{
    finish(std::make_shared<const SavingBankParam>(savingId));
}

void HomeCardOneParamPage::chooseBillType(const BillTypeBean &type)
{
    // The text id wins when it is present and not empty; otherwise the numeric id is written as
    // text, so a type with tid 12 and no sTid gives "12". With neither id the value is "0".
    const QString value = type.sTid && !type.sTid->isEmpty() ? *type.sTid : QString::number(type.tid.value_or(0));
    finish(std::make_shared<const BillTypeParam>(value));
}

// Called by the switch in the title. The sheet takes its side when it is created, so a change
// needs a rebuild to show the other types; choosing the same side again is ignored and keeps the
// present sheet.
void HomeCardOneParamPage::setIncome(qint64 income)
{
    if (income_ == income)
        return;
    income_ = income;
    rebuild();
}

// Formats the day in the calendar it is kept in. The stored date is solar in both cases, and for a
// lunar day it is converted only for display. A day without a date shows today.
QString HomeCardOneParamPage::dateText(const TargetDayBean &day)
{
    const QDateTime date = day.date.value_or(Clock::now());
    if (!day.isNongli.value_or(false))
        return QLocale().toString(date.date(), QStringLiteral("yyyy MMM d ddd"));
    const LunarDate lunar = LunarCalendar::fromSolar(date.date());
    // The last call passes two strings at once, which fill %3 and %4 in a single pass. The month
    // sign is part of the pattern, so the month name goes in front of it.
    return QStringLiteral("%1(%2) %3月 %4")
        .arg(LunarCalendar::yearGanZhi(lunar.year))
        .arg(lunar.year)
        .arg(LunarCalendar::monthName(lunar.month, lunar.isLeapMonth), LunarCalendar::dayName(lunar.day));
}

// The goal amount of a plan. Type 2 has its whole goal in intervalMoney; other types add up their
// deposits on top of startMoney. A missing count of deposits is taken as 1 and a missing interval
// as 0.
double HomeCardOneParamPage::savingTarget(const SavingBankBean &plan)
{
    const double interval = plan.intervalMoney.value_or(0);
    if (plan.type == 2)
        return interval;
    const double times = double(plan.times.value_or(1));
    // Rising deposits of 1, 2, 3 and so on times the interval are summed as first plus last, times
    // the count, halved. Start 100, interval 10 and 3 deposits give 100 + (10 + 30) * 3 / 2 = 160.
    // With equal deposits the same plan would give 130.
    if (plan.increase.value_or(false))
        return plan.startMoney + (interval + times * interval) * times / 2;
    return plan.startMoney + times * interval;
}

// Replaces the whole body with one built from the present members. Whatever must outlast a rebuild
// has to live in a member, not in a widget. Nothing is redrawn once a result was given.
void HomeCardOneParamPage::rebuild()
{
    if (isFinished() || !body_)
        return;
    if (content_) {
        body_->removeWidget(content_);
        // A rebuild can start from a handler of a widget inside the old content, such as the
        // calendar switch, so deleting it at once would destroy the widget while its handler still
        // runs. It is hidden now and deleted when control is back in the event loop.
        content_->hide();
        content_->deleteLater();
    }
    switch (kind_) {
    case Kind::choices:
        content_ = buildChoices();
        break;
    case Kind::amount:
        content_ = buildAmount();
        break;
    case Kind::targetDays:
        content_ = buildTargetDays();
        break;
    case Kind::shareTargetDay:
        content_ = buildShareTargetDay();
        break;
    case Kind::savingBanks:
        content_ = buildSavingBanks();
        break;
    case Kind::billType:
        content_ = buildBillTypes();
        break;
    }
    body_->addWidget(content_, 1);
    content_->show();
}

QWidget *HomeCardOneParamPage::buildChoices()
{
    auto *list = new QWidget;
    QVBoxLayout *layout = column(list);
    layout->setContentsMargins(15, 10, 15, 10);
    for (int index = 0; index < options_.size(); ++index) {
        const ParamPtr &choice = options_.at(index);
        MyListTile::Options row;
        row.title = choice->displayName();
        row.padding = QMargins(10, 0, 10, 0);
        row.margin = QMargins(0, 4, 0, 4);
        // Compares by value through equals(), so the check mark appears even when the current
        // parameter is a different object from the option. With no current parameter no row is
        // marked.
        if (current_ && choice->equals(*current_))
            row.trailing = PageKit::iconLabel(AppIcon::check, 20, ZyContextExtensions::tintColor(this), this);
        // The row captures its index, not the loop's reference to the option, and chooseOption()
        // looks the option up again.
        row.onTap = [this, index] { chooseOption(index); };
        auto *tile = new MyListTile(row);
        tile->setObjectName(QStringLiteral("oneParamChoice"));
        layout->addWidget(tile);
    }
    layout->addStretch(1);
    return PageKit::scrollingBody(list);
}

// Lays out the amount field, the quick pick pills, the keypad and the confirm button. They do not
// talk to each other: all of them work on amountText_, and confirmAmount() reads it at the end.
QWidget *HomeCardOneParamPage::buildAmount()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = column(page);
    auto *inner = new QWidget;
    QVBoxLayout *innerLayout = column(inner);
    innerLayout->setContentsMargins(15, 10, 15, 10);
    innerLayout->setSpacing(10);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("amountBar"));
    bar->setFixedHeight(50);
    bar->setAutoFillBackground(true);
    ThemeFollow::setColor(bar, QPalette::Window, [](const QWidget *) { return AppTheme::instance().installed().card; });
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(10, 0, 8, 0);
    barRow->addWidget(PageKit::text(translate(QStringLiteral("预算金额")), PageKit::TextLook {.size = 14}));
    NumberCustomInput::Options field;
    // The field gets the address of the member, so a text set by a pill or typed on the keypad is
    // the same one the field shows.
    field.value = &amountText_;
    field.height = 40;
    BoxDecoration bare;
    bare.fill = QColor(Qt::transparent);
    bare.border = QColor(Qt::transparent);
    bare.shadowColor = QColor(Qt::transparent);
    field.frame = bare;
    field.displayBuilder = NumberCustomInput::textDisplay(translate(QStringLiteral("点击输入...")), 16);
    auto *input = new NumberCustomInput(field);
    input->setObjectName(QStringLiteral("amountInput"));
    barRow->addWidget(input, 1);
    innerLayout->addWidget(bar);

    auto *pills = new QWidget;
    auto *pillRow = new QHBoxLayout(pills);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(10);
    for (const ParamPtr &choice : std::as_const(options_)) {
        const QString text = choice->toString();
        ZyButtonStyle style;
        style.text = ZyContextExtensions::color54(this);
        style.restFill = ZyContextExtensions::buttonBackground(this);
        style.shape = ZyButtonStyle::Shape::stadium;
        style.padding = QMargins(15, 0, 15, 0);
        ZyTextButtonOptions pillOptions;
        pillOptions.style = style;
        pillOptions.height = 32;
        auto *pill = new ZyTextButton(
            PageKit::text(text, PageKit::TextLook {.size = 14}), [this, text] { amountText_.set(text); }, pillOptions);
        pill->setObjectName(QStringLiteral("amountPill"));
        pillRow->addWidget(pill);
    }
    pillRow->addStretch(1);
    innerLayout->addWidget(pills);
    NumericKeyboard::Options keypad;
    auto *keys = new NumericKeyboard(amountText_, keypad);
    keys->setObjectName(QStringLiteral("amountKeypad"));
    innerLayout->addWidget(keys);
    innerLayout->addStretch(1);
    layout->addWidget(inner, 1);
    auto *actions = new ZyBottomActions(translate(QStringLiteral("确 定")), [this] { confirmAmount(); });
    layout->addWidget(actions);
    return page;
}

// The body shown in place of an empty list, with one button to create the first record. Target
// days and saving plans share it and differ only in caption and action.
QWidget *HomeCardOneParamPage::emptyWithButton(const QString &buttonText, std::function<void()> onTap)
{
    ZyButtonStyle style;
    style.restFill = ZyContextExtensions::tintColor(this);
    style.text = QColor(Qt::white);
    style.shape = ZyButtonStyle::Shape::stadium;
    style.padding = QMargins(50, 0, 50, 0);
    ZyTextButtonOptions buttonOptions;
    buttonOptions.style = style;
    buttonOptions.height = 30;
    auto *button
        = new ZyTextButton(PageKit::text(buttonText, PageKit::TextLook {.size = 14}), std::move(onTap), buttonOptions);
    button->setObjectName(QStringLiteral("oneParamEmptyButton"));
    EmptyView::Options empty;
    empty.bottom = button;
    return new EmptyView(empty);
}

QWidget *HomeCardOneParamPage::buildTargetDays()
{
    const QList<TargetDayBean> entries = targetDayEntries(TargetDayManager::instance().targetDays().get());
    // No days also means no nearest-day entry, so the button replaces the whole list.
    if (entries.isEmpty()) {
        return emptyWithButton(translate(QStringLiteral("添加纪念日")), [this] {
            if (targetDayEditorOpener())
                targetDayEditorOpener()(this);
        });
    }
    auto *list = new QWidget;
    QVBoxLayout *layout = column(list);
    layout->setContentsMargins(15, 10, 15, 10);
    layout->setSpacing(10);
    // The id to mark as selected. -1 is used when the current parameter is absent or of another
    // type, because 0 already belongs to the nearest-day entry and would mark it wrongly.
    const qint64 currentId = [this] {
        auto day = std::dynamic_pointer_cast<const TargetDayParam>(current_);
        return day ? day->value() : qint64(-1);
    }();
    for (int index = 0; index < entries.size(); ++index) {
        const TargetDayBean &day = entries.at(index);
        const qint64 id = day.targetId.value_or(0);
        auto *entry = new QWidget;
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        // The nearest-day entry has id 0 and gets no calendar leaf; its texts take the full width.
        if (id > 0) {
            auto *leaf = new QWidget;
            leaf->setFixedSize(50, 50);
            QVBoxLayout *leafColumn = column(leaf);
            QLabel *month = PageKit::text(QLocale().monthName(day.nextDate().date().month(), QLocale::ShortFormat),
                                          PageKit::TextLook {.size = 10, .weight = 600, .color = QColor(Qt::white)});
            month->setAlignment(Qt::AlignCenter);
            month->setFixedHeight(16);
            month->setAutoFillBackground(true);
            ThemeFollow::setColor(month, QPalette::Window, ZyContextExtensions::tintColor);
            leafColumn->addWidget(month);
            QLabel *dayOfMonth = PageKit::text(QString::number(day.date.value_or(QDateTime()).date().day()),
                                               PageKit::TextLook {.size = 20, .weight = 700});
            dayOfMonth->setAlignment(Qt::AlignCenter);
            leafColumn->addWidget(dayOfMonth, 1);
            ZyCard::Options leafOptions;
            leafOptions.margin = QMargins();
            row->addWidget(new ZyCard(leaf, leafOptions));
        }
        auto *texts = new QWidget;
        QVBoxLayout *textColumn = column(texts);
        const bool nearestEntry = index == 0;
        textColumn->addWidget(PageKit::text(nearestEntry ? translate(QStringLiteral("显示临近纪念日")) : day.name,
                                            PageKit::TextLook {.size = 16, .weight = 600}));
        // Index 0 is a copy made by targetDayEntries(), and the day it was copied from always
        // follows at index 1. The subtitle names that day, so the user sees which one is nearest
        // at present.
        const QString subtitle = nearestEntry
                                     ? translateArgs(QStringLiteral("当前:%s, %s"),
                                                     {entries.at(1).name, oneParamShortDate(entries.at(1).date)})
                                     : oneParamShortDate(day.date);
        textColumn->addWidget(PageKit::text(
            subtitle, PageKit::TextLook {.size = 12, .weight = 400, .color = ZyContextExtensions::color54}));
        row->addWidget(texts, 1);
        if (currentId == id)
            row->addWidget(PageKit::iconLabel(AppIcon::checkCircle, 20, ZyContextExtensions::tintColor(this), this));
        ZyCard::Options cardOptions;
        cardOptions.margin = QMargins();
        cardOptions.padding = QMargins(8, 8, 8, 8);
        auto *tap = new ZyGestureDetector(new ZyCard(entry, cardOptions), [this, id] { chooseTargetDay(id); });
        tap->setObjectName(nearestEntry ? QStringLiteral("targetDayNearest") : QStringLiteral("targetDayEntry"));
        layout->addWidget(tap);
    }
    layout->addStretch(1);
    return PageKit::scrollingBody(list);
}

// A form over targetDay_. Each row shows a member's value at build time, so every edit writes the
// member and then calls rebuild() to refresh the row. Nothing reaches the caller before
// confirmShareTargetDay().
QWidget *HomeCardOneParamPage::buildShareTargetDay()
{
    auto *page = new QWidget;
    QVBoxLayout *layout = column(page);
    auto *rows = new QWidget;
    QVBoxLayout *rowColumn = column(rows);
    const auto addRow = [&](const QString &title, QWidget *trailing, std::function<void()> onTap, const char *name) {
        MyListTile::Options row;
        row.title = title;
        row.trailing = trailing;
        // The arrow shows that a row can be tapped. This must be read before onTap is moved on the
        // next line, since the moved-from function can no longer be relied on.
        row.showArrow = bool(onTap);
        row.onTap = std::move(onTap);
        row.padding = QMargins(10, 0, 10, 0);
        auto *tile = new MyListTile(row);
        tile->setObjectName(QString::fromLatin1(name));
        rowColumn->addWidget(tile);
    };
    QPointer<HomeCardOneParamPage> self = this;
    addRow(
        translate(QStringLiteral("纪念日名称")), PageKit::text(targetDay_.name, PageKit::TextLook {.size = 14}),
        [self] {
            if (self) {
                // The coroutine runs at once up to its first suspension and goes on by itself
                // after the Task object is dropped. Nobody waits for it here, which is why the
                // edit methods check on their own that the page still exists.
                QCoro::Task<> editing = self->editShareName();
                Q_UNUSED(editing);
            }
        },
        "shareDayName");
    ZySlidingControl::Options sliding;
    sliding.fixedWidth = 60;
    auto *calendar = ZySlidingControl::create<int>(
        targetDay_.isNongli.value_or(false) ? 1 : 0,
        [this](const int &value) {
            // Only the calendar flag changes; the date stays. After the rebuild the date row shows
            // the same day written in the other calendar.
            targetDay_.isNongli = value == 1;
            rebuild();
        },
        {{0, translate(QStringLiteral("公历"))}, {1, translate(QStringLiteral("农历"))}}, sliding);
    calendar->setObjectName(QStringLiteral("shareDayCalendar"));
    addRow(translate(QStringLiteral("日历")), calendar, {}, "shareDayCalendarRow");
    addRow(
        translate(QStringLiteral("日期")), PageKit::text(dateText(targetDay_), PageKit::TextLook {.size = 16}),
        [self] {
            if (self) {
                QCoro::Task<> editing = self->editShareDate();
                Q_UNUSED(editing);
            }
        },
        "shareDayDate");
    // A missing rule and a rule with unit None both read as no repeat. Otherwise the count and the
    // unit are shown, so a count of 2 starts the text with "每 2".
    const QString repeat = targetDay_.repeat && targetDay_.repeat->unit != RepeatUnit::None
                               ? translateArgs(QStringLiteral("每 %s %s"), {QString::number(targetDay_.repeat->count),
                                                                            TargetDays::unitDesc(*targetDay_.repeat)})
                               : translate(QStringLiteral("不重复"));
    addRow(
        translate(QStringLiteral("循环")), PageKit::text(repeat, PageKit::TextLook {.size = 14}),
        [self] {
            if (self) {
                QCoro::Task<> choosing = self->editShareRepeat();
                Q_UNUSED(choosing);
            }
        },
        "shareDayRepeat");
    ZyCard::Options cardOptions;
    cardOptions.margin = QMargins(15, 10, 15, 10);
    auto *holder = new QWidget;
    QVBoxLayout *holderColumn = column(holder);
    holderColumn->addWidget(new ZyCard(rows, cardOptions));
    holderColumn->addStretch(1);
    layout->addWidget(PageKit::scrollingBody(holder), 1);
    layout->addWidget(new ZyBottomActions(translate(QStringLiteral("确 定")), [this] { confirmShareTargetDay(); }));
    return page;
}

// Asks for a new name and stores it in targetDay_. A cancelled dialog leaves the old name.
// Emptiness is not tested here but on confirm.
QCoro::Task<> HomeCardOneParamPage::editShareName()
{
    QPointer<HomeCardOneParamPage> self = this;
    const std::optional<QString> name
        = co_await showTextFieldDialog(translate(QStringLiteral("纪念日")), translate(QStringLiteral("纪念日名称")));
    if (!self || !name)
        co_return;
    self->targetDay_.name = *name;
    self->rebuild();
}

QCoro::Task<> HomeCardOneParamPage::editShareDate()
{
    QPointer<HomeCardOneParamPage> self = this;
    // The picker opens in the calendar the form is set to and on the stored date. Only the date is
    // taken from it; the calendar flag changes through its own switch.
    const std::optional<QDateTime> date
        = co_await showCustomDatePicker(this, targetDay_.isNongli.value_or(false), targetDay_.date);
    if (!self || !date)
        co_return;
    self->targetDay_.date = *date;
    self->rebuild();
}

QWidget *HomeCardOneParamPage::buildSavingBanks()
{
    // plans_ is also empty until the listener has delivered the first result, so the button can
    // show briefly before the list replaces it.
    if (plans_.isEmpty()) {
        return emptyWithButton(translate(QStringLiteral("添加存钱计划")), [this] {
            if (addSavingPlanOpener())
                addSavingPlanOpener()(this);
            else
                logInfo(QStringLiteral("no dialog installed for a new saving plan"), QStringLiteral("HomeCard"));
        });
    }
    auto *list = new QWidget;
    QVBoxLayout *layout = column(list);
    layout->setContentsMargins(15, 10, 15, 10);
    layout->setSpacing(10);
    for (const SavingBankBean &plan : std::as_const(plans_)) {
        const qint64 id = plan.savingId.value_or(0);
        auto *entry = new QWidget;
        QVBoxLayout *entryColumn = column(entry);
        entryColumn->setSpacing(4);
        auto *top = new QHBoxLayout;
        auto *nameColumn = new QVBoxLayout;
        auto *nameRow = new QHBoxLayout;
        nameRow->setSpacing(4);
        nameRow->addWidget(PageKit::text(plan.name, PageKit::TextLook {.size = 14, .weight = 600}));
        QLabel *chip = PageKit::text(plan.type == 1 ? translate(QStringLiteral("定额存钱"))
                                                    : translate(QStringLiteral("自由存钱")),
                                     PageKit::TextLook {.size = 10, .weight = 400, .color = QColor(Qt::white)});
        chip->setContentsMargins(2, 1, 2, 1);
        chip->setAutoFillBackground(true);
        QPalette chipPalette = chip->palette();
        QColor chipFill = ZyContextExtensions::tintColor(this);
        chipFill.setAlphaF(0.4);
        chipPalette.setColor(QPalette::Window, chipFill);
        chip->setPalette(chipPalette);
        nameRow->addWidget(chip);
        nameRow->addStretch(1);
        nameColumn->addLayout(nameRow);
        const QString start = plan.startDate ? plan.startDate->toString(QStringLiteral("yyyy.MM.dd")) : QString();
        nameColumn->addWidget(
            PageKit::text(start + QStringLiteral(" ~ ") + plan.endDateString(),
                          PageKit::TextLook {.size = 10, .weight = 400, .color = ZyContextExtensions::color54}));
        top->addLayout(nameColumn, 1);
        QLabel *saved = PageKit::text(NumExtension::numCurrencyWithCode(plan.savedMoney()),
                                      PageKit::TextLook {.size = 16, .weight = 700});
        saved->setFixedWidth(100);
        saved->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        top->addWidget(saved);
        entryColumn->addLayout(top);
        auto *progress = new QProgressBar;
        progress->setTextVisible(false);
        progress->setFixedHeight(3);
        progress->setRange(0, 1000);
        // The bar has 1000 steps, so a share of 0.25 becomes 250. The share is clamped because a
        // plan can exceed its goal: 1.2 fills the bar, while the label below is not clamped and is
        // given 120.
        progress->setValue(int(std::clamp(plan.precent(), 0.0, 1.0) * 1000));
        entryColumn->addWidget(progress);
        auto *bottom = new QHBoxLayout;
        bottom->addWidget(PageKit::text(
            translateArgs(QStringLiteral("目标 %s"), {NumExtension::numCurrencyWithCode(savingTarget(plan))}),
            PageKit::TextLook {.size = 10, .weight = 400, .color = ZyContextExtensions::color54}));
        bottom->addStretch(1);
        bottom->addWidget(
            PageKit::text(NumExtension::toStringAsFixedWithoutZero(plan.precent() * 100) + QStringLiteral("%"),
                          PageKit::TextLook {.size = 10, .weight = 700, .color = ZyContextExtensions::color54}));
        entryColumn->addLayout(bottom);
        ZyCard::Options cardOptions;
        cardOptions.margin = QMargins();
        cardOptions.padding = QMargins(8, 8, 8, 8);
        auto *tap = new ZyGestureDetector(new ZyCard(entry, cardOptions), [this, id] { chooseSavingBank(id); });
        tap->setObjectName(QStringLiteral("savingPlanEntry"));
        layout->addWidget(tap);
    }
    layout->addStretch(1);
    return PageKit::scrollingBody(list);
}

// Embeds the bill type sheet for the side held in income_. Choosing a type there finishes the page
// directly, so there is no confirm button.
QWidget *HomeCardOneParamPage::buildBillTypes()
{
    BillTypeChooseSheet::Options options;
    options.income = income_;
    // The preselected type comes from param_, the value the page was opened with, so it is passed
    // again after each switch between expense and income. Without such a parameter options.tid
    // keeps its default.
    if (auto type = std::dynamic_pointer_cast<const BillTypeParam>(param_))
        options.tid = type->tid();
    options.bid = bid_;
    options.embedded = true;
    options.showSystemTypes = true;
    options.onChoose = [this](const BillTypeBean &type) { chooseBillType(type); };
    auto *sheet = new BillTypeChooseSheet(options);
    sheet->setObjectName(QStringLiteral("oneParamBillTypes"));
    auto *holder = new QWidget;
    QVBoxLayout *holderColumn = column(holder);
    holderColumn->setContentsMargins(0, 10, 0, 10);
    holderColumn->addWidget(sheet);
    return PageKit::scrollingBody(holder);
}
