/*
 * Edits one subscription, new or stored. The controller keeps two observables, the record in
 * `subscription` and its parsed extra values in `extra`; a handler set in `onInit` copies each
 * change of `extra` into the record, and the page rebuilds its rows when `subscription` changes.
 * Setters work by copy, change and replace, so control runs from a tap to the controller and back
 * to the rows. The asset row is written only in `onSave`, after the checks, the pictures and the
 * reminder. The page creates its controller in its constructor and removes it from the registry in
 * its destructor.
 */
#include "features/functions/subscription/subscription_edit_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/own_image_files.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/bill_query_filter.h"
#include "core/controllers/notification_helper.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/http/apis.h"
#include "core/http/response_bean.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_image_mixin.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/bill_edit/linked_bill_actions.h"
#include "features/functions/item/item_form_rows.h"
#include "features/functions/recycle_bill/recycle_bill_edit_page.h"
#include "features/functions/recycle_bill/recycle_bill_list_page.h"
#include "features/functions/subscription/subscription_icon_sheet.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/calendar_date_picker/single_cupertino_picker.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/editor_leave.h"
#include "widgets/form_rows.h"
#include "widgets/image_loader.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_wheel.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/picker_image.h"
#include "widgets/record_presence_watch.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/select_bill_sheet.h"
#include "widgets/sheet/used_currency_choose_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The number comes back as the sheet's answer, so handling an answer depends neither on the
// language nor on the order in which entries are shown.
QVariantMap subscriptionSheetEntry(const char *title, int value)
{
    return QVariantMap {{QStringLiteral("title"), translate(QString::fromUtf8(title))},
                        {QStringLiteral("value"), value}};
}

// Compares dates and ignores the time: 08:00 and 20:00 of one day are the same, while 23:00 and
// 01:00 two hours later are not.
bool sameCalendarDay(const QDateTime &a, const QDateTime &b)
{
    return a.date() == b.date();
}

// The wheel of the category picker: it opens on the current entry; OK, its
// close mark or Enter take the entry under the wheel, and Escape or a click
// outside take none.
QCoro::Task<std::optional<int>> chooseSubscriptionCategory(QWidget *context, QStringList items, QString title,
                                                           int index)
{
    const SingleCupertinoChoice choice = co_await chooseOnSingleCupertinoPicker(
        context, std::move(items), std::move(title), index, false, QStringLiteral("SubscriptionCategory"));
    // An empty result keeps a cancelled wheel apart from index 0, which is a real entry.
    if (!choice.confirmed)
        co_return std::nullopt;
    co_return choice.index;
}

} // namespace

// ---- SubscriptionEditController ----

SubscriptionEditController::SubscriptionEditController(std::optional<AssetBean> record)
    : images_(std::make_unique<BillImageMixin>())
{
    AssetBean start;
    // The form works on a copy, so the caller's record does not change while the user edits.
    if (record) {
        start = record->copy();
    } else {
        start.type = SubscriptionManagerController::kSubscriptionType;
        start.quantity = 0;
        start.unitPrice = 0;
        start.totalCost = 0;
    }
    const auto parsed = std::dynamic_pointer_cast<SubscriptionExtra>(start.extraInfo());
    SubscriptionExtra values = parsed ? *parsed : SubscriptionExtra();
    // The id of the calendar event is kept apart from the form's values. `onSave` needs it to
    // update or delete that event, even when the reminder itself has been changed since.
    if (const std::optional<NotifyBean> reminder = values.notification())
        reminderEventId = reminder->notifyId.value_or(QString());
    // The pictures the record came with, before any editing; `onSave` hands them to `sendPhotos`
    // next to the current ones.
    initialPhotoUrls = start.photoUrls();
    // No handler is connected before `onInit`, so the two observables can be filled one after the
    // other without either setting off a change in the other.
    extra.replace(std::move(values));
    subscription.replace(std::move(start));
}

SubscriptionEditController::~SubscriptionEditController() = default;

// These are translated texts and not keys, and the chosen text itself becomes the category. A
// category stored under another language therefore does not match a preset and appears as an entry
// of its own.
QStringList SubscriptionEditController::presetCategories()
{
    QStringList names;
    for (const char *name : {"游戏&娱乐", "生产力", "健康&健身", "教育&医疗", "社交", "购物", "金融", "工具",
                             "照片&视频", "生活方式", "其他"})
        names.append(translate(QString::fromUtf8(name)));
    return names;
}

// Turns a choice from the icon library into a prefilled, unsaved record. No icon gives no record,
// and the editor then starts blank.
std::optional<AssetBean> SubscriptionEditController::recordFor(const std::optional<SubscriptionIcon> &icon)
{
    if (!icon)
        return std::nullopt;
    AssetBean record;
    record.type = SubscriptionManagerController::kSubscriptionType;
    record.name = icon->name;
    record.quantity = 0;
    record.unitPrice = 0;
    record.totalCost = 0;
    if (!icon->icon.isEmpty())
        record.photos = icon->icon;
    // The category is translated in the same way as in `presetCategories`, so that the wheel finds
    // it among its entries and opens on it.
    SubscriptionExtra values;
    if (!icon->category.isEmpty())
        values.setCategory(translate(icon->category));
    record.setExtraInfo(values);
    return record;
}

