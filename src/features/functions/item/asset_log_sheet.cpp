/*
 * Edits one stock log or use log of an item: a controller holds the entry as an observable value,
 * and two sheets draw their rows from it and send taps back. An edit copies the log, changes the
 * copy and replaces the value; the sheets listen for that and build their rows again, so they keep
 * no entry of their own. Steps that open a dialog wait for the answer and check that the
 * controller still exists before they write. Saving checks the entry, uploads the photos, then
 * writes the log and the item's totals in one transaction. The trade kind is 2 for an expense and
 * 1 for an income, and a save stores an income's amount as negative.
 */
#include "features/functions/item/asset_log_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/bill_query_filter.h"
#include "core/db/app_database.h"
#include "core/db/beans/asset_extra.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/daos/asset_log_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/book_manager.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/item/item_detail_controller.h"
#include "features/functions/item/item_form_rows.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/editor_leave.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/bill_image_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/select_bill_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_number_input.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One ready-made log type. The two optional fields prefill a new entry; an empty one leaves that
// part of the entry unset.
struct LogPreset
{
    // Untranslated UTF-8 text. commonReasons translates it, so the translated text is what ends up
    // in the log.
    const char *reason;
    // Signed stock change: -1 takes one piece out, 1 puts one in, and empty proposes no change.
    std::optional<double> quantity;
    // Trade kind: selling is 1 because money comes in, buying is 2, and empty means that no money
    // is involved.
    std::optional<qint64> income;
};

// The order here is the order in the type dialog. A type without a case, such as 3, gives an empty
// list, which leaves the user the custom logs and the free text entry.
QList<LogPreset> presetsOfType(qint64 type)
{
    // Both constants are empty. The two names tell a missing trade kind from a missing stock
    // change in the tables below.
    const std::optional<qint64> none;
    const std::optional<double> still;
    switch (type) {
    case 2:
        return {{"卖出", -1.0, 1},     {"买入", 1.0, 2},          {"借出1", -1.0, none}, {"归还", 1.0, none},
                {"维修", still, none}, {"报废/丢失", -1.0, none}, {"赠送", -1.0, none}};
    case 4:
        return {
            {"卖出", -1.0, 1}, {"买入", 1.0, 2}, {"借出", -1.0, none}, {"归还", 1.0, none}, {"报废/丢失", -1.0, none}};
    case 5:
        return {{"使用", -1.0, none}, {"过期", -1.0, none}, {"赠送", -1.0, none}};
    case 6:
        return {{"买入", 1.0, 2}, {"服用", -1.0, none}, {"过期", -1.0, none}, {"赠送", -1.0, none}};
    case 7:
        return {{"买入", 1.0, 2}, {"食用", -1.0, none}, {"过期", -1.0, none}, {"赠送", -1.0, none}};
    case 8:
        return {{"卖出", -1.0, 1},   {"买入", 1.0, 2},      {"借出", -1.0, none},
                {"归还", 1.0, none}, {"阅读", still, none}, {"赠送", -1.0, none}};
    default:
        return {};
    }
}

// Each value is an index into `choices`, so a caller must look the answer up in the very list it
// passed. Three choices give 0, 1 and 2, and the free text entry gives -1, which fails the
// callers' range check and so leads them on to the text dialog.
QVariantList logChoiceEntries(const QList<AssetLog> &choices, const QWidget *place)
{
    QVariantList entries;
    for (int index = 0; index < choices.size(); ++index)
        entries << QVariantMap {{QStringLiteral("title"), choices.at(index).reason.value_or(QString())},
                                {QStringLiteral("value"), index}};
    entries << QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("自定义"))},
                            {QStringLiteral("value"), -1},
                            {QStringLiteral("color"), ZyContextExtensions::foregroundColor(place)}};
    return entries;
}

// A log without photos gets a word for "none", so the row still has something to show and tap.
QWidget *logPhotosView(const AssetLog &log, const QWidget *)
{
    const QStringList photos = log.photoUrls();
    if (photos.isEmpty())
        return PageKit::text(translate(QStringLiteral("无")),
                             PageKit::TextLook {.size = 15, .color = ZyContextExtensions::color54});
    auto *preview = new BillPhotoPreview(photos, 30, QStringLiteral("loan_add"));
    preview->setMinimumWidth(120);
    return preview;
}

} // namespace

// Turns the presets into unsaved logs of the item: they have no alid, so saving one inserts a row.
// An item without an id gives an aid of 0.
QList<AssetLog> commonReasons(const AssetBean &item)
{
    QList<AssetLog> logs;
    for (const LogPreset &preset : presetsOfType(item.type)) {
        AssetLog log;
        log.aid = item.aid.value_or(0);
        // Type 1 is a stock log; type 2 is the use log that newUseLog makes.
        log.type = 1;
        log.reason = translate(QString::fromUtf8(preset.reason));
        log.quantity = preset.quantity;
        log.billIncome = preset.income;
        logs.append(log);
    }
    return logs;
}

