/*
 * Holds a fixed deposit being edited as two values, the row and its terms, and turns them into
 * database records. Setters copy a value, change the copy, put it back and then have the end date
 * derived again from both. Saving is a coroutine that asks for a missing name, validates, uploads
 * photos, schedules the reminder and only then writes, so slow or failing outside work comes
 * before the database. A new deposit is inserted together with its transfer bill, while an
 * existing one has its row updated.
 */
#include "features/functions/deposit/fixed_deposit_edit_controller.h"

#include "app/data_center.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/notification_helper.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/app_database.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/db/change_stream.h"
#include "core/db/daos/recycle_bill_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/cash_manager.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/record_presence_watch.h"

#include <QPointer>

#include <cmath>

namespace {

constexpr qint64 kTransferOutTid = 497;

// Unreadable reminder settings are logged and count as no reminder, so they stop neither opening
// the editor nor saving.
std::optional<NotifyBean> storedNotification(const FixedDepositExtra &extra)
{
    try {
        return DepositSettings::notification(extra);
    } catch (const std::exception &error) {
        logError(QStringLiteral("fixed deposit reminder"), error);
        return std::nullopt;
    }
}

// Takes the getter as a function pointer and turns a throw into 0.0. For the rate this means a
// malformed setting ends in the refusal for an invalid rate instead of an exception.
double numberOr(const FixedDepositExtra &extra, double (*read)(const FixedDepositExtra &))
{
    try {
        return read(extra);
    } catch (const std::exception &error) {
        logError(QStringLiteral("fixed deposit settings"), error);
        return 0.0;
    }
}

} // namespace

FixedDepositEditController::FixedDepositEditController(std::optional<RecycleBillBean> deposit)
    : images_(std::make_unique<BillImageMixin>())
{
    RecycleBillBean row;
    if (deposit) {
        row = std::move(*deposit);
    } else {
        row.type = 1;
        row.state = 0;
        row.sort = 0;
        row.date = RecycleDate {RecycleUnit::month, {1}};
        row.startDate = Clock::now();
        row.bill.income = BillKind::expense;
        row.bill.bid = DataCenter::instance().currentLocalBook();
    }
    FixedDepositExtra terms = row.fixedDeposit();
    // The transfer date is stored in the terms as milliseconds since the epoch, apart from the
    // row's start date.
    if (!terms.date())
        terms.json()["date"] = Clock::now().toMSecsSinceEpoch();
    if (!row.startDate)
        row.startDate = Clock::now();
    fixedDeposit.replace(row);
    extra.replace(terms);
    // Must follow both replace calls, since it reads the start date from the row and the term from
    // the terms.
    updateEndDate();
    const nlohmann::ordered_json &json = terms.json();
    if (json.contains("remark") && json["remark"].is_string())
        remark = QString::fromStdString(json["remark"].get<std::string>());
    // Photos are one comma-separated string; empty parts are dropped, so "a,,b" gives two entries.
    // The list stays unset when there are none, and later tells the upload which pictures the
    // stored deposit had.
    if (json.contains("photos") && json["photos"].is_string()) {
        const QString photos = QString::fromStdString(json["photos"].get<std::string>());
        if (!photos.isEmpty())
            loadedPhotos_ = photos.split(u',', Qt::SkipEmptyParts);
    }
    // Remembered apart from the terms, so that the id of the existing reminder still reaches the
    // notification helper if the user removes the reminder from the settings.
    if (const std::optional<NotifyBean> notify = storedNotification(terms))
        loadedNotifyId_ = notify->notifyId;
}

// Defined here, where BillImageMixin is a complete type, as the unique_ptr needs to delete it.
FixedDepositEditController::~FixedDepositEditController() = default;

std::optional<CashBean> FixedDepositEditController::cash() const
{
    // A cid of 0 stands for no account chosen.
    const qint64 cid = extra.get().cid();
    if (cid == 0)
        return std::nullopt;
    return CashManager::instance().cashOfOrNull(cid);
}

void FixedDepositEditController::updateEndDate()
{
    RecycleBillBean row = fixedDeposit.get();
    if (!row.startDate) {
        row.endDate.reset();
    } else {
        const FixedDepositExtra &terms = extra.get();
        const int unit = terms.termUnit();
        // Only units 0 to 2 are passed to addDepositTerm. With any other, such as -1 or 3, the
        // deposit ends on its start date.
        row.endDate = unit >= 0 && unit <= 2 ? addDepositTerm(*row.startDate, terms.term(), unit) : *row.startDate;
    }
    fixedDeposit.replace(row);
}