// Sets up the two flows the page lives on: extra values into the record, and stored subscriptions
// into the category options.
void SubscriptionEditController::onInit()
{
    // The link runs one way. The page listens to `subscription` and not to `extra`, so without
    // this handler no row would follow a change of cycle, end date or currency. Replacing
    // `subscription` does not touch `extra`, so extra values must be changed through `setExtra`.
    connect(&extra, &ObservableBase::changed, this, [this] {
        AssetBean changed = subscription.get();
        changed.setExtraInfo(extra.get());
        subscription.replace(std::move(changed));
    });
    // A query that fails is logged and the editor stays usable, with the presets as the only
    // options.
    try {
        allSubscriptions_
            = dbInstance().dao<AssetBeanDao>().assetsOfType(SubscriptionManagerController::kSubscriptionType);
        allSubscriptions_->listen(this, [this](const QList<AssetBean> &rows) {
            // Starts from the presets at each delivery instead of adding to the old list. A custom
            // category thus stays on offer for as long as a stored subscription uses it, and is
            // listed once however many do.
            QStringList options = presetCategories();
            for (const AssetBean &row : rows) {
                const auto values = std::dynamic_pointer_cast<SubscriptionExtra>(row.extraInfo());
                const QString category = values ? values->category().value_or(QString()) : QString();
                if (!options.contains(category))
                    options.append(category);
            }
            categoryOptions.set(options);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("subscription categories"), error);
    }
    categoryOptions.set(presetCategories());
}

void SubscriptionEditController::onClose()
{
    // Ends the query first. Then only files noted as picked in this editor are deleted;
    // `isPickedFile` keeps stored pictures and library icons out of it.
    allSubscriptions_.reset();
    // Pictures picked here live in the temporary folder: the editor's own.
    for (const QString &path : splitPhotoUrls(subscription.get().photos))
        if (images_->isPickedFile(path))
            OwnImageFiles::removeOwn(path);
}

bool SubscriptionEditController::isModify() const
{
    return subscription.get().aid.has_value();
}

QString SubscriptionEditController::iconReference() const
{
    const QStringList photos = subscription.get().photoUrls();
    return photos.isEmpty() ? QString::fromLatin1(kDefaultIcon) : photos.first();
}

// A missing start date is not filled in here: each call reads the clock again, so two calls can
// give different times. `checkRecord` settles the date when saving, and `newRecycleBill` does so
// for a custom cycle.
QDateTime SubscriptionEditController::startOrNow() const
{
    return subscription.get().date.value_or(Clock::now());
}

// The change is made on a copy and put back in one step, so listeners run once and see it whole.
// Do not set extra values this way: the next change of `extra` would overwrite them.
void SubscriptionEditController::setRecord(const std::function<void(AssetBean &)> &change)
{
    AssetBean changed = subscription.get();
    change(changed);
    subscription.replace(std::move(changed));
}

// Works like `setRecord`, but on `extra`. The handler from `onInit` then carries the result into
// the record, which is what makes the page rebuild its rows.
void SubscriptionEditController::setExtra(const std::function<void(SubscriptionExtra &)> &change)
{
    SubscriptionExtra changed = extra.get();
    change(changed);
    extra.replace(std::move(changed));
}

void SubscriptionEditController::setName(const QString &text)
{
    setRecord([&](AssetBean &record) { record.name = text; });
}

void SubscriptionEditController::setRemark(const QString &text)
{
    setRecord([&](AssetBean &record) { record.remark = text; });
}

// Drops nothing itself: renewal and the recurring bill are let go in `checkRecord`, so switching
// the plan there and back before saving loses neither.
void SubscriptionEditController::setType(int type)
{
    setExtra([type](SubscriptionExtra &values) { values.setType(type); });
}

// Turning renewal on also clears the stop date, since the detail sheet takes renewal with a stop
// date for a stopped subscription. Turning it off leaves the end date as it is.
void SubscriptionEditController::setAutoRenew(bool on)
{
    SubscriptionExtra values = extra.get();
    values.setAutoRenew(on);
    if (on)
        values.setStopDate(std::nullopt);
    // Without a refresh yet: updateEndDate refreshes once below.
    extra.replace(std::move(values));
    if (on)
        updateEndDate();
}

// The length of the fixed cycles: 1 is a year, 2 three months, 3 one month. From 15 January, cycle
// 2 ends on 15 April. Any other value, such as 0 for a custom cycle, has no computed end, and
// callers then leave the end date alone.
std::optional<QDateTime> SubscriptionEditController::cycleEnd(const QDateTime &start, int recycle)
{
    switch (recycle) {
    case 1:
        return DateTimeUtils::addYears(start, 1);
    case 2:
        return DateTimeUtils::addMonths(start, 3);
    case 3:
        return DateTimeUtils::addMonths(start, 1);
    default:
        return std::nullopt;
    }
}

// A fixed cycle overwrites the end date, a custom one keeps it. Monthly from 1 May sets 1 June;
// changing to custom afterwards leaves 1 June as the date to start from.
void SubscriptionEditController::setRecycle(int recycle)
{
    const QDateTime start = startOrNow();
    setExtra([&](SubscriptionExtra &values) {
        values.setRecycle(recycle);
        if (const std::optional<QDateTime> end = cycleEnd(start, recycle))
            values.setEndDate(end);
    });
}

// Moves the end along for a fixed cycle, even if it had been chosen by hand. With a custom cycle
// the end stays and may now lie before the start; `checkRecord` refuses that when saving.
void SubscriptionEditController::setStartDate(const QDateTime &start)
{
    setRecord([&](AssetBean &record) { record.date = start; });
    const std::optional<QDateTime> end = cycleEnd(start, extra.get().recycle());
    if (end)
        setExtra([&](SubscriptionExtra &values) { values.setEndDate(end); });
}

void SubscriptionEditController::setEndDate(const QDateTime &end)
{
    setExtra([&](SubscriptionExtra &values) { values.setEndDate(end); });
}

// Fills in an end date only where there is none, so turning renewal on does not replace a date the
// user chose. With a custom cycle it stays empty until the user picks one.
void SubscriptionEditController::updateEndDate()
{
    if (extra.get().endDate())
        return;
    const std::optional<QDateTime> end = cycleEnd(startOrNow(), extra.get().recycle());
    setExtra([&](SubscriptionExtra &values) {
        if (end)
            values.setEndDate(end);
    });
}

void SubscriptionEditController::setCategory(const QString &category)
{
    setExtra([&](SubscriptionExtra &values) { values.setCategory(category); });
}

void SubscriptionEditController::setCurrency(const QString &code)
{
    setExtra([&](SubscriptionExtra &values) { values.setCurrency(code); });
}

// Makes the picked file the only picture. Files picked earlier in this editor are deleted, as
// nothing else names them; the comparison with `path` protects the file when the same one is
// picked twice. Noting it lets a later pick or `onClose` recognise it as the editor's own.
void SubscriptionEditController::setPickedIcon(const QString &path)
{
    for (const QString &old : subscription.get().photoUrls())
        if (old != path && images_->isPickedFile(old))
            OwnImageFiles::removeOwn(old);
    images_->notePickedFile(path);
    setRecord([&](AssetBean &record) { record.photos = path; });
}

// No value, infinity and NaN are turned down silently, a negative amount with a message. `isZero`
// is asked first, so an amount it counts as zero passes even with a minus sign. Returns whether
// the price was taken.
bool SubscriptionEditController::applyPrice(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return false;
    if (!NumExtension::isZero(*value) && *value < 0) {
        showToast(translate(QStringLiteral("请输入正确价格")));
        return false;
    }
    setRecord([&](AssetBean &record) { record.unitPrice = *value; });
    return true;
}

// Links the bill and takes over its date and book. The amount comes along only if the form has no
// price yet, and its currency only together with the amount: with no price a bill of 30 USD gives
// 30 USD, while a price of 25 CNY stays as it is.
void SubscriptionEditController::applyBill(const BillBean &bill)
{
    // Has to be read before the change below, which fills the price in; afterwards the currency
    // would no longer be taken over.
    const bool priceless = NumExtension::isZero(subscription.get().unitPrice);
    setRecord([&](AssetBean &record) {
        record.date = bill.billTime;
        record.rid = bill.rid;
        record.bid = bill.bid;
        if (priceless)
            record.unitPrice = bill.realAmount();
    });
    if (priceless)
        setCurrency(bill.currencyCode.value_or(bill.currencyCodeOrBaseCode()));
}

// An empty value takes the link away and leaves the bill itself alone. The same holds for
// `setRbid` and the recurring bill.
void SubscriptionEditController::setRid(std::optional<qint64> rid)
{
    setRecord([&](AssetBean &record) { record.rid = rid; });
}

void SubscriptionEditController::setRbid(std::optional<qint64> rbid)
{
    setExtra([&](SubscriptionExtra &values) { values.setRbid(rbid); });
}

// An expense prefilled from the form as it stands, saved or not. A start date not yet chosen stays
// unset here, as this reads the date directly and not through `startOrNow`.
BillBean SubscriptionEditController::newBill() const
{
    BillBean bill;
    bill.amount = 0;
    bill.billTime = subscription.get().date;
    bill.income = BillKind::expense;
    bill.bid = subscription.get().bid.value_or(1);
    bill.currencyCode = extra.get().currency();
    bill.setAmount(subscription.get().unitPrice);
    return bill;
}

// Builds a recurring bill from the form without storing it, or returns a translated text that says
// why it cannot. Fixed cycles become a rule by year, quarter or month; a monthly one starting on
// 31 January falls on day 31. A custom cycle repeats after the number of days between start and
// end.
std::variant<RecycleBillBean, QString> SubscriptionEditController::newRecycleBill()
{
    RecycleDate rule;
    const int recycle = extra.get().recycle();
    const QDateTime start = startOrNow();
    if (recycle == 1) {
        rule.unit = RecycleUnit::year;
        rule.values = {1};
    } else if (recycle == 2) {
        rule.unit = RecycleUnit::quarter;
        rule.values = {1};
    } else if (recycle == 3) {
        rule.unit = RecycleUnit::month;
        rule.values = {start.date().day()};
    } else {
        // Fixes a missing start date in the form to the very time used here, so the interval
        // counted below and the date later saved have the same beginning.
        if (!subscription.get().date)
            setRecord([&](AssetBean &record) { record.date = start; });
        // An end before the start or on the same day would give no whole day to repeat after, so
        // it is refused. Fixed cycles skip this check, because they do not use the end date.
        const std::optional<QDateTime> end = extra.get().endDate();
        if (!end || *end < start || sameCalendarDay(*end, start))
            return translate(QStringLiteral("请输入有效的开始和结束时间"));
        rule.unit = RecycleUnit::day;
        rule.values = {DateTimeUtils::getDaysDifference(start, *end)};
    }
    BillBean bill;
    bill.currencyCode = extra.get().currency();
    bill.bid = DataCenter::instance().currentLocalBook();
    bill.setAmount(subscription.get().unitPrice);
    RecycleBillBean recycle_;
    const QString name = subscription.get().name;
    if (!name.isEmpty())
        recycle_.name = translate(QStringLiteral("订阅")) + QStringLiteral("-") + name;
    recycle_.bill = bill;
    recycle_.date = rule;
    recycle_.startDate = start;
    recycle_.state = 0;
    recycle_.sort = 0;
    recycle_.type = 0;
    return recycle_;
}

// Picks one square picture from the album, at most 128 by 128. Cancelling, or an empty path,
// leaves the present icon in place.
QCoro::Task<> SubscriptionEditController::onImageTap(QWidget *context)
{
    PickerImageOptions options;
    options.pickerTypes = {ImagePickerType::Album};
    options.cropAspectRatio = 1.0;
    options.maxWidth = 128;
    options.maxHeight = 128;
    // The controller goes with its page, which may close while the picker is open, so `self` is
    // checked before a result is used. The other taps that wait for a dialog need the same care.
    QPointer<SubscriptionEditController> self(this);
    const std::optional<QString> picked = co_await pickerImage(context, options);
    if (self && picked && !picked->isEmpty())
        setPickedIcon(*picked);
}

QCoro::Task<> SubscriptionEditController::onCurrencyTap(QWidget *context)
{
    const QString base = DataCenter::instance().profile().get().ext_setting.currency.value_or(QStringLiteral("CNY"));
    QPointer<SubscriptionEditController> self(this);
    const std::optional<CurrencyBean> chosen = co_await UsedCurrencyChooseSheet::show(context, base);
    if (self && chosen && !chosen->code.isEmpty())
        setCurrency(chosen->code);
}

// Offers the known categories with one further entry for typing a new one. The entries are copied
// before the wheel opens, so the index that comes back still fits if a stored subscription changes
// the options in the meantime.
QCoro::Task<> SubscriptionEditController::onCategoryTap(QWidget *context)
{
    QStringList entries = categoryOptions.get();
    entries.append(translate(QStringLiteral("自定义")));
    // A category that is unset or not in the list gives -1 from `indexOf`; the wheel then opens on
    // the first entry.
    const int current = std::max<int>(0, int(entries.indexOf(extra.get().category().value_or(QString()))));
    QPointer<SubscriptionEditController> self(this);
    const std::optional<int> index
        = co_await chooseSubscriptionCategory(context, entries, translate(QStringLiteral("订阅类别")), current);
    if (!self || !index || *index < 0 || *index >= entries.size())
        co_return;
    // The last entry is the custom one. With just the 11 presets, indexes 0 to 10 are categories
    // and 11 opens the text dialog. An empty or cancelled text keeps the category that was set.
    if (*index == entries.size() - 1) {
        const std::optional<QString> typed = co_await showTextFieldDialog(translate(QStringLiteral("自定义类别")),
                                                                          translate(QStringLiteral("请输入订阅类别")));
        if (self && typed && !typed->isEmpty())
            setCategory(*typed);
        co_return;
    }
    setCategory(entries.at(*index));
}

// The values are those `cycleEnd` reads, with 0 for the custom cycle although it stands last on
// the sheet.
QCoro::Task<> SubscriptionEditController::onRecycleTap(QWidget *context)
{
    const QVariantList entries {subscriptionSheetEntry("年", 1), subscriptionSheetEntry("季", 2),
                                subscriptionSheetEntry("月", 3), subscriptionSheetEntry("自定义", 0)};
    QPointer<SubscriptionEditController> self(this);
    const std::optional<QVariant> answer
        = co_await showActionSheetDialog(context, translate(QStringLiteral("订阅周期")), entries);
    // The validity check matters: an invalid QVariant turns into 0, which would be taken for the
    // choice of a custom cycle.
    if (self && answer && answer->isValid())
        setRecycle(answer->toInt());
}

QCoro::Task<> SubscriptionEditController::onPriceTap()
{
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("订阅价格"));
    request.calcutelate = true;
    // A zero price is not passed on, so the user does not have to delete a 0 before typing.
    if (!NumExtension::isZero(subscription.get().unitPrice))
        request.def = subscription.get().unitPrice;
    QPointer<SubscriptionEditController> self(this);
    const std::optional<double> value = co_await showNumberDialog(request);
    if (self && value)
        applyPrice(value);
}

