#pragma once

#include "core/db/beans/invoice_bean.h"

#include <QRect>
#include <QString>

#include <QCoro/QCoroTask>

// Shares the attachments of invoices: one file as it is, several as one zip
// "<zipPrefix><yyyyMMdd_HHmmss>.zip" with the files under "attachments".
// Reports "请先选择发票", "没有可分享的发票附件", the two partial-download
// messages and "分享失败". The share sheet here only shows the file in its
// folder, so the last zip stays in the private temporary folder until the
// next share replaces it.
namespace InvoiceShare {

QCoro::Task<> shareAttachments(QList<InvoiceBean> invoices, QString zipPrefix, QString folderPrefix, QRect origin);
// The zip of the last share, none when it shared a single file.
QString lastSharedZip();

} // namespace InvoiceShare
