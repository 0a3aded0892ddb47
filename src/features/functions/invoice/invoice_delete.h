#pragma once

#include "core/db/beans/invoice_bean.h"

#include <QCoro/QCoroTask>

// Asks "确定要删除这张发票吗？", deletes the row and then, ignoring failures,
// its stored attachments. True only when the user confirmed and the row is
// gone; an unsaved invoice gives false without asking.
QCoro::Task<bool> deleteInvoiceWithConfirm(InvoiceBean invoice);