// Moves the start date along with the transfer, whereas setStartDate leaves the transfer time
// alone. To have the two differ, set the transfer time first and the start date after it.
void FixedDepositEditController::setTransferTime(const QDateTime &time)
{
    FixedDepositExtra terms = extra.get();
    terms.json()["date"] = time.toMSecsSinceEpoch();
    extra.replace(terms);
    RecycleBillBean row = fixedDeposit.get();
    row.startDate = time;
    fixedDeposit.replace(row);
    updateEndDate();
}

void FixedDepositEditController::setStartDate(const QDateTime &time)
{
    RecycleBillBean row = fixedDeposit.get();
    row.startDate = time;
    fixedDeposit.replace(row);
    updateEndDate();
}

void FixedDepositEditController::setTerm(int term)
{
    FixedDepositExtra terms = extra.get();
    DepositSettings::setTerm(terms, term);
    extra.replace(terms);
    updateEndDate();
}

void FixedDepositEditController::setTermUnit(int unit)
{
    FixedDepositExtra terms = extra.get();
    DepositSettings::setTermUnit(terms, unit);
    extra.replace(terms);
    updateEndDate();
}

// Gives the message for the first failing check, in the order account, amount, rate, or nothing
// when the deposit may be saved.
std::optional<QString> FixedDepositEditController::refusal() const
{
    if (!cash())
        return QStringLiteral("请选择转出账户");
    const double amount = extra.get().amount();
    // Written as a negated comparison so that NaN is refused too. The second test refuses positive
    // amounts too small to matter, such as 1e-11.
    if (!(amount > 0) || std::abs(amount) < 1e-10)
        return QStringLiteral("请输入定期存款金额");
    const double rate = numberOr(extra.get(), &DepositSettings::rate);
    if (!(rate > 0) || std::abs(rate) < 1e-10)
        return QStringLiteral("请输入有效存款利率");
    return std::nullopt;
}

// Runs the insert, the transfer bill and the first execution in one transaction, and returns the
// row with its new rbid; the caller's own copy doesn't get it.
RecycleBillBean FixedDepositEditController::create(RecycleBillBean row)
{
    const FixedDepositExtra terms = row.fixedDeposit();
    const std::optional<CashBean> account = CashManager::instance().cashOfOrNull(terms.cid());
    dbInstance().database().transaction([&] {
        // Comes first because the transfer bill and the execution below both need the rbid.
        row.rbid = dbInstance().dao<RecycleBillDao>().insertFn(row);
        BillBean transfer;
        transfer.income = BillKind::transfer;
        transfer.tid = kTransferOutTid;
        transfer.bid = row.bill.bid.value_or(1);
        transfer.cid = terms.cid();
        transfer.currencyCode = account ? account->currency : std::nullopt;
        transfer.payCode = transfer.currencyCode;
        transfer.remark = translateArgs(QStringLiteral("定期「%s」转出"), {row.name.value_or(QString())});
        transfer.billTime = terms.date().value_or(row.startDate.value_or(Clock::now()));
        transfer.rbid = row.rbid;
        transfer.setAmount(NumExtension::roundHalfAway(terms.amount()));
        const BillBean saved = BillController::instance().createOrUpdateBill(std::move(transfer), false);
        // Throwing leaves the transaction callback, so a deposit without its transfer bill isn't
        // kept. It also skips the notices below, which are sent only after the transaction has
        // returned.
        if (!saved.rid)
            throw AppException(QStringLiteral("保存失败"));
        RecycleController::instance().excuteFixedDepositNow(row);
    });
    AppEventBus::instance().post(EventBill {BillChange::broad, {}});
    dbInstance().changeListener().announce(QStringLiteral("bill_record"));
    return row;
}

