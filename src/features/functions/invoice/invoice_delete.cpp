/*
 * Deletes the database row before the stored files, so a failed or slow file request cannot keep
 * the invoice alive, and a refused question leaves both untouched.
 */
#include "features/functions/invoice/invoice_delete.h"

#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/invoice_dao.h"
#include "core/db/db.h"
#include "core/http/apis.h"
#include "widgets/dialogs/standard_dialogs.h"

QCoro::Task<bool> deleteInvoiceWithConfirm(InvoiceBean invoice)
{
    if (!invoice.invId)
        co_return false;
    const std::optional<bool> confirmed =
        co_await showAlertDialog(translate(QStringLiteral("提示")), translate(QStringLiteral("确定要删除这张发票吗？")));
    // Only an explicit yes goes on; an empty answer counts as a refusal, just like false.
    if (confirmed != std::optional<bool>(true))
        co_return false;
    dbInstance().dao<InvoiceDao>().deleteInvoice(invoice);
    const QStringList files = invoice.fileUrls();
    // The indicator is needed only when there are files to wait for.
    LoadingGuard loading(QString(), !files.isEmpty());
    if (!files.isEmpty()) {
        try {
            co_await Apis::batchDeleteImage(files);
        } catch (const std::exception &) {
            // The row is gone; stored files that stay behind cost only space.
        }
    }
    loading.hide();
    co_return true;
}