// Opens on the date the form shows, which is the present time if none is set. The choice goes
// through `setStartDate`, so the end of a fixed cycle moves with it.
QCoro::Task<> SubscriptionEditController::onStartDateTap(QWidget *context)
{
    QPointer<SubscriptionEditController> self(this);
    const std::optional<QDateTime> chosen = co_await DatePickerSheet::show(context, startOrNow(), false, true);
    if (self && chosen)
        setStartDate(*chosen);
}

QCoro::Task<> SubscriptionEditController::onEndDateTap(QWidget *context)
{
    QPointer<SubscriptionEditController> self(this);
    const std::optional<QDateTime> chosen = co_await DatePickerSheet::show(context, extra.get().endDate(), false, true);
    if (self && chosen)
        setEndDate(*chosen);
}

// Lists the bills that one recurring bill has produced; the detail sheet and the editor both use
// it. Inside a ResponsiveNavigator the list is pushed as a page without its filter tab, otherwise
// `BillListPage::show` opens it.
void openSubscriptionRecurringBills(QWidget *context, qint64 rbid)
{
    BillQueryFilter filter;
    filter.rbid = rbid;
    filter.range = BillDateRange {};
    filter.includeSubType = true;
    filter.chartIncomeList = false;
    if (ResponsiveNavigator::maybeOf(context)) {
        BillListPageOptions options;
        // The id is part of the key, so the lists of two recurring bills do not share one.
        options.key = QStringLiteral("periodic_bill_list_") + QString::number(rbid);
        options.title = translate(QStringLiteral("周期账单"));
        options.showFilterTab = false;
        ResponsiveLayoutPush::pushOrShow(context, [filter, options](int, bool, std::function<void()>) -> QWidget * {
            return new BillListPage(filter, options);
        });
        return;
    }
    BillListPage::show(context, filter, false);
}

