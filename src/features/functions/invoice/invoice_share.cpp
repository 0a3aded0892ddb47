/*
 * Gathers the files of the chosen invoices, packs them if there are several and passes them to the
 * system's share. One path, kept for the whole process, remembers the last zip so that the next
 * share can delete it.
 */
#include "features/functions/invoice/invoice_share.h"

#include "common/errors.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/invoice_helper.h"
#include "platform/pimo_share_util.h"
#include "platform/share_sheet.h"

#include <QDateTime>
#include <QFile>

namespace {

// Returned by reference, so callers assign to the stored path itself.
QString &invoiceLastZip()
{
    static QString path;
    return path;
}

void dropLastInvoiceZip()
{
    if (!invoiceLastZip().isEmpty())
        QFile::remove(invoiceLastZip());
    invoiceLastZip().clear();
}

} // namespace

QString InvoiceShare::lastSharedZip()
{
    return invoiceLastZip();
}

QCoro::Task<> InvoiceShare::shareAttachments(QList<InvoiceBean> invoices, QString zipPrefix, QString folderPrefix,
                                             QRect origin)
{
    if (invoices.isEmpty()) {
        showToast(translate(QStringLiteral("请先选择发票")));
        co_return;
    }
    LoadingGuard loading;
    try {
        const PrepareShareFilesResult prepared = co_await InvoiceHelper::prepareShareFiles(invoices);
        if (prepared.localPaths.isEmpty()) {
            loading.hide();
            showToast(translate(QStringLiteral("没有可分享的发票附件")));
            co_return;
        }
        // Dropped only once there is something to share; a share that finds no files leaves the
        // previous zip in place.
        dropLastInvoiceZip();
        ShareRequest request;
        request.origin = origin;
        QString partial;
        if (prepared.localPaths.size() == 1) {
            request.files = prepared.localPaths;
            partial = QStringLiteral("部分附件下载失败，已分享可用文件");
        } else {
            // With the prefix "invoices_" at 09:05:07 the name ends in "_090507.zip".
            const QString name = zipPrefix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
                + QStringLiteral(".zip");
            const QString zip = InvoiceHelper::zipFilesForShare(prepared.localPaths, folderPrefix, name);
            // Noted before the wait, so the next share removes this zip even if this one throws.
            invoiceLastZip() = zip;
            request.files = {zip};
            partial = QStringLiteral("部分附件下载失败，已打包其余文件");
        }
        const ShareResult result = co_await PimoShareUtil::share(std::move(request));
        // A returned result is not looked at; only an exception counts as a failed share.
        Q_UNUSED(result);
        loading.hide();
        // With three attachments and one failed download, the other two are shared first and the
        // message follows.
        if (!prepared.failedUrls.isEmpty())
            showToast(translate(partial));
    } catch (const std::exception &error) {
        logError(QStringLiteral("share invoice attachments"), error);
        loading.hide();
        showToast(translate(QStringLiteral("分享失败")));
    }
}
