// Upgrade steps from version 24 to 28: one member per bill becomes a member
// split with relation rows, and accounts get their groups.
#include "common/errors.h"

#include "common/bounded_json.h"
#include "core/db/beans/cash_icon_bean.h"
#include "core/db/beans/cash_type_bean.h"
#include "core/db/daos/placeholders.h"
#include "core/db/migrations.h"
#include "core/db/migrations/migration_support.h"
#include "core/db/sql_connection.h"
#include "core/db/type_converters.h"

#include <nlohmann/json.hpp>

using namespace MigrationSupport;
using json = nlohmann::ordered_json;

namespace {

// A stored bill map whose "memberId" names a member gets it as "members"
// text instead; none when the text is to stay as it is.
std::optional<QString> membersFromMemberId(const QString &text)
{
    const json map = BoundedJson::parseOrderedOrDiscarded(text.toStdString());
    if (!map.is_object() || !map.contains("memberId"))
        return std::nullopt;
    const json &memberId = map.at("memberId");
    if (!memberId.is_null() && !memberId.is_number_integer())
        return std::nullopt;
    const qint64 member = memberId.is_null() ? 0 : memberId.get<qint64>();
    if (member < 1)
        return std::nullopt;
    if (map.contains("amount") && !map.at("amount").is_null() && !map.at("amount").is_number())
        return std::nullopt;
    json rewritten = map;
    rewritten["members"] = QString::number(member).toStdString();
    rewritten.erase("memberId");
    return QString::fromStdString(rewritten.dump());
}

void rewriteStoredBills(SqlConnection &db, PendingBatch &batch, const QString &select, const QString &update)
{
    for (const SqlRow &row : db.rawQuery(select)) {
        const SqlValue &bill = row.at(1);
        if (!bill.text() || bill.text()->isEmpty())
            continue;
        // A text that cannot be read is left for the user rather than
        // stopping the move of every other bill.
        if (const std::optional<QString> rewritten = membersFromMemberId(*bill.text()))
            batch.execute(update, {*rewritten, row.at(0)});
    }
}

void migrate24to25(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration24to25"), [&] {
        run(db, currentCreateStatement(QStringLiteral("app_kv")));
        run(db, currentCreateStatement(QStringLiteral("bill_member_rel")));
        addColumn(db, QStringLiteral("bill_record"), QStringLiteral("members"), QStringLiteral("TEXT"));
        PendingBatch batch(db);
        // One statement each for every bill whose member id names a member
        // (a whole number of 1 or more): the same rows as a loop over them,
        // without a round trip per bill.
        const QString named = QStringLiteral("memberId IS NOT NULL AND typeof(memberId) = 'integer' AND memberId >= 1");
        batch.execute(QStringLiteral("UPDATE bill_record SET members=CAST(memberId AS TEXT) WHERE ") + named);
        batch.execute(QStringLiteral("INSERT INTO bill_member_rel (billId, memberId, amount) SELECT rid, memberId, "
                                     "amount FROM bill_record WHERE ")
                      + named + QStringLiteral(" ORDER BY rid"));
        rewriteStoredBills(db, batch, QStringLiteral("select rbid, bill from recycle_bill"),
                           QStringLiteral("update recycle_bill set bill=? where rbid=?"));
        rewriteStoredBills(db, batch, QStringLiteral("select tbid, bill from template_bill"),
                           QStringLiteral("update template_bill set bill=? where tbid=?"));
        batch.commit();
        run(db,
            QStringLiteral("UPDATE saving_bank SET image = replace (image,'_icons','') WHERE image LIKE 'assets%'"));
        run(db,
            QStringLiteral("UPDATE saving_bank SET image = replace (image,'.png','.webp') WHERE image LIKE "
                           "'assets%'"));
    });
}

bool isOriginBill(const SqlValue &tid)
{
    return !tid.integer() || (*tid.integer() != 505 && *tid.integer() != 506 && *tid.integer() != 507);
}

