/*
 * Resolves the ids that cards store as text into bill type, account and member records, and writes
 * a whole target day as JSON text. One test splits the ids: text that parses as a decimal number
 * is looked up as a local id, anything else as a shared id. Nothing is cached here, so each call
 * asks the manager singleton again, and a failed lookup ends in a substitute record.
 */
#include "core/beans/home/param/record_params.h"

#include "common/file_logger.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"

#include <nlohmann/json.hpp>

namespace {

// Empty text, letters and numbers beyond the qint64 range give none, which sends the caller to its
// shared-id lookup; "42" gives 42.
std::optional<qint64> decimalId(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

} // namespace

QString BillTypeParam::displayName() const
{
    return type().shortname();
}

BillTypeBean BillTypeParam::type() const
{
    const BillTypeManager &types = BillTypeManager::instance();
    if (const std::optional<qint64> id = decimalId(value_))
        return types.typeOfTid(*id);
    if (std::optional<BillTypeBean> shared = types.typeOfSTid(value_))
        return *shared;
    return types.typeOfTid(0);
}

qint64 BillTypeParam::tid() const
{
    return type().tid.value_or(0);
}

QString CashParam::displayName() const
{
    return cash().name;
}

CashBean CashParam::netAssets()
{
    CashBean entry;
    entry.cid = 0;
    entry.name = translate(QStringLiteral("净资产"));
    entry.ctid = 0;
    entry.amount = 0;
    entry.isCredit = false;
    return entry;
}

CashBean CashParam::cash() const
{
    const CashManager &cashes = CashManager::instance();
    if (const std::optional<qint64> id = decimalId(value_))
        return cashes.cashOf(*id, netAssets());
    return cashes.cashOfSCid(value_).value_or(netAssets());
}

QString MemberParam::displayName() const
{
    return member().name;
}

MemberBean MemberParam::member() const
{
    const MemberManager &members = MemberManager::instance();
    std::optional<MemberBean> found;
    if (const std::optional<qint64> id = decimalId(value_))
        found = members.memberOf(*id);
    else
        found = members.memberWithSMid(value_);
    if (found)
        return *found;
    MemberBean unknown;
    unknown.name = QStringLiteral("???");
    return unknown;
}

QString ShareTargetDayParam::toString() const
{
    // dump() throws on strings that are not valid UTF-8, so the failure is logged and ends here as
    // an empty text.
    try {
        return QString::fromStdString(value_.toShareJson().dump());
    } catch (const std::exception &error) {
        logError(QStringLiteral("ShareTargetDayParam"), error);
        return QString();
    }
}

bool ShareTargetDayParam::equals(const BaseParam &other) const
{
    // Equality goes by the full JSON, not the share form that toString() writes, and checks the
    // calculated next date separately.
    const auto *day = dynamic_cast<const ShareTargetDayParam *>(&other);
    if (!day || typeid(other) != typeid(*this))
        return false;
    return day->value_.toJson() == value_.toJson() && day->value_.calculatedNextDate == value_.calculatedNextDate;
}