// Hands the whole dialogue over to `showLinkedBillActions` and supplies what it needs: the present
// link, a filter for picking, and three ways back into the form. The pick is narrowed to expenses,
// and to the record's book if it has one.
QCoro::Task<> SubscriptionEditController::onAttachBillTap(QWidget *context)
{
    LinkedBillActions actions;
    actions.rid = subscription.get().rid;
    if (subscription.get().bid)
        actions.pickFilter.bids = {*subscription.get().bid};
    actions.pickFilter.income = BillKind::expense;
    actions.pickFilter.range = BillDateRange {};
    actions.pickFilter.includeSubType = true;
    actions.pickFilter.chartIncomeList = false;
    // These callbacks hold a bare `this`. They may run only while the QPointer passed along with
    // them is still set.
    actions.newBill = [this] { return newBill(); };
    actions.setRid = [this](std::optional<qint64> rid) { setRid(rid); };
    actions.applyBill = [this](const BillBean &bill) { applyBill(bill); };
    co_await showLinkedBillActions(context, QPointer<QObject>(this), std::move(actions));
}

QCoro::Task<> SubscriptionEditController::onAttachRecycleBillTap(QWidget *context)
{
    // A link to a periodic bill deleted elsewhere goes before anything shows.
    if (const std::optional<qint64> rbid = extra.get().rbid();
        rbid && !SubscriptionManagerController::recurringBillOf(*rbid))
        setRbid(std::nullopt);
    QVariantList entries;
    // Viewing is offered only with a link that survived the check above; its value 4 puts it first
    // without changing the numbers of the others.
    if (extra.get().rbid())
        entries << subscriptionSheetEntry("查看周期账单", 4);
    entries << subscriptionSheetEntry("新建周期账单", 1) << subscriptionSheetEntry("选择已有周期账单", 2)
            << subscriptionSheetEntry("取消关联", 3);
    QPointer<SubscriptionEditController> self(this);
    const std::optional<QVariant> answer
        = co_await showActionSheetDialog(context, translate(QStringLiteral("关联周期账单")), entries);
    // Nothing has changed so far except a dead link, so leaving the sheet without an answer simply
    // ends here.
    if (!self || !answer)
        co_return;
    switch (answer->toInt()) {
    case 4:
        // The link is read again, since it may have been changed while the sheet was open.
        if (const std::optional<qint64> rbid = extra.get().rbid())
            openSubscriptionRecurringBills(context, *rbid);
        break;
    // The new bill is built first, and a refusal ends the case before any page opens. The link is
    // set only when the edit page returns a saved bill with an id; leaving that page keeps the old
    // link.
    case 1: {
        const std::variant<RecycleBillBean, QString> made = newRecycleBill();
        if (const QString *refusal = std::get_if<QString>(&made)) {
            showToast(*refusal);
            break;
        }
        const std::optional<RecycleBillBean> saved
            = co_await RecycleBillEditPage::showForResult(context, std::get<RecycleBillBean>(made));
        if (self && saved && saved->rbid) {
            setRbid(saved->rbid);
            showToast(translate(QStringLiteral("周期账单已添加")));
        }
        break;
    }
    case 2: {
        const std::optional<RecycleBillBean> chosen = co_await SelectRecycleBillSheet::show();
        if (self && chosen && chosen->rbid) {
            setRbid(chosen->rbid);
            showToast(translate(QStringLiteral("周期账单已关联")));
        }
        break;
    }
    // Takes away the link in the form only. The recurring bill itself is left as it is.
    case 3:
        setRbid(std::nullopt);
        showToast(translate(QStringLiteral("已取消关联")));
        break;
    default:
        break;
    }
}

