/*
 * Writes an invoice row out as a JSON map with its keys in a fixed order, and presents the
 * comma-joined attachment column as a list.
 */
#include "core/db/beans/invoice_bean.h"

#include "core/db/beans/ledger_json.h"

#include <nlohmann/json.hpp>

using namespace LedgerJson;

QStringList InvoiceBean::fileUrls() const
{
    // Without this test an empty text would split into one empty entry instead of no entries.
    if (!files || files->isEmpty())
        return {};
    // Empty pieces are kept, so "a,,b" gives three entries.
    return files->split(QLatin1Char(','));
}

void InvoiceBean::setFileUrls(const QStringList &urls)
{
    if (urls.isEmpty())
        files.reset();
    else
        files = urls.join(QLatin1Char(','));
}

nlohmann::ordered_json InvoiceBean::toJson() const
{
    Json json = Json::object();
    json["invId"] = value(invId);
    json["billId"] = value(billId);
    json["rgId"] = value(rgId);
    json["merchantId"] = value(merchantId);
    json["taxNumber"] = value(taxNumber);
    json["number"] = value(number);
    json["amount"] = value(amount);
    json["currency"] = value(currency);
    json["invoiceTime"] = millis(invoiceTime);
    json["status"] = status;
    json["del"] = value(del);
    json["files"] = value(files);
    json["createTime"] = millis(createTime);
    return json;
}
