#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/bill_type_bean.h"
#include "core/db/beans/budget_bean.h"
#include "core/db/beans/common_group_bean.h"
#include "core/db/beans/invoice_bean.h"
#include "core/db/beans/member_bean.h"
#include "core/db/beans/tag_bean.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>

enum class IconStyle;

// Where a bill-type icon is drawn from.
struct IconSource
{
    enum class Kind { network, localFile, packaged, inlineData };
    Kind kind = Kind::packaged;
    QString location;
    double scale = 1;
    int retries = 0;

    bool operator==(const IconSource &) const = default;
};

// The operations on book, bill-type, tag, member and invoice records that
// need the process-wide caches (bill types, members, accounts, the user).
namespace BookRecords {
bool isOwner(const BillBookBean &book);
// The ids listed in `types`, in order; unreadable items read as 0.
QList<qint64> listedTypeIds(const BillBookBean &book);
// The listed types of one income kind, without unknown and deleted ones.
QList<BillTypeBean> listedTypesOfIncome(const BillBookBean &book, qint64 income);
QList<BillTypeBean> fatherTypes(const BillBookBean &book, qint64 income);
QList<BillTypeBean> sonTypes(const BillBookBean &book, qint64 income, qint64 fatherTid);
void checkTypes(BillBookBean &book);
void setCards(BillBookBean &book, const std::optional<QList<HomeCardBean>> &cards);
QList<MemberBean> members(const BillBookBean &book);
MemberBean myMember(const BillBookBean &book);
QList<qint64> ownerCids(const BillBookBean &book);
bool isDefaultBackground(const BillBookBean &book);
} // namespace BookRecords

namespace TypeRecords {
// The style folders by icon style position; any position above 3 is "filled".
QString styleFolder(IconStyle style);
// The static image host's base address, ending in "/".
QString staticHostBase();
void setStaticHostBase(const QString &base);

std::optional<BillTypeBean> father(const BillTypeBean &type);
bool hasChild(const BillTypeBean &type);
std::optional<QString> subname(const BillTypeBean &type);
QString typeName(const BillTypeBean &type);
bool isFileIcon(const BillTypeBean &type);
bool isBase64Icon(const BillTypeBean &type);
bool isHttpIcon(const BillTypeBean &type);
QString iconLetter(const BillTypeBean &type);
void setUseWord(BillTypeBean &type, bool useWord);
void setNoBudget(BillTypeBean &type, bool noBudget);
IconSource iconProvider(const BillTypeBean &type, IconStyle style, const std::optional<QString> &defIcon = {});
// Uses the profile's current icon style.
nlohmann::ordered_json toShareJson(const BillTypeBean &type);
nlohmann::ordered_json toShareJson(const BillTypeBean &type, IconStyle style);
} // namespace TypeRecords

namespace TagRecords {
nlohmann::ordered_json toServerJson(const TagBean &tag);
bool isGroup(const TagBean &tag);
} // namespace TagRecords

namespace MemberRecords {
nlohmann::ordered_json toServerJson(const MemberBean &member);
nlohmann::ordered_json toShareJson(const MemberBean &member);
} // namespace MemberRecords

namespace InvoiceRecords {
QStringList fileUrls(const InvoiceBean &invoice);
void setFileUrls(InvoiceBean &invoice, const QStringList &urls);
QString statusText(const InvoiceBean &invoice);
} // namespace InvoiceRecords

// The copies leave out nothing the caller stores, except the budget's id, so
// storing a budget copy adds a new row.
BillBookBean copyOf(const BillBookBean &book);
BudgetBean copyOf(const BudgetBean &budget);
CommonGroupBean copyOf(const CommonGroupBean &group);
InvoiceBean copyOf(const InvoiceBean &invoice);