// Tidies both arguments and returns the first objection, untranslated, or nothing. The arguments
// may be changed even on a refusal, and `onSave` keeps those changes in the form. A price of zero
// passes.
std::optional<QString> SubscriptionEditController::checkRecord(AssetBean &record, SubscriptionExtra &values) const
{
    // Trimmed before the test, so a name made of spaces counts as missing.
    record.name = record.name.trimmed();
    if (record.name.isEmpty())
        return QStringLiteral("请输入名称");
    if (values.category().value_or(QString()).isEmpty())
        return QStringLiteral("请选择订阅类别");
    if (record.unitPrice < 0)
        return QStringLiteral("请输入正确价格");
    // Has to come before the comparison with the end date, which reads the start without a further
    // check.
    if (!record.date)
        record.date = Clock::now();
    record.remark = record.remark.value_or(QString()).trimmed();
    // A permanent subscription neither renews nor has a recurring bill, so both are dropped here.
    // The caller must have noted the bill's id beforehand if it is to be stopped.
    if (values.type() != 0) {
        values.setAutoRenew(false);
        values.setRbid(std::nullopt);
    } else {
        // The end must fall on a later calendar day, for fixed cycles too: 1 May 09:00 to 1 May
        // 21:00 is refused, while an end on 2 May at 08:00 passes.
        const std::optional<QDateTime> end = values.endDate();
        if (!end || *end < *record.date || sameCalendarDay(*end, *record.date))
            return QStringLiteral("请输入有效的开始和结束时间");
    }
    return std::nullopt;
}

// Saves in a fixed order: checks, pictures, calendar reminder, then the row. A step that fails
// returns false before the row is written, and the form stays ready for another try. Returns true
// only after the write.
QCoro::Task<bool> SubscriptionEditController::onSave(QWidget *page)
{
    const std::optional<ItemFormRows::SaveRun> run
        = ItemFormRows::SaveRun::start(this, &SubscriptionEditController::saving_, page);
    if (!run)
        co_return false;
    QPointer<SubscriptionEditController> self(this);
    // The save works on copies, so typing during the waits below does not change what is being
    // written.
    AssetBean record = subscription.get();
    SubscriptionExtra values = extra.get();
    // The recurring bill a permanent subscription lets go of stops with it.
    if (values.type() != 0 && values.rbid())
        releasing_ = values.rbid();
    // `releasing_` outlives a failed try. `checkRecord` takes the link out of the form, so a
    // second try would not find it there: with bill 7 linked and the pictures failing, the form
    // has no link left, but `releasing_` still says 7. Going back to a periodic plan leaves the
    // bill running.
    const std::optional<qint64> releasedRbid = values.type() != 0 ? releasing_ : std::nullopt;
    const std::optional<QString> refusal = checkRecord(record, values);
    // What the checks already settled stays in the form.
    extra.replace(values);
    record.setExtraInfo(values);
    subscription.replace(record);
    if (refusal) {
        showToast(translate(*refusal));
        co_return false;
    }
    // Pictures go out before the row is written, so a failed upload leaves the stored row as it
    // was.
    const bool sent = co_await ItemFormRows::sendPhotos(*images_, record.photos, record.photoUrls(), initialPhotoUrls,
                                                        QStringLiteral("sub"));
    // The subscription may have gone while its pictures were sent.
    if (!self || !sent || !run->holds())
        co_return false;
    // The reminder hangs on the end date. Its text speaks of a coming renewal when renewal is on,
    // and otherwise of the day on which the subscription runs out.
    if (const std::optional<QDateTime> end = values.endDate()) {
        const QString title = translate(QStringLiteral("订阅到期提醒"));
        const QString body = values.autoRenew() == true
            ? translateArgs(QStringLiteral("订阅「 %s 」即将自动续费"), {record.name})
            : translateArgs(
                QStringLiteral("订阅「 %s 」将于 %s 到期，请及时续费"),
                {record.name,
                 formatDateSkeleton(end->date(), QStringLiteral("yMMMd"), DataCenter::instance().languageCode())});
        std::optional<NotifyBean> reminder = values.notification();
        // The id remembered from the loaded record, or from an earlier try, tells the helper which
        // event to update. An empty string becomes no id at all.
        const std::optional<QString> previous
            = reminderEventId.isEmpty() ? std::nullopt : std::optional<QString>(reminderEventId);
        const std::optional<QString> eventId = co_await NotificationHelper::createOrUpdateNotification(
            body, *end, reminder, previous, values.repeat(*record.date), title);
        if (!self)
            co_return false;
        // The event's id is stored with the reminder in the row, and the constructor reads it from
        // there at the next edit.
        if (reminder) {
            reminder->notifyId = eventId;
            values.setNotification(reminder);
        }
        // Kept at once and not after the write: if the write fails, the next try updates this
        // event and does not create a second one.
        reminderEventId = eventId.value_or(QString());
    } else {
        values.setNotification(std::nullopt);
        // The id is emptied before the wait begins, so another try does not ask for the same event
        // to be deleted again.
        co_await NotificationHelper::deleteNotification(std::exchange(reminderEventId, QString()));
        if (!self)
            co_return false;
    }
    // The reminder was changed after the extra values were last put into the record, so they are
    // set again. Without this the row would keep the old event id.
    record.setExtraInfo(values);
    record.flushExtra();
    // The reminder step had to wait too, so the run is checked once more just before the write.
    if (!run->holds())
        co_return false;
    // Stopping the released recurring bill is handed over to go with the write. Done earlier, it
    // would stop the payments even if the save failed at a later step.
    if (!ItemFormRows::writeAsset(record, QStringLiteral("subscription save"), [releasedRbid] {
            if (releasedRbid)
                SubscriptionManagerController::stopRecurringBill(*releasedRbid, Clock::now());
        }))
        co_return false;
    // Forgotten only after a successful write, so that a failed one can still stop the bill at the
    // next try.
    releasing_.reset();
    // Pictures the row no longer names go only now that it is written.
    images_->onRecordSaved();
    // The form takes over what was written, including the event id and the references of the
    // pictures sent.
    extra.replace(values);
    subscription.replace(record);
    showToast(translate(QStringLiteral("操作成功")));
    // Started and not awaited: saving neither waits for the report nor looks at its result.
    QCoro::Task<ResponseBean> report = Apis::usageStats();
    Q_UNUSED(report);
    co_return true;
}

