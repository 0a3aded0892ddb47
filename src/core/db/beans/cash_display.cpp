/*
 * Chooses the picture, group, index letter and label shown for accounts and related records. The
 * three iconProvider overloads supply a reference and a fallback to imageOf, which picks the image
 * source by the reference's prefix. Groups are looked up in the account manager's cached list on
 * each call and returned as copies.
 */
#include "core/db/beans/cash_display.h"

#include "common/translation_service.h"
#include "core/db/beans/ledger_json.h"
#include "core/managers/cash_manager.h"

namespace CashDisplay {
namespace {

// Packaged images, local pictures (through the store's own checks) and web
// addresses; anything else shows the fallback.
ImageSource imageOf(const QString &reference, const QString &fallback)
{
    if (reference.startsWith(QLatin1String("assets")))
        return ImageSource {ImageSource::Kind::asset, reference};
    if (reference.startsWith(QLatin1String("file:")))
        return getImageProvider(reference, fallback);
    if (reference.startsWith(QLatin1String("http")))
        return AppNetworkImageProvider::source(reference, 5);
    // An empty reference ends here as well, such as the one CashIconBean::fromJson leaves for an
    // icon it does not accept.
    return ImageSource {ImageSource::Kind::asset, fallback};
}

const QString kCashFallback = QStringLiteral("assets/images/def_cash.png");
const QString kGroupFallback = QStringLiteral("assets/images/unknow.png");

} // namespace

ImageSource iconProvider(const CashBean &cash)
{
    return imageOf(cash.customIcon.value_or(kCashFallback), kCashFallback);
}

ImageSource iconProvider(const CashGroupBean &group)
{
    return imageOf(group.icon.value_or(kGroupFallback), kGroupFallback);
}

ImageSource iconProvider(const CashIconBean &entry)
{
    return imageOf(entry.icon, kGroupFallback);
}

std::optional<CashGroupBean> cashGroup(const CashBean &cash)
{
    const QList<CashGroupBean> &groups = CashManager::instance().cashGroups();
    if (cash.isShare()) {
        // Both sides of the comparison below are optional, and two empty optionals are equal;
        // without this check an account lacking a group id would match the first group that has
        // none.
        if (!cash.sCgid)
            return std::nullopt;
        for (const CashGroupBean &group : groups) {
            if (group.sCgid == cash.sCgid)
                return group;
        }
        return std::nullopt;
    }
    // 0 marks an account without a group, the value CashBean::fromSeverJson sets.
    if (cash.ctid == 0)
        return std::nullopt;
    for (const CashGroupBean &group : groups) {
        // A group with an empty cgid never equals a plain number, so it is passed over.
        if (group.cgid == cash.ctid)
            return group;
    }
    return std::nullopt;
}

bool isShare(const CashGroupBean &group)
{
    return group.sBid && !group.sBid->isEmpty();
}

QString getSuspensionTag(const CashIconBean &entry)
{
    return entry.letter.toUpper();
}

QString getSuspensionTag(const CurrencyBean &currency)
{
    return currency.letter.toUpper();
}

QString label(CashTypeEnum type)
{
    switch (type) {
    case CashTypeEnum::income:
        return translate(QStringLiteral("收入"));
    case CashTypeEnum::pay:
        return translate(QStringLiteral("支出"));
    case CashTypeEnum::loan:
        return translate(QStringLiteral("借款"));
    case CashTypeEnum::transfer:
        return translate(QStringLiteral("转账"));
    case CashTypeEnum::dummy:
        return translate(QStringLiteral("辅助"));
    }
    // Reached only by a value outside the enum, since the switch covers all five names.
    return {};
}

QString textForm(CashTypeEnum type)
{
    // The names follow the enum's declaration order because the value is passed as a number; a new
    // enumerator needs its name at the same position.
    return LedgerJson::enumText("CashTypeEnum", {"income", "pay", "loan", "transfer", "dummy"}, int(type));
}

} // namespace CashDisplay