// ---- AssetLogController ----

AssetLogController::AssetLogController(AssetBean owner, std::optional<AssetLog> start, QList<AssetLog> custom)
    : item(std::move(owner))
    , customLogs(std::move(custom))
    , images_(std::make_unique<BillImageMixin>())
{
    // A given log is edited as a copy. Without one, a new stock log is started that has neither
    // reason nor quantity.
    AssetLog made;
    if (start) {
        made = *start;
    } else {
        made.aid = item.aid.value_or(0);
        made.type = 1;
    }
    // This also covers a given log that has no date, so the date row and a bill made from the log
    // have one to start from.
    if (!made.date)
        made.date = Clock::now();
    log.replace(std::move(made));
}

// BillImageMixin is a complete type here, which the unique_ptr needs in order to delete it.
AssetLogController::~AssetLogController() = default;

// Derives the trade kind and the state of the trade switch from the log as it was given. A stored
// amount of -30 gives kind 1 and one of 30 gives kind 2, both with the switch on; an amount of
// exactly 0 falls to kind 1.
void AssetLogController::onInit()
{
    AssetLog current = log.get();
    if (current.amount && (current.alid || !current.billIncome)) {
        // A stored log keeps no kind: its amount's sign gives it. So does a
        // copy, whose kind was not copied, so its amount is not dropped.
        hasTransaction.replace(true);
        current.billIncome = *current.amount > 0 ? 2 : 1;
    } else {
        // Here the kind decides alone: a new log from a buying preset opens with the switch on
        // although it has no amount yet, and a stored log without amount or kind opens with it
        // off.
        hasTransaction.replace(current.billIncome.has_value());
    }
    // These are the photos the stored log had before editing, which onSave hands to uploadImages
    // beside the edited list. A log without an alid does not fill the list, even if it came with
    // photos.
    if (current.alid)
        initialPhotos = current.photoUrls();
    log.replace(std::move(current));
}

// The common way for the setters to write. All fields a step touches become visible in one
// replace, so listeners do not see a half-changed entry. A step must not call change itself,
// because the outer replace would overwrite the inner result.
void AssetLogController::change(const std::function<void(AssetLog &)> &step)
{
    AssetLog changed = log.get();
    step(changed);
    log.replace(std::move(changed));
}

// Presets come first, then the custom logs. The check runs against the growing list, so a reason
// that two custom logs share appears once. A custom log is added whole, so its amount, quantity
// and remark can reach applyChoice.
QList<AssetLog> AssetLogController::typeChoices() const
{
    QList<AssetLog> choices = commonReasons(item);
    for (const AssetLog &custom : customLogs) {
        const bool known = std::any_of(choices.begin(), choices.end(),
                                       [&](const AssetLog &entry) { return entry.reason == custom.reason; });
        if (!known)
            choices.append(custom);
    }
    return choices;
}

// The reason and the kind are replaced, while quantity and remark are filled in just where the
// entry has none. With a quantity of -3 and an amount of -20, choosing a buying preset (quantity
// 1, kind 2) keeps -3, turns the amount into 20 and sets kind 2.
void AssetLogController::applyChoice(const AssetLog &chosen)
{
    const bool kind = chosen.billIncome.has_value();
    change([&](AssetLog &entry) {
        entry.reason = chosen.reason;
        // The sign is dropped because the new kind now tells the direction; onSave puts the minus
        // back for kind 1.
        if (!entry.amount)
            entry.amount = chosen.amount;
        else
            entry.amount = std::abs(*entry.amount);
        // A quantity of 0 counts as set and is kept. An absent one is filled.
        if (!entry.quantity)
            entry.quantity = chosen.quantity;
        if (entry.remark.value_or(QString()).isEmpty())
            entry.remark = chosen.remark;
        entry.billIncome = chosen.billIncome;
    });
    // The stock sheet shows its trade rows by this flag and not by billIncome, so the two have to
    // be set together.
    hasTransaction.replace(kind);
}

// Takes the signed change as it is. The use sheet brings its count to a whole number of at least 1
// before it calls this.
void AssetLogController::setQuantity(double quantity)
{
    change([&](AssetLog &entry) { entry.quantity = quantity; });
}

// Switching on starts with kind 2. Switching off clears the kind but leaves the amount in the
// entry, where onSave drops it; switching off and on again before a save therefore brings the
// amount back.
void AssetLogController::setTransaction(bool on)
{
    change([&](AssetLog &entry) { entry.billIncome = on ? std::optional<qint64>(2) : std::nullopt; });
    hasTransaction.replace(on);
}

void AssetLogController::setIncome(qint64 income)
{
    change([&](AssetLog &entry) { entry.billIncome = income; });
}

// Zero is kept as no amount at all, so the amount row goes blank and applyChoice or
// applyPickedBill may fill it later.
void AssetLogController::setAmount(std::optional<double> amount)
{
    change(
        [&](AssetLog &entry) { entry.amount = amount && !DoubleExtension::isZero(*amount) ? amount : std::nullopt; });
}

