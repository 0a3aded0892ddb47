/*
 * Answers questions about books, bill types, tags, members and invoices by combining a record with
 * the managers' cached data. For types, a book's own comma-separated list comes first; without
 * one, an ordinary book falls back to the manager's types while a shared book does not. Icon text
 * is sorted by its prefix into web, file, packaged or inline sources, and relative names are
 * completed from the style folder and the static host. Invoice files are likewise stored as
 * comma-separated text.
 */
#include "core/db/beans/book_type_records.h"

#include "core/core_settings.h"
#include "core/beans/profile/bill_setting.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "core/db/beans/json_kinds.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/member_manager.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using JsonKinds::value;
using JsonKinds::withoutNulls;

namespace {

const QString kDefaultBackground = QStringLiteral("assets/images/daily.jpg");
const QString kInlinePrefix = QStringLiteral("data:image/png;base64,");

// A function-local static is built on first use and so does not depend on the order in which
// globals are initialised. The returned reference lets setStaticHostBase replace the value for the
// whole process.
QString &hostBase()
{
    static QString base = QStringLiteral("https://static.pimo.app/");
    return base;
}

bool startsWith(const std::optional<QString> &text, const QString &prefix)
{
    return text && text->startsWith(prefix);
}

// Callers dereference fatherTid after this returns false, so an unset parent must count as top
// level.
bool isTopLevel(const BillTypeBean &type)
{
    return !type.fatherTid || *type.fatherTid <= 0;
}

} // namespace

namespace BookRecords {

bool isOwner(const BillBookBean &book)
{
    // A book without an owner belongs to nobody, also while nobody is signed in (uid 0).
    return book.ownerUser && *book.ownerUser == UserController::instance().uid();
}

QList<qint64> listedTypeIds(const BillBookBean &book)
{
    return JsonKinds::idList(book.types);
}

QList<BillTypeBean> listedTypesOfIncome(const BillBookBean &book, qint64 income)
{
    return book.ownTypes(income);
}

QList<BillTypeBean> fatherTypes(const BillBookBean &book, qint64 income)
{
    // A shared book without a list has no types to offer, while any other book uses all useful
    // types of this income kind.
    if (!book.types || book.types->isEmpty()) {
        if (book.isShare())
            return {};
        return BillTypeManager::instance().usefulTypesOfIncome(income);
    }
    const QList<BillTypeBean> listed = listedTypesOfIncome(book, income);
    // The ids are collected before the second pass because a parent may stand after its sub-type
    // in the list.
    QSet<qint64> listedIds;
    for (const BillTypeBean &type : listed)
        listedIds.insert(*type.tid);
    QList<BillTypeBean> result;
    for (const BillTypeBean &type : listed) {
        // A sub-type whose parent the book does not list stands at the first level.
        const bool firstLevel = isTopLevel(type) || type.fatherTid == type.tid || !listedIds.contains(*type.fatherTid);
        // If the book lists 5 (parent 2) and 9 (parent 5) but not 2, then 5 is shown at the first
        // level and 9 stays below it.
        if (firstLevel)
            result.append(type);
    }
    return result;
}

QList<BillTypeBean> sonTypes(const BillBookBean &book, qint64 income, qint64 fatherTid)
{
    const bool hasOwnList = book.types && !book.types->isEmpty();
    if (!hasOwnList && !book.isShare())
        return BillTypeManager::instance().usefulSubTypesOf(fatherTid);
    QList<BillTypeBean> result;
    // An income other than 2 is treated as 1.
    for (const BillTypeBean &type : listedTypesOfIncome(book, income == 2 ? 2 : 1)) {
        if (type.fatherTid == fatherTid)
            result.append(type);
    }
    return result;
}

void checkTypes(BillBookBean &book)
{
    if (!book.types || book.types->isEmpty())
        return;
    QStringList kept;
    // Keeps the listed order and drops ids the manager does not know or whose del is set. If
    // nothing is left, the list becomes empty, which fatherTypes and sonTypes treat as having no
    // list.
    for (qint64 id : listedTypeIds(book)) {
        const std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(id);
        if (type && type->tid && !type->del)
            kept.append(QString::number(*type->tid));
    }
    book.types = kept.join(QLatin1Char(','));
}

void setCards(BillBookBean &book, const std::optional<QList<HomeCardBean>> &cards)
{
    book.setCards(cards);
}

QList<MemberBean> members(const BillBookBean &book)
{
    if (!book.isShare())
        return MemberManager::instance().locals();
    QList<MemberBean> result;
    for (const MemberBean &member : MemberManager::instance().shares()) {
        if (member.sBid == book.sBid)
            result.append(member);
    }
    return result;
}

MemberBean myMember(const BillBookBean &book)
{
    const qint64 uid = UserController::instance().uid();
    for (const MemberBean &member : members(book)) {
        if (member.userId == uid)
            return member;
    }
    // Callers get a member in any case; when no member has the current uid, it is this nameless
    // placeholder.
    MemberBean stranger;
    stranger.name = QStringLiteral("？");
    return stranger;
}

QList<qint64> ownerCids(const BillBookBean &book)
{
    QList<qint64> result;
    for (const CashBean &cash : CashManager::instance().cashes()) {
        if (cash.cid && cash.bid == book.bid)
            result.append(*cash.cid);
    }
    return result;
}

bool isDefaultBackground(const BillBookBean &book)
{
    // A custom icon rules out the default whatever assetIcon says; without one, an unset assetIcon
    // still counts as the default.
    if (book.customIcon && !book.customIcon->isEmpty())
        return false;
    return !book.assetIcon || *book.assetIcon == kDefaultBackground;
}

} // namespace BookRecords

