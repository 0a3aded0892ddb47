/*
 * Keeps an editable copy of one invoice and takes it from the first edit to the stored row. The
 * update methods go through `changed`, which swaps in a whole new bean, so whoever observes
 * `invoice` can redraw from it. `save` works on a copy of its own: it settles the merchant, checks
 * the number, uploads the local files named in `picked_` and only then inserts or updates the row.
 * `initialInvoice` and `initialFileUrls_` keep the state at opening; they tell a new invoice from
 * a stored one and show which uploaded files were dropped.
 */
#include "features/functions/invoice/invoice_edit_controller.h"

#include "common/clock.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/controllers/invoice_controller.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "core/http/apis.h"
#include "core/managers/bill_controller.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/invoice_helper.h"
#include "core/managers/invoice_recognition.h"
#include "features/functions/invoice/invoice_delete.h"
#include "platform/file_picker.h"
#include "platform/platform_registry.h"
#include "widgets/record_presence_watch.h"
#include "widgets/sheet/used_currency_choose_sheet.h"

#include <QFileInfo>

#include <cmath>
#include <QPointer>

namespace {

// Blank text becomes none, so a field holding only spaces is stored as absent: " 12 " gives "12",
// "  " gives none.
std::optional<QString> invoiceEditTrimmed(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QString invoiceEditLimitText()
{
    return translateArgs(QStringLiteral("附件数量已达上限 (%s个)"), {QString::number(InvoiceHelper::kMaxAttachments)});
}

} // namespace

// Both snapshots are copied from `initial` before the body moves it into `invoice`; a move any
// earlier would leave them reading an emptied bean.
InvoiceEditController::InvoiceEditController(InvoiceBean initial, QStringList picked)
    : initialInvoice(initial)
    , initialFileUrls_(initial.fileUrls())
    , picked_(std::move(picked))
{
    invoice.replace(std::move(initial));
}

InvoiceEditController::~InvoiceEditController() = default;

InvoiceEditController *InvoiceEditController::find()
{
    return PageControllerRegistry::instance().find<InvoiceEditController>();
}

// Goes by the ending of the name alone, in either case, so it works for stored addresses as well
// as for local paths; the content is not looked at.
bool InvoiceEditController::isPdf(const QString &path)
{
    return path.toLower().endsWith(QStringLiteral(".pdf"));
}

QString InvoiceEditController::effectiveCurrencyCode() const
{
    return InvoiceController::effectiveCurrencyCode(invoice.get());
}

// Makes one `replace` however many fields `edit` sets, so observers do not see a half-made change.
// `edit` has run by the time this returns, which is why callers may capture locals by reference.
void InvoiceEditController::changed(const std::function<void(InvoiceBean &)> &edit)
{
    InvoiceBean copy = invoice.get();
    edit(copy);
    invoice.replace(std::move(copy));
}

void InvoiceEditController::updateStatus(int status)
{
    changed([status](InvoiceBean &inv) { inv.status = status; });
}

void InvoiceEditController::updateAmount(double amount)
{
    changed([amount](InvoiceBean &inv) { inv.amount = amount; });
}

void InvoiceEditController::updateNumber(const QString &number)
{
    changed([number](InvoiceBean &inv) { inv.number = number; });
}

void InvoiceEditController::updateTaxNumber(const QString &taxNumber)
{
    changed([taxNumber](InvoiceBean &inv) { inv.taxNumber = taxNumber; });
}

void InvoiceEditController::updateInvoiceTime(const QDateTime &time)
{
    changed([time](InvoiceBean &inv) { inv.invoiceTime = time; });
}

void InvoiceEditController::updateMerchantId(std::optional<qint64> merchantId)
{
    // Zero and negative ids count as no merchant; otherwise the check in `save` for a missing
    // merchant would let them pass.
    if (merchantId && *merchantId <= 0)
        merchantId.reset();
    changed([merchantId](InvoiceBean &inv) { inv.merchantId = merchantId; });
}

void InvoiceEditController::updateGroupId(std::optional<qint64> rgId)
{
    changed([rgId](InvoiceBean &inv) { inv.rgId = rgId; });
}

void InvoiceEditController::applyGroupChoice(const std::optional<CommonGroupBean> &choice)
{
    if (!choice)
        return;
    updateGroupId(choice->cmgid);
}

void InvoiceEditController::updateBillId(std::optional<qint64> billId)
{
    changed([billId](InvoiceBean &inv) { inv.billId = billId; });
}

void InvoiceEditController::applyNewBill(const std::optional<BillBean> &bill)
{
    if (!bill || !bill->rid)
        return;
    const int kind = bill->income;
    if (kind != 1 && kind != 2) {
        showToast(translate(QStringLiteral("发票只能关联收支类型的账单")));
        return;
    }
    changed([&bill](InvoiceBean &inv) {
        inv.billId = bill->rid;
        // An amount that is absent or within 0.000001 of zero takes the bill's, while 12.5 stays
        // 12.5. The link and the amount go in as one change.
        if (!inv.amount || std::abs(*inv.amount) <= 0.000001)
            inv.amount = bill->amount;
    });
    showToast(translate(QStringLiteral("关联账单已添加")));
}

std::optional<CommonGroupBean> InvoiceEditController::merchant() const
{
    if (!invoice.get().merchantId)
        return std::nullopt;
    return CommonGroupManager::instance().groupOf(invoice.get().merchantId);
}

std::optional<CommonGroupBean> InvoiceEditController::reimburseGroup() const
{
    if (!invoice.get().rgId)
        return std::nullopt;
    return CommonGroupManager::instance().groupOf(invoice.get().rgId);
}

// The caller owns the query and must test it for null before listening, as an invoice without a
// bill gives none.
std::unique_ptr<WatchedQuery<std::optional<BillBean>>> InvoiceEditController::linkedBill() const
{
    if (!invoice.get().billId)
        return {};
    return BillController::instance().billOfAsStream(*invoice.get().billId);
}

QCoro::Task<> InvoiceEditController::onCurrencyTap(QWidget *context)
{
    QPointer<InvoiceEditController> self(this);
    const std::optional<CurrencyBean> chosen = co_await UsedCurrencyChooseSheet::show(context, effectiveCurrencyCode());
    // The page may close and take the controller with it while the sheet is open, so `self` is
    // tested before anything of this object is touched.
    if (!self || !chosen)
        co_return;
    const QString code = chosen->code;
    changed([code](InvoiceBean &inv) { inv.currency = code; });
}

QCoro::Task<> InvoiceEditController::pickExtraAttachment()
{
    // Asked before the picker opens, so nobody chooses a file that must be refused.
    // `addAttachmentPath` asks again, since the list may have grown in the meantime.
    if (invoice.get().fileUrls().size() >= InvoiceHelper::kMaxAttachments) {
        showToast(invoiceEditLimitText());
        co_return;
    }
    QPointer<InvoiceEditController> self(this);
    FilePickerOptions options;
    options.allowedExtensions = {QStringLiteral("pdf"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                 QStringLiteral("png"), QStringLiteral("webp"), QStringLiteral("gif")};
    std::optional<QStringList> picked;
    try {
        picked = co_await PlatformRegistry::instance().get<FilePicker>().pickFiles(options);
    } catch (const std::exception &error) {
        logError(QStringLiteral("invoice attachment"), error);
        showToast(translate(QStringLiteral("选择文件失败")));
        co_return;
    }
    if (!self || !picked || picked->isEmpty())
        co_return;
    const QString path = picked->constFirst();
    if (path.isEmpty())
        co_return;
    if (!QFileInfo(path).isReadable()) {
        showToast(translate(QStringLiteral("无法读取该文件路径，请从「下载」或「文档」中重新选择")));
        co_return;
    }
    addAttachmentPath(path);
}

bool InvoiceEditController::addAttachmentPath(const QString &path)
{
    QStringList files = invoice.get().fileUrls();
    if (files.size() >= InvoiceHelper::kMaxAttachments) {
        showToast(invoiceEditLimitText());
        return false;
    }
    const QFileInfo info(path);
    // Only a PDF that exists is measured; one of exactly `kMaxPdfBytes` still passes.
    if (isPdf(path) && info.exists() && info.size() > InvoiceHelper::kMaxPdfBytes) {
        showToast(translate(QStringLiteral("PDF文件不能超过1MB: ")) + path.section(QLatin1Char('/'), -1));
        return false;
    }
    files.append(path);
    if (files.size() > InvoiceHelper::kMaxAttachments) {
        showToast(invoiceEditLimitText());
        return false;
    }
    // Must come before `changed`: the page redraws on that signal and reads `pickedLocalPaths()`
    // to decide which tiles to draw from disk.
    picked_.append(path);
    changed([&files](InvoiceBean &inv) {
        inv.setFileUrls(files);
        inv.status = 1;
    });
    return true;
}

// Takes the entry off the list only. An uploaded file is deleted from the server in `save`, so
// leaving without saving keeps it. An index out of range is ignored.
void InvoiceEditController::removeAttachment(int index)
{
    QStringList files = invoice.get().fileUrls();
    if (index < 0 || index >= files.size())
        return;
    files.removeAt(index);
    changed([&files](InvoiceBean &inv) { inv.setFileUrls(files); });
}

void InvoiceEditController::applyOcrSheetResult(const InvoiceOcrSheetResult &result)
{
    if (!result.filePath.isEmpty() && !InvoiceHelper::isRemoteAttachmentUrl(result.filePath))
        picked_.append(result.filePath);
    InvoiceBean copy = invoice.get();
    InvoiceRecognition::mergeParsedIntoInvoice(copy, result.parsed, result.filePath);
    const QString name = result.parsed.merchantName.value_or(QString()).trimmed();
    // The recognised name is used only if the invoice has no merchant after the merge. When no
    // group can be had for it, a toast says so and the other recognised values still apply.
    if (!copy.merchantId && !name.isEmpty()) {
        const std::optional<CommonGroupBean> group = CommonGroupManager::instance().findOrCreateGroup(name);
        if (!group || !group->cmgid)
            showToast(translate(QStringLiteral("创建商家失败")));
        else
            copy.merchantId = group->cmgid;
    }
    invoice.replace(std::move(copy));
}

QCoro::Task<std::optional<InvoiceBean>> InvoiceEditController::save(QWidget *page)
{
    QPointer<InvoiceEditController> self(this);
    const EditedRecordGuard present(page);
    InvoiceBean working = invoice.get();
    // A linked bill can supply the merchant, so this runs before the check below. A bill without a
    // merchant is enough too: only an invoice with neither is refused.
    if (working.billId && !working.merchantId) {
        // The first value of the linked bill.
        const std::optional<BillBean> bill = BillController::instance().billOf(*working.billId);
        if (bill && bill->merchantId)
            working.merchantId = bill->merchantId;
    }
    if (!working.merchantId && !working.billId) {
        showToast(translate(QStringLiteral("请填写商家或关联账单")));
        co_return std::nullopt;
    }
    working.taxNumber = invoiceEditTrimmed(working.taxNumber);
    working.number = invoiceEditTrimmed(working.number);
    if (!working.createTime)
        working.createTime = Clock::now();
    // Runs after the trimming, so the number checked is the one that gets stored, and before the
    // upload, so a refused number costs no transfer.
    if (!InvoiceHelper::ensureInvoiceNumberAvailable(working.number, initialInvoice.invId)) {
        showToast(translate(QStringLiteral("该发票号已存在")));
        co_return std::nullopt;
    }
    const bool uploaded = co_await InvoiceHelper::uploadPendingLocalAttachments(working, picked_);
    if (!self)
        co_return std::nullopt;
    if (!uploaded) {
        // The entries uploaded before the failure keep their addresses.
        invoice.replace(working);
        // `picked_` is not cleared on this path, so files that are still local can be sent at the
        // next save.
        co_return std::nullopt;
    }
    // The upload may have taken a while; if the page or the invoice went in that time, writing now
    // would act on a record nobody is editing.
    if (!present.holds())
        co_return std::nullopt;
    const InvoiceDao &dao = dbInstance().dao<InvoiceDao>();
    if (isNew()) {
        // The new id goes into `working`, so the copy handed back to the caller can be found in
        // the table.
        working.invId = dao.insertInvoice(working);
    } else {
        const QStringList now = working.fileUrls();
        QStringList removed;
        // With A and B at opening and B and C now, only A is collected, and only if it is a remote
        // entry.
        for (const QString &entry : initialFileUrls_) {
            if (!now.contains(entry) && InvoiceHelper::isRemoteAttachmentUrl(entry))
                removed << entry;
        }
        // The row is written before the files are deleted, so a stored invoice does not point at
        // pictures already gone. A failed deletion is logged and the save still counts.
        dao.updateInvoice(working);
        if (!removed.isEmpty()) {
            LoadingGuard loading;
            try {
                co_await Apis::batchDeleteImage(removed);
            } catch (const std::exception &error) {
                logError(QStringLiteral("invoice attachments"), error);
            }
            loading.hide();
        }
    }
    picked_.clear();
    if (self)
        invoice.replace(working);
    co_return working;
}

// A new invoice has no row to delete, so the answer is none, as it is when the deletion does not
// go through. The map carries the working copy, edits not yet saved included.
QCoro::Task<std::optional<QVariantMap>> InvoiceEditController::remove()
{
    if (isNew())
        co_return std::nullopt;
    const InvoiceBean working = invoice.get();
    if (!co_await deleteInvoiceWithConfirm(working))
        co_return std::nullopt;
    co_return QVariantMap {{QStringLiteral("del"), true}, {QStringLiteral("invoice"), QVariant::fromValue(working)}};
}