void AssetLogController::setCost(bool on)
{
    change([&](AssetLog &entry) { entry.cost = on; });
}

// Date, link and kind are taken over from the bill, but an amount already entered wins over the
// bill's. The kind has to follow the bill because onSave refuses a log whose kind differs from
// that of its linked bill.
void AssetLogController::applyPickedBill(const BillBean &bill)
{
    change([&](AssetLog &entry) {
        entry.date = bill.billTime;
        entry.rid = bill.rid;
        if (!entry.amount || DoubleExtension::isZero(*entry.amount))
            entry.amount = bill.amount;
        entry.billIncome = bill.income == BillKind::expense ? 2 : 1;
    });
}

// Asks for the type before the sheet opens. Dismissing either dialog does not cancel: it returns a
// log without a reason, and the sheet opens with that. `item` and `customLogs` are references and
// are read before the first co_await; reading them later would rely on the caller keeping them
// alive.
QCoro::Task<AssetLog> chooseNewStockLog(QWidget *context, const AssetBean &item, const QList<AssetLog> &customLogs)
{
    QList<AssetLog> choices = commonReasons(item);
    for (const AssetLog &custom : customLogs) {
        // Here the type has to match as well as the reason, unlike in typeChoices, so a custom log
        // with a preset's reason but another type is still offered.
        const bool known = std::any_of(choices.begin(), choices.end(), [&](const AssetLog &entry) {
            return entry.reason == custom.reason && entry.type == custom.type;
        });
        if (known)
            continue;
        // A new log takes over the type, reason and cost flag. The custom log's quantity, amount,
        // photos and remark stay behind.
        AssetLog made;
        made.aid = item.aid.value_or(0);
        made.type = custom.type;
        made.reason = custom.reason;
        made.cost = custom.cost;
        choices.append(made);
    }
    AssetLog blank;
    blank.aid = item.aid.value_or(0);
    blank.type = 1;
    const std::optional<QVariant> answer = co_await showActionSheetDialog(
        context, translate(QStringLiteral("日志类型")), logChoiceEntries(choices, context));
    if (!answer || !answer->isValid())
        co_return blank;
    const int index = answer->toInt();
    if (index >= 0 && index < choices.size())
        co_return choices.at(index);
    const std::optional<QString> typed = co_await showTextFieldDialog(translate(QStringLiteral("日志类型")),
                                                                      translate(QStringLiteral("请输入日志类型")));
    if (typed) {
        // Input of nothing but spaces trims to an empty reason, which onSave refuses until a type
        // is chosen.
        blank.reason = typed->trimmed();
    }
    co_return blank;
}

// A listed choice goes through applyChoice and may set kind, quantity, amount and remark too; free
// text changes the reason alone. The choices are held in a local list so that the answered index
// still fits after the wait.
QCoro::Task<> AssetLogController::onLogTypeTap(QWidget *context)
{
    const QList<AssetLog> choices = typeChoices();
    // The controller can be destroyed while a dialog is open. The QPointer is null from then on,
    // so it has to be tested after each co_await before a member is used; the other tap handlers
    // follow the same pattern.
    QPointer<AssetLogController> self(this);
    const std::optional<QVariant> answer = co_await showActionSheetDialog(
        context, translate(QStringLiteral("日志类型")), logChoiceEntries(choices, context));
    if (!self || !answer || !answer->isValid())
        co_return;
    const int index = answer->toInt();
    if (index >= 0 && index < choices.size()) {
        applyChoice(choices.at(index));
        co_return;
    }
    const std::optional<QString> typed = co_await showTextFieldDialog(translate(QStringLiteral("日志类型")),
                                                                      translate(QStringLiteral("请输入日志类型")));
    if (self && typed)
        change([&](AssetLog &entry) { entry.reason = typed->trimmed(); });
}

// Dismissing the picker returns no date and leaves the old one in place.
QCoro::Task<> AssetLogController::onLogDateTap(QWidget *context)
{
    QPointer<AssetLogController> self(this);
    const std::optional<QDateTime> chosen = co_await DatePickerSheet::show(context, log.get().date, false, true);
    if (self && chosen)
        change([&](AssetLog &entry) { entry.date = *chosen; });
}

QCoro::Task<> AssetLogController::onLogPhotoTap(QWidget *context)
{
    QPointer<AssetLogController> self(this);
    // The callback tells images_ about a picked file separately from the final list, and it can be
    // called after the controller has gone, so it does its own check.
    const std::optional<QStringList> photos
        = co_await BillImageChooseSheet::show(context, log.get().photoUrls(), [self](const QString &path) {
              if (self)
                  self->images_->notePickedFile(path);
          });
    if (self && photos)
        change([&](AssetLog &entry) {
            // The paths are kept as one comma-joined string, and an empty list becomes no value
            // instead of an empty string.
            entry.photos = photos->isEmpty() ? std::nullopt : std::optional<QString>(photos->join(QLatin1Char(',')));
        });
}