// Gives the saved row, or nothing when refused, failed, already running or the page is gone. The
// controller may be destroyed during any co_await, so self is checked after each one before a
// member is touched.
QCoro::Task<std::optional<RecycleBillBean>> FixedDepositEditController::onSave(QWidget *page)
{
    if (saving_)
        co_return std::nullopt;
    saving_ = true;
    QPointer<FixedDepositEditController> self(this);
    // The deposit went while the save waited: its page closed, and the
    // message is already shown.
    const EditedRecordGuard present(page);
    // Shared exit for refusals: shows the message and clears saving_, without which every later
    // save would return at once.
    const auto stop = [&](const QString &message) -> std::optional<RecycleBillBean> {
        showToast(translate(message));
        if (self)
            saving_ = false;
        return std::nullopt;
    };

    RecycleBillBean row = fixedDeposit.get();
    if (row.name.value_or(QString()).isEmpty()) {
        const std::optional<QString> name = co_await showTextFieldDialog(
            translate(QStringLiteral("定期存款名称")), translate(QStringLiteral("请输入定期存款名称")));
        if (!self)
            co_return std::nullopt;
        if (!name || name->trimmed().isEmpty())
            co_return stop(QStringLiteral("请输入定期存款名称"));
        // Read again because the row may have changed while the dialog was open; writing back the
        // earlier copy would lose that.
        row = fixedDeposit.get();
        row.name = name->trimmed();
        fixedDeposit.replace(row);
    }
    if (const std::optional<QString> refused = refusal())
        co_return stop(*refused);

    FixedDepositExtra terms = extra.get();
    if (!terms.date())
        terms.json()["date"] = Clock::now().toMSecsSinceEpoch();
    // Put back before updateEndDate, which reads the terms from extra and not from this local
    // copy.
    extra.replace(terms);
    if (!fixedDeposit.get().startDate) {
        RecycleBillBean dated = fixedDeposit.get();
        dated.startDate = Clock::now();
        fixedDeposit.replace(dated);
    }
    updateEndDate();
    terms = extra.get();
    DepositSettings::setRemark(terms, remark);
    row = fixedDeposit.get();

    // Photos: a failed upload is told and the deposit saved all the same.
    QStringList photos;
    if (terms.json().contains("photos") && terms.json()["photos"].is_string())
        photos = QString::fromStdString(terms.json()["photos"].get<std::string>()).split(u',', Qt::SkipEmptyParts);
    // Until the save ends, however it ends (the page closed meanwhile too).
    LoadingGuard loading;
    try {
        // A new deposit (a copy too) owns none of the pictures it started
        // with, so its save may delete none of them.
        const std::optional<QStringList> earlier = isNew() ? std::nullopt : loadedPhotos_;
        const std::optional<QString> stored = co_await images_->uploadImages(photos, earlier, row.bill.bid);
        if (!self)
            co_return std::nullopt;
        // Reached only when the upload succeeded; after a failure the terms keep the photo string
        // they had.
        DepositSettings::setPhotos(terms, stored);
    } catch (const std::exception &error) {
        logError(QStringLiteral("保存图片失败"), error);
        // The loading indicator is taken down for the message and put up again for the steps that
        // remain.
        hideLoading();
        showToast(translate(QStringLiteral("保存图片失败")));
        showLoading();
    }
    if (!present.holds()) {
        saving_ = false;
        co_return std::nullopt;
    }

    // Reminder failures never stop the save.
    std::optional<NotifyBean> notify = storedNotification(terms);
    const QDateTime end = row.endDate.value_or(row.depositEndDate());
    const QString body = translateArgs(
        QStringLiteral("定期「 %s 」将于 %s 到期"),
        {row.name.value_or(QString()),
         formatDateSkeleton(end.date(), QStringLiteral("yMMMd"), DataCenter::instance().languageCode())});
    const std::optional<QString> notifyId = co_await NotificationHelper::createOrUpdateNotification(
        body, end, notify, loadedNotifyId_, std::nullopt, translate(QStringLiteral("定期到期提醒")));
    if (!self)
        co_return std::nullopt;
    // Without a reminder in the terms there is nothing to hold the id, but loadedNotifyId_ still
    // takes the helper's answer for the next save.
    if (notify)
        notify->notifyId = notifyId;
    DepositSettings::setNotification(terms, notify);
    loadedNotifyId_ = notifyId;
    // Checked a second time because the deposit may also have gone during the notification call.
    if (!present.holds()) {
        saving_ = false;
        co_return std::nullopt;
    }

    // Remark, photos and reminder have so far been set on the local terms only; here they enter
    // the row to be written and the editor's state.
    row.setFixedDeposit(terms);
    extra.replace(terms);
    RecycleBillBean saved;
    try {
        if (isNew()) {
            saved = create(row);
        } else {
            dbInstance().dao<RecycleBillDao>().updateFn(row);
            saved = row;
            // Runs only once the update has gone through without throwing.
            images_->onRecordSaved();
        }
    } catch (const std::exception &error) {
        // Nothing of a failed creation stays; the editor keeps its input.
        logError(QStringLiteral("保存定期存款失败"), error);
        loading.hide();
        co_return stop(QStringLiteral("保存失败"));
    }
    loading.hide();
    // Gives the editor the rbid that a creation assigned.
    fixedDeposit.replace(saved);
    saving_ = false;
    co_return saved;
}