namespace TypeRecords {

QString styleFolder(IconStyle style)
{
    // The position in this list is the numeric value of IconStyle, so the order must follow the
    // enum. A value outside the list falls back to "filled".
    static const QStringList folders
        = {QStringLiteral("lineal"), QStringLiteral("flat"), QStringLiteral("outline"), QStringLiteral("3d")};
    const int position = static_cast<int>(style);
    return position >= 0 && position < folders.size() ? folders.at(position) : QStringLiteral("filled");
}

QString staticHostBase()
{
    return hostBase();
}

void setStaticHostBase(const QString &base)
{
    // The address builders append "types/" directly, so the base must end in a slash.
    hostBase() = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
}

std::optional<BillTypeBean> father(const BillTypeBean &type)
{
    if (isTopLevel(type))
        return std::nullopt;
    return BillTypeManager::instance().typeOfTid(*type.fatherTid);
}

bool hasChild(const BillTypeBean &type)
{
    // Types form two levels here, so a sub-type is answered without asking the manager.
    if (!isTopLevel(type) || !type.tid)
        return false;
    return BillTypeManager::instance().hasChild(*type.tid);
}

std::optional<QString> subname(const BillTypeBean &type)
{
    if (isTopLevel(type))
        return std::nullopt;
    return type.shortname();
}

// Names the first level, while subname names the second: Lunch under Food gives "Food" here and
// "Lunch" there, and Food itself gives "Food" and none.
QString typeName(const BillTypeBean &type)
{
    if (isTopLevel(type))
        return type.shortname();
    return BillTypeManager::instance().typeOfTid(*type.fatherTid).shortname();
}

bool isFileIcon(const BillTypeBean &type)
{
    return startsWith(type.icon, QStringLiteral("file:"));
}
bool isBase64Icon(const BillTypeBean &type)
{
    return startsWith(type.icon, kInlinePrefix);
}
// True only for full https addresses; names with the "http:" prefix, which iconProvider completes
// from the static host, do not match.
bool isHttpIcon(const BillTypeBean &type)
{
    return startsWith(type.icon, QStringLiteral("https:/"));
}

QString iconLetter(const BillTypeBean &type)
{
    if (type.extend1 != QStringLiteral("1") || !type.name || type.name->isEmpty())
        return {};
    // Takes the character that BillTypeBean::shortname cuts off, so both must find it the same
    // way.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, *type.name);
    const qsizetype end = finder.toNextBoundary();
    return type.name->left(end > 0 ? end : type.name->size());
}

void setUseWord(BillTypeBean &type, bool useWord)
{
    // Off is stored as unset rather than as another text, since readers only compare with "1".
    type.extend1 = useWord ? std::optional<QString>(QStringLiteral("1")) : std::nullopt;
}

void setNoBudget(BillTypeBean &type, bool noBudget)
{
    type.extend2 = noBudget ? std::optional<QString>(QStringLiteral("1")) : std::nullopt;
}

IconSource iconProvider(const BillTypeBean &type, IconStyle style, const std::optional<QString> &defIcon)
{
    const QString folder = styleFolder(style);
    if (!type.icon) {
        return {IconSource::Kind::packaged,
                defIcon ? *defIcon : QStringLiteral("assets/") + folder + QStringLiteral("/qita.webp")};
    }
    const QString &icon = *type.icon;
    // This prefix marks a name relative to the static host: with the flat style, "http:food.png"
    // leads to types/flat/food.png there. It does not catch full https addresses, whose fifth
    // character is an "s".
    if (icon.startsWith(QStringLiteral("http:"))) {
        QString name = icon;
        name.remove(QStringLiteral("http:"));
        return {IconSource::Kind::network,
                staticHostBase() + QStringLiteral("types/") + folder + QLatin1Char('/') + name, 1, 5};
    }
    if (icon.startsWith(QStringLiteral("https:/")))
        return {IconSource::Kind::network, icon, 1, 5};
    if (icon.startsWith(QStringLiteral("file:")))
        return {IconSource::Kind::localFile, icon.section(QLatin1Char(':'), 1, 1)};
    if (icon.startsWith(QStringLiteral("assets/")))
        return {IconSource::Kind::packaged, icon};
    // Only the part after the first comma is passed on, that is the base64 data without its
    // header.
    if (icon.startsWith(kInlinePrefix))
        return {IconSource::Kind::inlineData, icon.section(QLatin1Char(','), 1)};
    // Must stay last, because it takes whatever matched no prefix as a bare name: "food" in the
    // flat style becomes assets/flat/food.webp.
    return {IconSource::Kind::packaged,
            QStringLiteral("assets/") + folder + QLatin1Char('/') + icon + QStringLiteral(".webp")};
}

Json toShareJson(const BillTypeBean &type)
{
    return toShareJson(type, coreSettings().iconStyle());
}

Json toShareJson(const BillTypeBean &type, IconStyle style)
{
    Json json = Json::object();
    json["tid"] = value(type.tid);
    json["name"] = value(type.name);
    json["pTid"] = value(type.fatherTid);
    json["useWord"] = type.extend1 == QStringLiteral("1");
    // An unset or inline icon leaves the "icon" key out altogether.
    if (!type.icon || type.icon->startsWith(kInlinePrefix))
        return json;
    const QString folder = styleFolder(style);
    const QString &icon = *type.icon;
    QString reference;
    if (icon.startsWith(QStringLiteral("http:"))) {
        QString name = icon;
        name.remove(QStringLiteral("http:"));
        reference = staticHostBase() + QStringLiteral("types/") + folder + QLatin1Char('/') + name;
    } else if (icon.startsWith(QStringLiteral("https:/"))) {
        reference = icon;
    } else {
        // A bare name is turned into a web address instead of the packaged path iconProvider
        // gives: "food" in the flat style leads to types/assets/flat/food.webp on the static host.
        reference = staticHostBase() + QStringLiteral("types/assets/") + folder + QLatin1Char('/') + icon
            + QStringLiteral(".webp");
    }
    json["icon"] = reference.toStdString();
    return json;
}

} // namespace TypeRecords