// ---- SubscriptionEditPage ----

namespace {

// The 80 × 80 icon tile: the default picture over "点击选择" without an
// icon, else the icon (a picked file shows from the temporary folder).
class SubscriptionIconTile : public QAbstractButton
{
public:
    explicit SubscriptionIconTile(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("SubscriptionEditIcon"));
        setFixedSize(80, 80);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(translate(QStringLiteral("点击选择")));
        // Pictures load in the background, so the first paint may come before the picture is
        // there. The signal does not say here which one arrived; the tile simply paints again.
        connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    }
    // An empty reference brings back the default picture with its caption.
    void setPicture(const QString &reference)
    {
        reference_ = reference;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // One pixel is left free on each side, which makes the box 78 by 78. The focus ring is 2
        // wide and centred on its edge, so it just fits inside the tile instead of being cut off.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (reference_.isEmpty()) {
            QColor fill = ZyContextExtensions::color87(this);
            fill.setAlphaF(0.06);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(box, 12, 12);
            // The picture takes the box from 14 to 46 below its top, and the caption follows from
            // 50 to 68, so the two do not touch.
            ImageLoader::instance().paint(
                painter, QRectF(box.center().x() - 16, box.top() + 14, 32, 32),
                getImageProvider(QString::fromLatin1(SubscriptionEditController::kDefaultIcon)), ImageFit::contain);
            painter.setFont(styledFont(font(), 11));
            painter.setPen(ZyContextExtensions::color54(this));
            painter.drawText(QRectF(box.left(), box.top() + 50, box.width(), 18), Qt::AlignCenter,
                             translate(QStringLiteral("点击选择")));
        } else {
            paintBillPhotoThumbnail(painter, box, reference_, 12, this);
        }
        // Drawn last, so that the ring lies over the picture.
        if (hasFocus()) {
            painter.setPen(QPen(ZyContextExtensions::tintColor(this), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, 12, 12);
        }
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Adds Return and Enter to the keys QAbstractButton answers by itself.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

private:
    QString reference_;
};

} // namespace

// Builds the fixed parts once: icon, name, plan and remark. The rows that depend on the values go
// into two slots which `rebuildRows` refills, so a rebuild does not destroy the field being typed
// in.
SubscriptionEditPage::SubscriptionEditPage(std::optional<AssetBean> record, bool inDialog, std::function<void()> close,
                                           QWidget *parent)
    : AssetEditorPage(std::move(close), parent)
{
    setObjectName(QStringLiteral("SubscriptionEditPage"));
    // Reads the id from `record`, so it has to stand before the record is moved into the
    // controller below.
    if (record)
        RecordPresenceWatch::attach(
            this,
            {QStringLiteral("assets"), QStringLiteral("aid"), (*record).aid.value_or(0), {}, {QStringLiteral("del")}});
    // The page's address goes into the tag to keep the controllers of two open editors apart. The
    // destructor needs the same tag to remove the right one.
    controllerTag_ = QStringLiteral("subscription_edit_") + QString::number(qHash(quintptr(this)));
    controller_ = &PageControllerRegistry::instance().put(
        controllerTag_, std::make_unique<SubscriptionEditController>(std::move(record)));
    QPointer<SubscriptionEditPage> self(this);
    const bool modify = controller_->isModify();
    const QColor dim = ZyContextExtensions::color54(this);

    QVBoxLayout *column = nullptr;
    QWidget *body = AssetEditorPage::body(inDialog, column);

    // Card 1: icon, name, category, price.
    auto *first = new QWidget;
    auto *firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(0, 12, 0, 4);
    firstColumn->setSpacing(0);
    auto *tile = new SubscriptionIconTile;
    iconTile_ = tile;
    connect(tile, &QAbstractButton::clicked, this, [self] {
        if (self) {
            QCoro::Task<> picking = self->controller_->onImageTap(self);
            Q_UNUSED(picking);
        }
    });
    firstColumn->addWidget(tile, 0, Qt::AlignHCenter);
    firstColumn->addSpacing(6);
    auto *nameRow = new QWidget;
    nameRow->setObjectName(QStringLiteral("SubscriptionEditNameRow"));
    nameRow->setMinimumHeight(50);
    auto *nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(10, 0, 10, 0);
    nameLayout->addWidget(PageKit::text(translate(QStringLiteral("名称")), PageKit::TextLook {.size = 15}));
    name_ = new QLineEdit(controller_->nameText());
    name_->setObjectName(QStringLiteral("SubscriptionEditName"));
    name_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name_->setPlaceholderText(translate(QStringLiteral("输入订阅名称")));
    name_->setFrame(false);
    name_->setAccessibleName(translate(QStringLiteral("名称")));
    name_->setFont(styledFont(name_->font(), 15));
    name_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    // `textEdited` fires for typing but not for `setText`, so the name written by `rebuildRows`
    // does not come back as an edit.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString &text) { controller_->setName(text); });
    connect(name_, &QLineEdit::returnPressed, name_, [this] { name_->clearFocus(); });
    nameLayout->addWidget(name_, 1);
    firstColumn->addWidget(nameRow);
    firstRows_ = FormRows::rowSlot(firstColumn);
    column->addWidget(new ZyCard(first));

    // Card 2: the plan and what it asks for.
    auto *second = new QWidget;
    auto *secondColumn = new QVBoxLayout(second);
    secondColumn->setContentsMargins(0, 4, 0, 4);
    secondColumn->setSpacing(0);
    auto *planRow = new QWidget;
    planRow->setMinimumHeight(50);
    auto *planLayout = new QHBoxLayout(planRow);
    planLayout->setContentsMargins(10, 0, 10, 0);
    planLayout->addWidget(PageKit::text(translate(QStringLiteral("订阅方案")), PageKit::TextLook {.size = 15}));
    planLayout->addStretch(1);
    ZySlidingControlOptions planOptions;
    planOptions.mini = true;
    planOptions.height = 30;
    planOptions.fixedWidth = 76;
    plan_ = new ZySlidingControl(
        controller_->extra.get().type(),
        [self](const QVariant &value) {
            if (self)
                self->controller_->setType(value.toInt());
        },
        {{0, translate(QStringLiteral("周期订阅"))}, {1, translate(QStringLiteral("永久有效"))}}, planOptions);
    plan_->setObjectName(QStringLiteral("SubscriptionEditPlan"));
    plan_->setAccessibleName(translate(QStringLiteral("订阅方案")));
    planLayout->addWidget(plan_);
    secondColumn->addWidget(planRow);
    planRows_ = FormRows::rowSlot(secondColumn);
    column->addWidget(new ZyCard(second));

    // Card 3: the remark.
    auto *third = new QWidget;
    auto *thirdColumn = new QVBoxLayout(third);
    thirdColumn->setContentsMargins(12, 8, 12, 8);
    remark_ = ItemFormRows::remarkField(controller_->remarkText(), QStringLiteral("SubscriptionEditRemark"), 14);
    // Each change of the text goes through the record and rebuilds the rows. The remark field
    // stands outside the slots, so the cursor stays where it is.
    connect(remark_, &QPlainTextEdit::textChanged, this, [this] { controller_->setRemark(remark_->toPlainText()); });
    thirdColumn->addWidget(remark_);
    column->addWidget(new ZyCard(third));

    mountFrame(body, column, inDialog, modify,
               {.title = translate(modify ? QStringLiteral("编辑订阅") : QStringLiteral("添加订阅")),
                .action = translate(modify ? QStringLiteral("保存") : QStringLiteral("添加")),
                .stem = QStringLiteral("SubscriptionEdit"),
                .tail = 80},
               editorSaveAction(this));

    // Connected only after the tile, the name, the plan and both slots exist, because
    // `rebuildRows` uses them without checking for null. The first call fills the slots from the
    // starting record.
    connect(&controller_->subscription, &ObservableBase::changed, this, [this] { rebuildRows(); });
    connect(&controller_->categoryOptions, &ObservableBase::changed, this, [this] { rebuildRows(); });
    rebuildRows();
    Q_UNUSED(dim);
    name_->setFocus();
}