QCoro::Task<> AssetLogController::onLogRemarkTap()
{
    TextFieldDialogOptions options;
    options.defaultText = log.get().remark.value_or(QString());
    options.maxLines = 5;
    options.showExpandButton = true;
    QPointer<AssetLogController> self(this);
    const std::optional<QString> typed = co_await showTextFieldDialog(translate(QStringLiteral("备注")),
                                                                      translate(QStringLiteral("请输入备注")), options);
    // The text is kept as typed. Trimming waits for onSave, so opening the dialog again before a
    // save shows the same text.
    if (self && typed)
        change([&](AssetLog &entry) { entry.remark = *typed; });
}

QCoro::Task<> AssetLogController::onAmountTap()
{
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("金额"));
    request.placeholder = translate(QStringLiteral("点击输入..."));
    request.def = log.get().amount;
    request.digit = 2;
    request.calcutelate = true;
    QPointer<AssetLogController> self(this);
    const std::optional<double> value = co_await showNumberDialog(request);
    // The dialog can calculate, so a result that is infinite or not a number is ignored. Entering
    // 0 passes and clears the amount in setAmount.
    if (self && value && std::isfinite(*value))
        setAmount(*value);
}

// The answers are 1 for making a bill, 2 for picking one, 3 for removing the link and 4 for
// showing the linked bill. The link changes in the edited entry; the log's row in the database
// follows when onSave runs.
QCoro::Task<> AssetLogController::onAttachBillTap(QWidget *context)
{
    QPointer<AssetLogController> self(this);
    const std::optional<int> answer = co_await ItemFormRows::chooseBillLink(context, log.get().rid.has_value());
    if (!self || !answer)
        co_return;
    // An entry without a kind is treated as an expense, both for the new bill and for the filter
    // of the picker.
    const int kind = int(log.get().billIncome.value_or(2));
    switch (*answer) {
    case 1: {
        BillBean bill;
        bill.amount = 0;
        // A stored income has a negative amount, while the bill gets its direction from `income`.
        // An amount of -20 with kind 1 therefore starts a bill of 20.
        bill.setAmount(std::abs(log.get().amount.value_or(0)));
        bill.billTime = log.get().date;
        bill.income = kind;
        BillEditPageArgs args;
        args.bill = bill;
        args.pinIncome = true;
        const std::optional<BillBean> saved = co_await BillEditPage::show(context, args);
        // Without an id there is nothing to link to, so such a result is ignored.
        if (self && saved && saved->rid) {
            change([&](AssetLog &entry) {
                // The link and the kind are taken over, but not the amount or date, even if they
                // were changed in the bill page. Picking an existing bill goes through
                // applyPickedBill, which does take over the date and may fill the amount.
                entry.rid = saved->rid;
                entry.billIncome = saved->income == BillKind::expense ? 2 : 1;
            });
            showToast(translate(QStringLiteral("关联账单已添加")));
        }
        break;
    }
    case 2: {
        BillQueryFilter filter;
        // The search covers the local books; one without an id has nothing to filter by and is
        // skipped.
        for (const BillBookBean &book : BookManager::instance().localBooks())
            if (book.bid)
                filter.bids << *book.bid;
        filter.income = kind;
        filter.range = BillDateRange {};
        filter.includeSubType = true;
        filter.chartIncomeList = false;
        const std::optional<BillBean> picked = co_await SelectBillSheet::show(filter);
        if (self && picked)
            applyPickedBill(*picked);
        break;
    }
    case 3:
        // Just the link goes. Kind, amount and date stay as they are, including values that came
        // from the bill.
        change([](AssetLog &entry) { entry.rid.reset(); });
        showToast(translate(QStringLiteral("已取消关联")));
        break;
    case 4:
        co_await BillDetailSheet::show(context, log.get().rid.value_or(0));
        break;
    default:
        break;
    }
}

// Reads the log's row from the database, because `log` already holds the edits and cannot tell
// what the item's totals were based on. Returns nothing for a new log or when the row is gone.
std::optional<AssetLog> AssetLogController::getOriginalLog() const
{
    if (!log.get().alid)
        return std::nullopt;
    const QList<SqlRow> rows = dbInstance().database().rawQuery(
        QStringLiteral("SELECT * FROM asset_log WHERE alid = ?1"), {SqlValue(*log.get().alid)});
    if (rows.isEmpty())
        return std::nullopt;
    return AssetLogDao::fromRow(rows.first());
}