namespace TagRecords {

Json toServerJson(const TagBean &tag)
{
    return tag.toServerJson();
}

bool isGroup(const TagBean &tag)
{
    // Shared tags are judged by their server parent and local ones by the local parent; the other
    // field is not consulted.
    return tag.isShare() ? !tag.spTagId : !tag.father;
}

} // namespace TagRecords

namespace MemberRecords {

Json toServerJson(const MemberBean &member)
{
    return member.toServerJson();
}

Json toShareJson(const MemberBean &member)
{
    Json json = Json::object();
    // The shared name and image take precedence over the local ones. An unset image or mid is
    // dropped at the end by withoutNulls.
    json["name"] = member.sName ? member.sName->toStdString() : member.name.toStdString();
    json["image"] = value(member.sImage ? member.sImage : member.image);
    json["mid"] = value(member.mid);
    return withoutNulls(json);
}

} // namespace MemberRecords

namespace InvoiceRecords {

QStringList fileUrls(const InvoiceBean &invoice)
{
    // Splitting an empty text would give a list with one empty entry, so that case returns early.
    if (!invoice.files || invoice.files->isEmpty())
        return {};
    return invoice.files->split(QLatin1Char(','));
}

void setFileUrls(InvoiceBean &invoice, const QStringList &urls)
{
    // Empty entries are dropped so that fileUrls does not return them. The urls must not contain a
    // comma, which is the separator.
    QStringList kept;
    for (const QString &url : urls) {
        if (!url.isEmpty())
            kept.append(url);
    }
    invoice.files = kept.join(QLatin1Char(','));
}

QString statusText(const InvoiceBean &invoice)
{
    // Any status other than 1 reads as not yet invoiced.
    return invoice.status == 1 ? translate(QStringLiteral("已开票")) : translate(QStringLiteral("待开票"));
}

} // namespace InvoiceRecords

BillBookBean copyOf(const BillBookBean &book)
{
    return book;
}

BudgetBean copyOf(const BudgetBean &budget)
{
    BudgetBean copy = budget;
    // The copy gives up the id and so no longer stands for the original budget; the other copyOf
    // overloads keep all fields.
    copy.budgetId.reset();
    return copy;
}

CommonGroupBean copyOf(const CommonGroupBean &group)
{
    return group;
}
InvoiceBean copyOf(const InvoiceBean &invoice)
{
    return invoice;
}