// Runs before the base class deletes the child widgets, so the queries end before the labels they
// write to. The controller is removed last.
SubscriptionEditPage::~SubscriptionEditPage()
{
    billQuery_.reset();
    recycleQuery_.reset();
    PageControllerRegistry::instance().remove(controllerTag_);
}

// The builder keeps its own copy of the record, as it may run after the caller's has gone. An
// empty record opens a blank editor.
QCoro::Task<> SubscriptionEditPage::open(QWidget *context, std::optional<AssetBean> record)
{
    ResponsivePushPageBuilder builder = [record](int, bool isDialog, std::function<void()> close) -> QWidget * {
        return new SubscriptionEditPage(record, isDialog, std::move(close));
    };
    co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), true,
                                                    ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
}

QCoro::Task<> SubscriptionEditPage::show(QWidget *context)
{
    // Both the library's answer and the delayed call come later, so each holds the caller in a
    // QPointer and not as a bare pointer.
    QPointer<QWidget> caller(context);
    co_await SubscriptionIconChooseSheet::show(context, [caller](std::optional<SubscriptionIcon> icon) {
        const std::optional<AssetBean> record = SubscriptionEditController::recordFor(icon);
        // After the library's frame, while the caller still stands.
        QTimer::singleShot(0, [caller, record] {
            if (!caller)
                return;
            QCoro::Task<> opening = SubscriptionEditPage::open(caller, record);
            Q_UNUSED(opening);
        });
    });
}