// Returns true only once the log and the totals are written. The checks come first and the upload
// next, so a refused or failed step leaves the database as it was. The work is done on a local
// entry, and `log` sees the tidied version shortly before the write.
QCoro::Task<bool> AssetLogController::onSave()
{
    // A second tap while the upload is still waiting ends here. Without the flag a new log could
    // be inserted twice.
    if (saving_)
        co_return false;
    saving_ = true;
    QPointer<AssetLogController> self(this);
    // Exits after this point return through `finish`, so that the next save is not blocked. The
    // one exception is the exit for a destroyed controller, which has no flag left to reset.
    const auto finish = [self](bool result) {
        if (self)
            self->saving_ = false;
        return result;
    };
    AssetLog entry = log.get();
    // Use logs have type 2 and their sheet offers no reason, so they are exempt.
    if (entry.type != 2 && entry.reason.value_or(QString()).isEmpty()) {
        showToast(translate(QStringLiteral("请选择日志类型")));
        co_return finish(false);
    }
    AppDatabase &db = dbInstance();
    // The item is read afresh because `item` is the copy handed over when the sheet was made, and
    // its stock may have changed since.
    const std::optional<AssetBean> row = db.dao<AssetBeanDao>().assetOf(item.aid.value_or(0));
    if (!row) {
        showToast(translate(QStringLiteral("物品不存在")));
        co_return finish(false);
    }
    double previous = 0;
    if (const std::optional<AssetLog> original = getOriginalLog())
        previous = original->quantity.value_or(0);
    // The stored log's own effect is taken out before the new one is added. With a quantity of 2,
    // nothing consumed, an old change of -1 and a new one of -3, the result is 2 + 1 - 3 = 0 and
    // passes; a new log of -3 on the same item gives -1 and is refused.
    const double stock = row->quantity + row->consumed.value_or(0) - previous + entry.quantity.value_or(0);
    // A result slightly below zero that isZero counts as zero is let through, so rounding of
    // fractional quantities does not block a save.
    if (stock < 0 && !DoubleExtension::isZero(stock)) {
        showToast(translate(QStringLiteral("库存不足")));
        co_return finish(false);
    }
    // The bill may have been deleted since it was linked. The link is then dropped and the save
    // goes on, while a bill of the other kind, or a linked log without a kind, stops it.
    if (entry.rid) {
        const std::optional<BillBean> bill = BillController::instance().billOf(*entry.rid);
        if (!bill) {
            entry.rid.reset();
        } else if (!entry.billIncome || bill->income != *entry.billIncome) {
            showToast(translate(QStringLiteral("账单收支类型与日志收支类型不一致")));
            co_return finish(false);
        }
    }
    // The upload waits, so it is done before the transaction opens. If it fails, nothing has been
    // written and the edited log keeps its photo list.
    try {
        entry.photos
            = co_await images_->uploadImages(entry.photoUrls(), initialPhotos, std::nullopt, QStringLiteral("item"));
    } catch (const AppException &error) {
        if (self)
            showToast(translate(error.message()));
        co_return finish(false);
    }
    // The sheet may have been closed during the upload. Members are used again from here on, so
    // the save ends without writing the log.
    if (!self)
        co_return false;
    // Without a kind the amount is dropped, which is where switching the trade off takes effect on
    // it. For kind 1 an amount of 20 is stored as -20, the sign from which onInit finds the kind
    // again.
    if (!entry.billIncome)
        entry.amount.reset();
    else if (*entry.billIncome == 1 && entry.amount)
        entry.amount = -std::abs(*entry.amount);
    if (!entry.date)
        entry.date = Clock::now();
    // A remark of spaces alone is stored as no remark.
    const QString remark = entry.remark.value_or(QString()).trimmed();
    entry.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    // The tidied entry goes back before the write, so a retry after a failed write starts from the
    // photo list that uploadImages returned.
    log.replace(entry);
    try {
        // The log and the totals it changes land together: a failing
        // recomputation leaves no log behind for a retry to write twice.
        db.database().transaction([&] {
            // The new id is put in the local entry and reaches `log` after the commit. If the
            // transaction fails, `log` still has no alid, so a retry inserts the row again instead
            // of updating one that was rolled back.
            if (!entry.alid)
                entry.alid = db.dao<AssetLogDao>().insertFn(entry);
            else
                db.dao<AssetLogDao>().updateFn(entry);
            // The totals come after the log's own write, within the same transaction, so they can
            // take the new row into account. They work on a copy because `row` is const.
            AssetBean fresh = row->copy();
            ItemDetailController::updateAsset(fresh);
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("onSave"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return finish(false);
    }
    // Called after the commit, so a log that was rolled back is not reported as saved.
    images_->onRecordSaved();
    // Now `log` carries its id too, and another save from the same controller would update the
    // row.
    log.replace(entry);
    showToast(translate(QStringLiteral("操作成功")));
    co_return finish(true);
}

// ---- AssetLogSheet ----

namespace {

// Both sheets use this bar. In the use sheet its button is the only save control; the stock sheet
// adds a second one below the rows.
QWidget *logSheetTitleBar(const QString &title, const QString &action, std::function<void()> onAction)
{
    auto *bar = new QWidget;
    bar->setFixedHeight(50);
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(16, 0, 8, 0);
    line->addWidget(PageKit::text(title, PageKit::TextLook {.size = 17, .weight = QFont::DemiBold}));
    line->addStretch(1);
    auto *button = new ZyTextButton(PageKit::text(action, PageKit::TextLook {.size = 15}), std::move(onAction));
    button->setObjectName(QStringLiteral("AssetLogSaveAction"));
    line->addWidget(button);
    return bar;
}

} // namespace

// The registry takes the controller over, and the sheet keeps a plain pointer and a tag to remove
// it by. The tag is made from the sheet's address, so that sheets open at the same time do not
// share one. The rows are not built here: a virtual call from this constructor would not reach the
// derived class, so the derived constructors call rebuild themselves.
AssetLogSheetBase::AssetLogSheetBase(const QString &name, std::unique_ptr<AssetLogController> controller,
                                     QWidget *parent)
    : QWidget(parent)
    , controllerTag_(QStringLiteral("asset_log_") + QString::number(qHash(quintptr(this))))
{
    setObjectName(name);
    controller_ = &PageControllerRegistry::instance().put(controllerTag_, std::move(controller));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(8, 0, 8, 12);
    rows_->setSpacing(8);
    connect(&controller_->log, &ObservableBase::changed, this, [this] { rebuild(); });
}

// A base destructor runs after the derived one, so whatever a derived sheet lets go of in its
// destructor is released while the controller is still registered.
AssetLogSheetBase::~AssetLogSheetBase()
{
    PageControllerRegistry::instance().remove(controllerTag_);
}

QCoro::Task<> AssetLogSheetBase::showSheet(QWidget *context, AssetLogSheetBase *sheet)
{
    ZyDialogOptions options;
    // The sheets draw their own title bar with the save action in it, so the dialog's header is
    // off.
    options.showHeader = false;
    options.constraints = SizeLimits {0, 400, 0, std::numeric_limits<double>::infinity()};
    co_await showZyDialog(context, sheet, options);
}

// A refused or failed save leaves the sheet open with the edits in it. The sheet can also be
// closed while the save waits, hence the check before closing it.
QCoro::Task<> AssetLogSheetBase::save()
{
    QPointer<AssetLogSheetBase> self(this);
    const bool saved = co_await controller_->onSave();
    if (self && saved)
        closeZyDialog(self);
}

AssetLogSheet::AssetLogSheet(AssetBean item, std::optional<AssetLog> log, QList<AssetLog> customLogs, QWidget *parent)
    : AssetLogSheetBase(QStringLiteral("AssetLogSheet"),
                        std::make_unique<AssetLogController>(std::move(item), std::move(log), std::move(customLogs)),
                        parent)
{
    // The base listens to `log` alone. This sheet's trade rows depend on the switch as well, so it
    // rebuilds for that too.
    connect(&controller_->hasTransaction, &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
}

AssetLogSheet::~AssetLogSheet()
{
    // The bill's watch goes before the controller it reports to.
    billQuery_.reset();
}

// A given log opens directly; without one the type is asked for first. The item and the logs are
// taken by value because this coroutine outlives the call that started it.
QCoro::Task<> AssetLogSheet::show(QWidget *context, AssetBean item, std::optional<AssetLog> log,
                                  QList<AssetLog> customLogs)
{
    // The calling widget can be destroyed while the type dialog is open, and the sheet is then not
    // shown.
    QPointer<QWidget> caller(context);
    if (!log)
        log = co_await chooseNewStockLog(context, item, customLogs);
    if (!caller)
        co_return;
    co_await showSheet(caller, new AssetLogSheet(std::move(item), std::move(log), std::move(customLogs)));
}

// Throws all rows away and builds them from the current entry, so a row cannot show an older value
// than the controller holds. It runs again on changes to the log or the switch, so nothing that
// must last may be kept in the row widgets.
void AssetLogSheet::rebuild()
{
    // The watch was set up together with the label of the linked bill, so it has to stop before
    // that label is cleared away.
    billQuery_.reset();
    PageKit::clearLayout(rows_);
    // This holds the tiles just cleared from the layout, so it is emptied before `add` fills it
    // again.
    named_.clear();
    QPointer<AssetLogSheet> self(this);
    AssetLogController *c = controller_;
    const AssetLog entry = c->log.get();
    const bool modify = c->isModify();
    const QColor dim = ZyContextExtensions::color54(this);
    const QString unit = translate(c->item.extraInfo()->unit());
    // Turns a controller coroutine into a plain callback. Dropping the Task does not stop the
    // coroutine in QCoro: it runs on by itself, so its steps have to check their own pointers
    // after waiting.
    const auto tap = [self](auto step) {
        return [self, step] {
            if (self) {
                QCoro::Task<> running = step(self->controller_, self.data());
                Q_UNUSED(running);
            }
        };
    };
    // The title bar and the button at the bottom share this action, so both save in the same way.
    const std::function<void()> saveTap = editorSaveAction(this);
    rows_->addWidget(logSheetTitleBar(translate(modify ? QStringLiteral("编辑日志") : QStringLiteral("添加日志")),
                                      translate(modify ? QStringLiteral("保存") : QStringLiteral("添加")), saveTap));
    // Starts a new card and returns its column. The card joins the sheet at once, so cards appear
    // in the order of these calls.
    const auto group = [&] {
        auto *holder = new QWidget;
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(0);
        rows_->addWidget(new ZyCard(holder));
        return column;
    };
    // Each tile is also filed under its translated title. Rows whose trailing widget takes the
    // input itself, such as the switches, pass an empty tap action.
    const auto add = [&](QVBoxLayout *into, const QString &title, QWidget *trailing, std::function<void()> onTap,
                         const QString &subtitle = QString()) {
        QWidget *tile = ItemFormRows::row(title, trailing, std::move(onTap), subtitle);
        into->addWidget(tile);
        named_.add(title, tile);
    };
    QVBoxLayout *first = group();
    add(first, translate(QStringLiteral("日志类型")),
        PageKit::text(entry.reason.value_or(QString()), PageKit::TextLook {.size = 15, .color = dim}),
        tap([](AssetLogController *ctl, QWidget *page) { return ctl->onLogTypeTap(page); }));
    add(first, translate(QStringLiteral("操作时间")),
        PageKit::text(formatDate(entry.date.value_or(Clock::now()), true),
                      PageKit::TextLook {.size = 15, .color = dim}),
        tap([](AssetLogController *ctl, QWidget *page) { return ctl->onLogDateTap(page); }));
    add(first, translate(QStringLiteral("附图")), logPhotosView(entry, this),
        tap([](AssetLogController *ctl, QWidget *page) { return ctl->onLogPhotoTap(page); }));
    QLabel *remark = PageKit::text(entry.remark.value_or(QString()), PageKit::TextLook {.size = 15, .color = dim});
    remark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    remark->setMaximumWidth(220);
    add(first, translate(QStringLiteral("备注")), remark,
        tap([](AssetLogController *ctl, QWidget *) { return ctl->onLogRemarkTap(); }));

    QVBoxLayout *second = group();
    auto *stock = new QWidget;
    auto *stockLine = new QHBoxLayout(stock);
    stockLine->setContentsMargins(0, 0, 0, 0);
    ZyNumberInputOptions stepper;
    // Six decimals allow fractional stock. No minimum is set here, unlike in the use sheet,
    // because a negative number takes stock out.
    stepper.decimals = 6;
    stepper.calculator = true;
    stockLine->addWidget(new ZyNumberInput(
        entry.quantity.value_or(0),
        [self](double value) {
            if (self)
                self->controller_->setQuantity(value);
        },
        1, stepper));
    stockLine->addWidget(PageKit::text(unit, PageKit::TextLook {.size = 15, .color = dim}));
    add(second, translate(QStringLiteral("库存调整")), stock, {},
        translate(QStringLiteral("负数为减少库存，正数为增加库存")));
    // The rows below the switch exist just while it is on. Switching it off hides them, but the
    // amount, the link and the cost flag stay in the entry, so they return when it is switched on
    // again.
    const bool transaction = c->hasTransaction.get();
    auto *toggle = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this),
        [self](bool on) {
            if (self)
                self->controller_->setTransaction(on);
        },
        std::nullopt, transaction);
    toggle->setObjectName(QStringLiteral("AssetLogTransaction"));
    toggle->setAccessibleName(translate(QStringLiteral("涉及交易")));
    add(second, translate(QStringLiteral("涉及交易")), toggle, {});
    if (transaction) {
        ZySlidingControlOptions kindOptions;
        kindOptions.mini = true;
        kindOptions.height = 30;
        auto *kind = new ZySlidingControl(
            int(entry.billIncome.value_or(2)),
            [self](const QVariant &value) {
                if (self)
                    self->controller_->setIncome(value.toInt());
            },
            {{2, translate(QStringLiteral("支出"))}, {1, translate(QStringLiteral("收入"))}}, kindOptions);
        kind->setObjectName(QStringLiteral("AssetLogKind"));
        kind->setAccessibleName(translate(QStringLiteral("交易类型")));
        add(second, translate(QStringLiteral("交易类型")), kind, {});
        add(second, translate(QStringLiteral("交易金额")),
            PageKit::text(entry.amount ? NumExtension::numCurrencyWithCode(*entry.amount) : QString(),
                          PageKit::TextLook {.size = 15, .color = dim}),
            tap([](AssetLogController *ctl, QWidget *) { return ctl->onAmountTap(); }));
        QLabel *linked = ItemFormRows::linkedBill(entry.rid, dim, billQuery_, QStringLiteral("log linked bill"));
        linked->setObjectName(QStringLiteral("AssetLogBillLinked"));
        add(second, translate(QStringLiteral("关联账单")), linked,
            tap([](AssetLogController *ctl, QWidget *page) { return ctl->onAttachBillTap(page); }));
        auto *cost = new ZyCupertinoSwitch(
            ZyContextExtensions::tintColor(this),
            [self](bool on) {
                if (self)
                    self->controller_->setCost(on);
            },
            std::nullopt, entry.cost.value_or(false));
        cost->setObjectName(QStringLiteral("AssetLogCost"));
        cost->setAccessibleName(translate(QStringLiteral("计入成本")));
        add(second, translate(QStringLiteral("计入成本")), cost, {},
            translate(QStringLiteral("开启后，此交易金额将影响物品的均价计算")));
    }
    auto *confirm = new ZyConfirmButton(translate(modify ? QStringLiteral("保 存") : QStringLiteral("添 加")), saveTap);
    confirm->setObjectName(QStringLiteral("AssetLogConfirm"));
    rows_->addSpacing(8);
    rows_->addWidget(confirm, 0, Qt::AlignHCenter);
}

// ---- AssetUseLogSheet ----

AssetLog AssetUseLogSheet::newUseLog(const AssetBean &item)
{
    // A use log starts with a count of 1. It has no reason, which onSave accepts for type 2, and
    // no trade kind, so it is saved without an amount.
    AssetLog log;
    log.aid = item.aid.value_or(0);
    log.type = 2;
    log.quantity = 1.0;
    return log;
}

// Without a log it starts from newUseLog. No custom logs are passed, as there is no type row to
// offer them in, and no trade switch is listened to, as there are no trade rows.
AssetUseLogSheet::AssetUseLogSheet(AssetBean item, std::optional<AssetLog> log, QWidget *parent)
    : AssetLogSheetBase(QStringLiteral("AssetUseLogSheet"),
                        std::make_unique<AssetLogController>(item, log ? *log : newUseLog(item)), parent)
{
    rebuild();
}

QCoro::Task<> AssetUseLogSheet::show(QWidget *context, AssetBean item, std::optional<AssetLog> log)
{
    // A copy: the page's list keeps its log until the watch reads it again.
    co_await showSheet(
        context, new AssetUseLogSheet(std::move(item), log ? std::optional<AssetLog>(log->copyWith()) : std::nullopt));
}

// Follows the pattern of the stock sheet's rebuild with a single card. There is no bill row, so
// there is no watch to stop first.
void AssetUseLogSheet::rebuild()
{
    PageKit::clearLayout(rows_);
    named_.clear();
    QPointer<AssetUseLogSheet> self(this);
    AssetLogController *c = controller_;
    const AssetLog entry = c->log.get();
    const bool modify = c->isModify();
    const QColor dim = ZyContextExtensions::color54(this);
    const auto tap = [self](auto step) {
        return [self, step] {
            if (self) {
                QCoro::Task<> running = step(self->controller_, self.data());
                Q_UNUSED(running);
            }
        };
    };
    rows_->addWidget(
        logSheetTitleBar(translate(modify ? QStringLiteral("编辑使用记录") : QStringLiteral("添加使用记录")),
                         translate(modify ? QStringLiteral("保存") : QStringLiteral("添加")), editorSaveAction(this)));
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    const auto add = [&](const QString &title, QWidget *trailing, std::function<void()> onTap) {
        QWidget *tile = ItemFormRows::row(title, trailing, std::move(onTap));
        column->addWidget(tile);
        named_.add(title, tile);
    };
    add(translate(QStringLiteral("使用时间")),
        PageKit::text(formatDate(entry.date.value_or(Clock::now()), true),
                      PageKit::TextLook {.size = 15, .color = dim}),
        tap([](AssetLogController *ctl, QWidget *page) { return ctl->onLogDateTap(page); }));
    column->addWidget(ItemFormRows::divider());
    ZyNumberInputOptions stepper;
    stepper.min = 1;
    stepper.decimals = 0;
    stepper.integral = true;
    // 2.5 shows as 2 and stays 2.5 until the stepper changes it.
    const double shown = entry.quantity ? std::trunc(*entry.quantity) : 1.0;
    auto *count = new ZyNumberInput(
        shown,
        [self](double value) {
            if (self)
                self->controller_->setQuantity(std::max(1.0, std::trunc(value)));
        },
        1, stepper);
    count->setObjectName(QStringLiteral("AssetUseLogCount"));
    add(translate(QStringLiteral("使用次数")), count, {});
    add(translate(QStringLiteral("附图")), logPhotosView(entry, this),
        tap([](AssetLogController *ctl, QWidget *page) { return ctl->onLogPhotoTap(page); }));
    column->addWidget(ItemFormRows::divider());
    QLabel *remark = PageKit::text(entry.remark.value_or(QString()), PageKit::TextLook {.size = 15, .color = dim});
    remark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    remark->setMaximumWidth(220);
    add(translate(QStringLiteral("备注")), remark,
        tap([](AssetLogController *ctl, QWidget *) { return ctl->onLogRemarkTap(); }));
    rows_->addWidget(new ZyCard(holder));
}