// Gives the bills that a bill's extend2 links to the bill's split scaled to
// their own amounts, and stores a one-member split as the member id alone.
// Running it twice writes the same texts and rows again.
void spreadMemberSplits(SqlConnection &db)
{
    // A bill whose text is a member id already and that links to no bill
    // would be written unchanged; leaving it out of the read keeps large
    // files quick.
    const QList<SqlRow> bills = db.rawQuery(QStringLiteral(
        "select rid, tid, extend2, members from bill_record where members is not null AND NOT (members GLOB "
        "'[1-9]*' AND members NOT GLOB '*[^0-9]*' AND IFNULL(extend2, '') = '')"));
    PendingBatch batch(db);
    const BillMembersConverter &converter = BillMembersConverter::instance();
    for (const SqlRow &bill : bills) {
        if (!isOriginBill(bill.value(QStringLiteral("tid"))))
            continue;
        const std::optional<BillMembers> split = converter.decode(bill.optText(QStringLiteral("members")));
        if (!split || split->members.isEmpty())
            continue;
        // Only whole-number pieces of the stored text name bills; they are
        // bound, never spliced into the statement.
        const QList<qint64> linked = integerPieces(bill.optText(QStringLiteral("extend2")).value_or(QString()));
        if (!linked.isEmpty()) {
            const QList<SqlRow> linkedBills
                = db.rawQuery(QStringLiteral("select rid,amount from bill_record where rid in (%1)")
                                  .arg(numberedPlaceholders(linked.size())),
                              integerArgs(linked));
            for (const SqlRow &linkedBill : linkedBills) {
                const double amount = linkedBill.optReal(QStringLiteral("amount")).value_or(0.0);
                if (!(amount > 0))
                    continue;
                const BillMembers scaled = split->copyWith(amount);
                const qint64 rid = linkedBill.integer(QStringLiteral("rid"));
                batch.execute(QStringLiteral("update bill_record set members=? WHERE rid=?"),
                              {converter.encode(scaled), rid});
                for (const BillMember &member : scaled.members)
                    batch.execute(QStringLiteral("INSERT OR REPLACE INTO bill_member_rel (billId, memberId, amount) "
                                                 "VALUES (?, ?, ?)"),
                                  {rid, member.mid, member.amount});
            }
        }
        // A text that is the member id already would be written unchanged.
        if (split->members.size() == 1 && converter.encode(split) != bill.optText(QStringLiteral("members")))
            batch.execute(QStringLiteral("update bill_record set members=? where rid=?"),
                          {converter.encode(split), bill.value(QStringLiteral("rid"))});
    }
    batch.commit();
}

void migrate25to26(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration25to26"), [&] { spreadMemberSplits(db); });
}

void migrate26to27(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration26to27"), [&] { spreadMemberSplits(db); });
}

// The account types an older file stores in cash.ctid (there is no 15); the
// icon files live below the web host's "/media/cash_type/".
QList<CashTypeBean> builtInCashTypes(const QString &iconBase)
{
    struct Entry
    {
        qint64 ctid;
        qint64 group;
        const char *name;
        const char *iconFile;
        qint64 color;
        qint64 sort;
        bool isBank;
        bool hasCardNo;
        bool custom;
    };
    static const Entry entries[] = {
        {1, 1, "现金", "cash.png", 4293490267, 1, false, false, false},
        {2, 1, "银行卡", "bank.png", 4286172909, 2, true, true, false},
        {3, 2, "信用卡", "card.png", 4286627503, 3, true, true, false},
        {4, 2, "花呗", "huabei.png", 4281382143, 4, false, false, false},
        {5, 3, "会员卡", "vip.png", 4293827692, 5, false, true, false},
        {6, 4, "股票", "gupiao.png", 4288340450, 6, false, false, false},
        {7, 2, "京东白条", "jd.png", 4291495175, 7, false, false, false},
        {8, 1, "微信钱包", "weixinzhifu.png", 4285320196, 8, false, false, false},
        {9, 1, "支付宝", "zhifubao.png", 4278498556, 9, false, false, false},
        {10, 1, "公积金", "gongjijin.png", 4289987628, 10, false, false, false},
        {11, 3, "押金", "yajin.png", 4279012604, 11, false, false, false},
        {12, 3, "饭卡", "fanka.png", 4285314132, 12, false, false, false},
        {13, 3, "公交卡", "gongjiaoka.png", 4284239004, 13, false, false, false},
        {14, 4, "理财", "licai.png", 4293688372, 14, false, false, false},
        {16, 1, "QQ钱包", "qq.png", 4278584580, 9, false, false, false},
        {17, 1, "自定义", "custom_PnkyAC9.png", 4294942720, 9999, false, true, true},
        {18, 2, "自定义", "custom_8Br6V6w.png", 4294942720, 9999, false, true, true},
        {19, 3, "自定义", "custom_kz6lzgG.png", 4294942720, 9999, false, true, true},
        {20, 4, "自定义", "custom.png", 4294942720, 9999, false, true, true},
        {21, 1, "E-CNY", "%E6%95%B0%E5%AD%97%E4%BA%BA%E6%B0%91%E5%B8%81.png", 4294574080, 3, false, false, false},
    };
    QList<CashTypeBean> types;
    for (const Entry &entry : entries) {
        types.append(CashTypeBean {entry.ctid, entry.group, QString::fromUtf8(entry.name),
                                   iconBase + QString::fromLatin1(entry.iconFile), entry.color, entry.sort,
                                   entry.isBank, entry.hasCardNo, entry.custom});
    }
    return types;
}