// Brings the page in line with the controller: updates the fixed widgets, then empties both slots
// and fills them with the rows the present values call for. It runs after each change of the
// record, typing included, so it should stay cheap and must not change the record itself.
void SubscriptionEditPage::rebuildRows()
{
    QPointer<SubscriptionEditPage> self(this);
    SubscriptionEditController *c = controller_;
    // These references point into the observables. Nothing below may replace either of them before
    // the last use; the row callbacks are fine, as they run later.
    const AssetBean &record = c->subscription.get();
    const SubscriptionExtra &values = c->extra.get();
    // Read at each theme switch: the editor stays open across one.
    const ThemeColor dim = ZyContextExtensions::color54;
    const QStringList photos = record.photoUrls();
    static_cast<SubscriptionIconTile *>(iconTile_)->setPicture(photos.isEmpty() ? QString() : photos.first());
    // A focused field is left alone, since `setText` would move the cursor while the user types.
    // Otherwise the field takes over what changed elsewhere, such as a name trimmed by the checks.
    if (name_->text() != record.name && !name_->hasFocus())
        name_->setText(record.name);
    plan_->setValue(values.type());
    // Keep the focused row focused across the rebuild.
    const QString focusedRow = rows_.focused();
    // Forgets the old rows before the layouts delete them. Rows are known by title, so a row has
    // to keep its title from one pass to the next to get the focus back.
    rows_.clear();

    // Wraps a step of the controller into a tap callback. The step receives the controller and the
    // page as arguments, so the small functions below need no captures that could go stale.
    const auto tap = ItemFormRows::stepTap(this, &SubscriptionEditPage::controller_);
    // Adds a row with an arrow to the given slot and registers it under its title, which the
    // restoring of the focus at the end relies on.
    const auto row = [&](QVBoxLayout *into, const QString &title, QWidget *trailing, std::function<void()> onTap) {
        MyListTile *tile = FormRows::arrowRow(title, trailing, std::move(onTap), QStringLiteral("SubscriptionEditRow"));
        into->addWidget(tile);
        rows_.add(title, tile);
        return tile;
    };

    PageKit::clearLayout(firstRows_);
    row(firstRows_, translate(QStringLiteral("类别")),
        PageKit::text(values.category().value_or(QString()), PageKit::TextLook {.size = 15, .color = dim}),
        tap([](SubscriptionEditController *ctl, QWidget *page) { return ctl->onCategoryTap(page); }));
    auto *price = new QWidget;
    auto *priceLayout = new QHBoxLayout(price);
    priceLayout->setContentsMargins(0, 0, 0, 0);
    priceLayout->setSpacing(8);
    auto *currency = new ZyCupertinoButton(
        PageKit::text(values.currency(),
                      PageKit::TextLook {.size = 14, .weight = QFont::Bold, .color = ZyContextExtensions::tintColor}),
        tap([](SubscriptionEditController *ctl, QWidget *page) { return ctl->onCurrencyTap(page); }));
    currency->setObjectName(QStringLiteral("SubscriptionEditCurrency"));
    currency->setAccessibleName(values.currency());
    priceLayout->addWidget(currency);
    QLabel *amount = PageKit::text(NumExtension::numCurrencyWithCode(record.unitPrice, values.currency(), true),
                                   PageKit::TextLook {.size = 15, .weight = QFont::DemiBold});
    amount->setObjectName(QStringLiteral("SubscriptionEditPrice"));
    priceLayout->addWidget(amount);
    row(firstRows_, translate(QStringLiteral("订阅价格")), price,
        tap([](SubscriptionEditController *ctl, QWidget *) { return ctl->onPriceTap(); }));

    PageKit::clearLayout(planRows_);
    // The labels these queries wrote to have just been cleared away. A new query is opened below
    // only for a link that is shown.
    billQuery_.reset();
    recycleQuery_.reset();
    // Used for the permanent plan and for a periodic one without renewal. `linkedBill` gets
    // `billQuery_` to work with, so it must have been reset before.
    const auto billRow = [&] {
        QLabel *linked
            = ItemFormRows::linkedBill(record.rid, dim, billQuery_, QStringLiteral("subscription linked bill"));
        linked->setObjectName(QStringLiteral("SubscriptionEditBillLinked"));
        row(planRows_, translate(QStringLiteral("关联账单")), linked,
            tap([](SubscriptionEditController *ctl, QWidget *page) { return ctl->onAttachBillTap(page); }));
    };
    // Without a start date the row shows the present time, though nothing is stored yet.
    const QString startText = formatDate(c->startOrNow(), true);
    const auto startRow = [&] {
        row(planRows_, translate(QStringLiteral("订阅时间")),
            PageKit::text(startText, PageKit::TextLook {.size = 15, .color = dim}),
            tap([](SubscriptionEditController *ctl, QWidget *page) { return ctl->onStartDateTap(page); }));
    };
    // A permanent plan asks for the start and a bill. A periodic one shows cycle, start, perhaps
    // the end, the renewal switch, and then either the recurring bill or the single bill,
    // depending on that switch.
    if (values.type() != 0) {
        startRow();
        billRow();
    } else {
        const bool renewing = values.autoRenew() == true;
        row(planRows_, translate(QStringLiteral("订阅周期")),
            PageKit::text(values.recycleDescription(), PageKit::TextLook {.size = 15, .color = dim}),
            tap([](SubscriptionEditController *ctl, QWidget *page) { return ctl->onRecycleTap(page); }));
        startRow();
        // With renewal on, a fixed cycle computes its own end, so the row is left out. A custom
        // cycle needs it even then, because the end sets the length: monthly with renewal hides
        // the row, custom with renewal shows it.
        if (values.recycle() == 0 || !renewing) {
            const std::optional<QDateTime> end = values.endDate();
            row(planRows_, translate(QStringLiteral("到期时间")),
                PageKit::text(end ? formatDate(*end, true) : QString(), PageKit::TextLook {.size = 15, .color = dim}),
                tap([](SubscriptionEditController *ctl, QWidget *page) { return ctl->onEndDateTap(page); }));
        }
        auto *autoRow = new QWidget;
        autoRow->setMinimumHeight(50);
        auto *autoLayout = new QHBoxLayout(autoRow);
        autoLayout->setContentsMargins(10, 0, 10, 0);
        autoLayout->addWidget(PageKit::text(translate(QStringLiteral("自动续费")), PageKit::TextLook {.size = 15}));
        autoLayout->addStretch(1);
        auto *toggle = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                if (self)
                    self->controller_->setAutoRenew(on);
            },
            std::nullopt, renewing);
        toggle->setObjectName(QStringLiteral("SubscriptionEditAutoRenew"));
        toggle->setAccessibleName(translate(QStringLiteral("自动续费")));
        autoLayout->addWidget(toggle);
        planRows_->addWidget(autoRow);
        // The switch is registered by hand, since it is not built by `row`. Toggling it rebuilds
        // the rows, and without this entry the keyboard focus would be lost with the old switch.
        rows_.add(translate(QStringLiteral("自动续费")), toggle);
        if (renewing) {
            QLabel *linked = PageKit::text(QString(), PageKit::TextLook {.size = 15, .color = dim});
            linked->setObjectName(QStringLiteral("SubscriptionEditRecycleLinked"));
            // The label starts empty, and only an id of 1 or more is looked up.
            if (values.rbid().value_or(0) >= 1) {
                try {
                    recycleQuery_ = dbInstance().dao<RecycleBillDao>().findRecycleBillWithLidAsStream(*values.rbid());
                    QPointer<QLabel> target(linked);
                    recycleQuery_->listen(linked, [target](const std::optional<RecycleBillBean> &recycle) {
                        // A recurring bill deleted elsewhere empties the label although the form
                        // still holds its id; `onAttachRecycleBillTap` clears that link at the
                        // next tap.
                        if (target)
                            target->setText(recycle ? translate(QStringLiteral("已关联")) : QString());
                    });
                } catch (const std::exception &error) {
                    // A failing lookup costs only the label text. The row is still added below and
                    // can be tapped.
                    logError(QStringLiteral("subscription linked recurring bill"), error);
                }
            }
            row(planRows_, translate(QStringLiteral("关联周期账单")), linked,
                tap([](SubscriptionEditController *ctl, QWidget *page) { return ctl->onAttachRecycleBillTap(page); }));
        } else {
            billRow();
        }
    }
    // Comes last, when the rows of this pass are registered.
    rows_.refocus(focusedRow);
}

// Not a coroutine itself: it passes on the task of `saveAndLeaveEditor`, which gets the controller
// to save with and the callback to close with.
QCoro::Task<> SubscriptionEditPage::save()
{
    return saveAndLeaveEditor(this, controller_, close_);
}