std::optional<CashTypeBean> cashType(const QList<CashTypeBean> &types, const SqlValue &ctid)
{
    if (!ctid.integer())
        return std::nullopt;
    for (const CashTypeBean &type : types) {
        if (type.ctid == *ctid.integer())
            return type;
    }
    return std::nullopt;
}

// A stored bank icon record; none when the text is not one, or names no icon
// this system shows (the record came from the server's catalogue).
std::optional<CashIconBean> decodeCashIcon(const QString &text)
{
    const json record = BoundedJson::parseOrderedOrDiscarded(text.toStdString());
    try {
        CashIconBean icon = CashIconBean::fromJson(record);
        if (icon.icon.isEmpty())
            return std::nullopt;
        return icon;
    } catch (const TypeError &) {
        return std::nullopt;
    }
}

void migrate27to28(SqlConnection &db)
{
    loggedScope(db, QStringLiteral("migration27to28"), [&] {
        addColumn(db, QStringLiteral("cash"), QStringLiteral("isCredit"), QStringLiteral("INTEGER"),
                  QStringLiteral("0"));
        run(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS `cash_group` (`cgid` INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "`sort` INTEGER, `name` TEXT NOT NULL, `icon` TEXT)"));
        PendingBatch batch(db);
        const QString groups[] = {QStringLiteral("储蓄账户"), QStringLiteral("信贷账户"), QStringLiteral("充值账户"),
                                  QStringLiteral("投资理财")};
        // A group the file has already keeps its row; only missing ones come in.
        for (int index = 0; index < 4; ++index)
            batch.execute(QStringLiteral("INSERT OR IGNORE INTO cash_group (cgid, name, sort) VALUES (?, ?, ?)"),
                          {index + 1, groups[index], index + 1});
        const QList<CashTypeBean> types = builtInCashTypes(cashTypeIconHost() + QStringLiteral("/media/cash_type/"));
        for (const SqlRow &row : db.rawQuery(QStringLiteral("select cid,ctid,bankInfo from cash"))) {
            const std::optional<CashTypeBean> type = cashType(types, row.value(QStringLiteral("ctid")));
            if (!type)
                continue;
            const SqlValue &cid = row.value(QStringLiteral("cid"));
            const qint64 credit = type->type == 2 ? 1 : 0;
            if (type->custom) {
                batch.execute(QStringLiteral("UPDATE cash SET ctid=?, isCredit=? WHERE cid=?"),
                              {type->type, credit, cid});
                continue;
            }
            QString icon = type->icon;
            qint64 color = type->color;
            const SqlValue &bankInfo = row.value(QStringLiteral("bankInfo"));
            if (bankInfo.text() && !bankInfo.text()->isEmpty()) {
                const std::optional<CashIconBean> bank = decodeCashIcon(*bankInfo.text());
                // An account whose bank record cannot be used keeps its icon,
                // colour and bank record; it still gets its group.
                if (!bank) {
                    batch.execute(QStringLiteral("UPDATE cash SET ctid=?, isCredit=? WHERE cid=?"),
                                  {type->type, credit, cid});
                    continue;
                }
                icon = bank->icon;
                color = bank->color;
            }
            batch.execute(QStringLiteral("UPDATE cash SET ctid=?, customColor=?, customIcon=?, bankInfo=NULL, "
                                         "isCredit=? WHERE cid=?"),
                          {type->type, color, icon, credit, cid});
        }
        batch.commit();
    });
}

} // namespace

QList<Migration> migrationSteps24To27()
{
    return {
        {24, 25, &migrate24to25},
        {25, 26, &migrate25to26},
        {26, 27, &migrate26to27},
        {27, 28, &migrate27to28},
    };
}
