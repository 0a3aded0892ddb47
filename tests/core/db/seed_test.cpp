// The rows a new file starts with: the default book, the bill-type tree
// with the system types, and the account groups.
#include "support/db_test_access.h"
#include "support/test_database.h"

#include "core/db/app_database.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

namespace {

// One row of bill_type as a new file must hold it. A std::optional member stands for a column that
// may be null, while tid, name, icon and income need a value in every row.
struct ExpectedType
{
    int tid;
    // Null and 0 are different answers here: row 495 expects no father at all, row 500 expects a
    // stored 0. Rows with another number name the tid of their parent, as 31 does with 3.
    std::optional<int> fatherTid;
    // UTF-16 literal, so that QString::fromUtf16 can read the Chinese text directly; the icon
    // names are plain ASCII and go through fromLatin1.
    const char16_t *name;
    const char *icon;
    int income;
    std::optional<int> del;
    // Expected value of the count column. It need not be unique among siblings: 77 and 106 both
    // carry 8 under father 32.
    std::optional<int> count;
};

// Short alias that keeps the table below readable in columns; it converts to an empty optional in
// any of the three nullable members.
constexpr std::nullopt_t none = std::nullopt;

// The rows are grouped by father for reading, and their order is not tested, since the lookup goes
// by tid. That is why 502 can name father 512 ahead of that row. Each tid must appear once, or the
// size comparison in the tree test loses its meaning. Names cannot serve as a key: 其他 occurs under
// 39, 210, 510 and 511. Rows 495 to 512 expect del 2, all the others expect null.
const ExpectedType kExpectedTypes[] = {
    {3, none, u"餐饮", "canyin", 2, none, 0},
    {31, 3, u"买菜", "shucai", 2, none, 9},
    {52, 3, u"三餐", "sancan", 2, none, 4},
    {79, 3, u"甜品", "tianpin", 2, none, 8},
    {80, 3, u"晚餐", "wancan", 2, none, 2},
    {81, 3, u"早餐", "zaocan", 2, none, 0},
    {82, 3, u"午餐", "wucan", 2, none, 1},
    {91, 3, u"夜宵", "yexiao", 2, none, 3},
    {92, 3, u"饮料", "yinliao", 2, none, 5},
    {93, 3, u"奶茶", "naicha", 2, none, 6},
    {94, 3, u"咖啡", "kafei", 2, none, 7},
    {10, none, u"美妆", "meirong", 2, none, 3},
    {66, 10, u"面霜", "mianshuang", 2, none, none},
    {67, 10, u"口红", "kouhong", 2, none, none},
    {68, 10, u"洗面奶", "ximiannai", 2, none, none},
    {69, 10, u"粉底", "fendi", 2, none, none},
    {70, 10, u"头饰", "toushi", 2, none, none},
    {83, 10, u"眼影", "yanying", 2, none, none},
    {84, 10, u"护肤品", "hufupin", 2, none, none},
    {85, 10, u"面膜", "mianmo", 2, none, none},
    {86, 10, u"香水", "xiangshui", 2, none, none},
    {87, 10, u"SPA", "SPA", 2, none, none},
    {13, none, u"购物", "gouwu", 2, none, 6},
    {4, 13, u"数码", "shuma", 2, none, none},
    {29, 13, u"快递", "kuaidi", 2, none, none},
    {34, 13, u"彩票", "caipiao", 2, none, none},
    {35, 13, u"淘宝", "taobao", 2, none, none},
    {38, 13, u"服饰", "fushi", 2, none, none},
    {14, none, u"水果", "shuiguo", 2, none, 1},
    {17, none, u"零食", "lingshi", 2, none, 2},
    {20, none, u"交通", "jiaotong", 2, none, 7},
    {6, 20, u"飞机", "feiji", 2, none, 0},
    {7, 20, u"火车", "huoche", 2, none, 1},
    {8, 20, u"汽车", "qiche", 2, none, 2},
    {9, 20, u"加油", "jiayou", 2, none, 8},
    {19, 20, u"修车", "xiuche", 2, none, 10},
    {27, 20, u"停车", "tingche", 2, none, 7},
    {88, 20, u"公交车", "gongjiaoche", 2, none, 4},
    {89, 20, u"共享单车", "gongxiangdanche", 2, none, 6},
    {99, 20, u"地铁", "ditie", 2, none, 3},
    {100, 20, u"出租车", "chuzuche", 2, none, 5},
    {101, 20, u"充电", "chongdian", 2, none, 9},
    {102, 20, u"洗车", "xiche", 2, none, 11},
    {103, 20, u"维修保养", "weixiubaoyang", 2, none, 12},
    {104, 20, u"汽车保险", "baoxian", 2, none, 13},
    {21, none, u"社交", "shejiao", 2, none, 10},
    {22, 21, u"亲友", "qinyou", 2, none, none},
    {23, 21, u"宠物", "chongwu", 2, none, none},
    {26, 21, u"宝宝", "haizi", 2, none, none},
    {64, 21, u"父母", "fumu", 2, none, 3},
    {90, 21, u"恋爱", "lianai", 2, none, 9},
    {24, none, u"日常", "zhufang", 2, none, 5},
    {11, 24, u"电费", "dianfei", 2, none, 3},
    {12, 24, u"居家", "jujia", 2, none, 1},
    {18, 24, u"通讯", "tongxun", 2, none, 2},
    {28, 24, u"水费", "shuifei", 2, none, 4},
    {36, 24, u"宽带", "wangluo", 2, none, 5},
    {37, 24, u"日用品", "riyongpin", 2, none, 0},
    {95, 24, u"燃气", "ranqi", 2, none, 6},
    {96, 24, u"理发", "lifa", 2, none, 7},
    {97, 24, u"物业费", "wuyefei", 2, none, 8},
    {98, 24, u"房租", "zhufang", 2, none, 9},
    {32, none, u"娱乐", "yule", 2, none, 8},
    {33, 32, u"运动", "yundong", 2, none, 3},
    {73, 32, u"电影", "dianying", 2, none, 4},
    {74, 32, u"麻将", "majiang", 2, none, 5},
    {75, 32, u"游乐场", "youlechang", 2, none, 6},
    {77, 32, u"聚会", "juhui", 2, none, 8},
    {78, 32, u"KTV", "KTV", 2, none, 1},
    {105, 32, u"游戏", "youxi", 2, none, 0},
    {106, 32, u"付费会员", "fufeihuiyuan", 2, none, 8},
    {107, 32, u"玩具", "wanju", 2, none, 9},
    {39, none, u"其他", "qita", 2, none, 15},
    {50, none, u"装修", "zhuangxiu", 2, none, 11},
    {40, 50, u"人工费", "rengong", 2, none, none},
    {41, 50, u"装修材料", "zhuangxiucailiao", 2, none, none},
    {42, 50, u"家具", "jiaju", 2, none, none},
    {43, 50, u"卫浴", "weiyu", 2, none, none},
    {44, 50, u"灯具", "deng", 2, none, none},
    {45, 50, u"电器", "dianqi", 2, none, none},
    {46, 50, u"软装", "zhuangshipin", 2, none, none},
    {47, 50, u"门窗", "menchuang", 2, none, none},
    {51, none, u"学习", "xuexi", 2, none, 14},
    {1, 51, u"书籍", "shuji", 2, none, 2},
    {5, 51, u"培训", "peixun", 2, none, 0},
    {25, 51, u"学费", "xuefei", 2, none, 1},
    {71, 51, u"文具", "wenju", 2, none, 3},
    {72, 51, u"考试", "kaoshi", 2, none, 4},
    {53, none, u"医疗", "yiliao", 2, none, 13},
    {54, 53, u"门诊", "jiuzhen", 2, none, 0},
    {55, 53, u"住院", "zhuyuan", 2, none, 1},
    {56, 53, u"药品", "yaopin", 2, none, 2},
    {57, 53, u"保健", "baojian", 2, none, 3},
    {58, 53, u"口罩", "kouzhao", 2, none, 4},
    {59, 53, u"医保", "yibao", 2, none, 5},
    {60, none, u"旅游", "lvyou", 2, none, 12},
    {61, 60, u"酒店住宿", "jiudianzhusu", 2, none, 0},
    {62, 60, u"门票", "jingqumenpiao", 2, none, 1},
    {63, 60, u"旅行装备", "lvxing", 2, none, 2},
    {65, none, u"烟酒", "drink", 2, none, 4},
    {201, none, u"礼金", "lijin", 1, none, none},
    {202, none, u"理财", "licai", 1, none, none},
    {203, none, u"报销", "baoxiao", 1, none, none},
    {204, none, u"工资", "gongzi", 1, none, none},
    {205, none, u"奖金", "jiangjin", 1, none, none},
    {206, none, u"生活费", "shenghuofei", 1, none, none},
    {207, none, u"外快兼职", "waikuaijianzhi", 1, none, none},
    {208, none, u"退款", "tuikuan", 1, none, none},
    {209, none, u"投资收益", "touzishouyi", 1, none, none},
    {210, none, u"其他", "qita", 1, none, none},
    {495, none, u"分期", "fenqi", 5, 2, none},
    {496, none, u"房贷", "zhufang", 2, 2, none},
    {497, none, u"转账", "refund", 3, 2, none},
    {498, none, u"还款", "jiechu", 3, 2, none},
    {499, none, u"结算", "settle", 5, 2, none},
    {500, 0, u"借款", "lijin", 1, 2, none},
    {501, 500, u"借入", "jieru", 1, 2, none},
    {502, 512, u"借出", "jiechu", 2, 2, none},
    {503, 512, u"利息", "lixizhichu", 2, 2, none},
    {504, 500, u"利息", "lixishouru", 1, 2, none},
    {505, 0, u"手续费", "service", 2, 2, none},
    {506, 0, u"退款", "tuikuan", 1, 2, none},
    {507, 0, u"报销", "baoxiao", 1, 2, none},
    {508, 500, u"收款", "jieru", 1, 2, none},
    {509, 500, u"还款", "jiechu", 2, 2, none},
    {510, 0, u"其他", "qita", 1, 2, none},
    {511, 0, u"其他", "qita", 2, 2, none},
    {512, 0, u"借款", "lijin", 2, 2, none},
};

// Adds query shortcuts to the database fixture. It holds no state of its own, so whatever a test
// deletes or inserts is seen by its next query on the same connection.
class SeedTest : public FreshDatabaseTest
{
protected:
    SqlConnection &sql() const { return DB::instance().sql(); }
    // Counts the rows of one table. The name is joined into the SQL text because a table name
    // cannot be a bound parameter, so pass only fixed names from the tests.
    qint64 count(const QString &table) const
    {
        // An aggregate without GROUP BY returns one row even for an empty table, so first() has a
        // row to read and the result is then 0.
        return sql()
            .rawQuery(QStringLiteral("SELECT count(*) AS n FROM ") + table)
            .first()
            .integer(QStringLiteral("n"));
    }
};

} // namespace

TEST_F(SeedTest, NewFileHoldsTheDefaultBook)
{
    const QList<SqlRow> books = sql().rawQuery(QStringLiteral("SELECT * FROM bill_book"));
    // ASSERT rather than EXPECT: it leaves the test before first() could run on an empty list.
    ASSERT_EQ(books.size(), 1);
    const SqlRow &book = books.first();
    EXPECT_EQ(book.integer(QStringLiteral("bid")), 1);
    EXPECT_EQ(book.text(QStringLiteral("name")), QStringLiteral("日常生活"));
    EXPECT_EQ(book.text(QStringLiteral("assetIcon")), QStringLiteral("assets/images/daily.jpg"));
    // The creation time is in milliseconds since the epoch and cannot be known exactly, so up to
    // 60000 ms, one minute, between seeding and this check is accepted. The conversion to double
    // loses nothing, as such values lie far below 2^53.
    EXPECT_NEAR(double(book.integer(QStringLiteral("createTime"))), double(QDateTime::currentMSecsSinceEpoch()),
                60000.0);
    // Walks the columns the table really has instead of a fixed list. A column added to bill_book
    // later must therefore be null in the default book, or be named in the exceptions and get its
    // own check.
    for (int i = 0; i < book.columnCount(); ++i) {
        const QString column = book.columnName(i);
        if (column != QLatin1String("bid") && column != QLatin1String("name") && column != QLatin1String("assetIcon")
            && column != QLatin1String("createTime")) {
            EXPECT_TRUE(book.at(i).isNull()) << column.toStdString();
        }
    }
}

TEST_F(SeedTest, NewFileHoldsTheWholeBillTypeTree)
{
    const QList<SqlRow> rows = sql().rawQuery(QStringLiteral("SELECT * FROM bill_type ORDER BY tid"));
    // Index by tid, which lets the expected rows be looked up in any order. emplace keeps the
    // first row if a tid came twice.
    std::map<qint64, SqlRow> byTid;
    for (const SqlRow &row : rows)
        byTid.emplace(row.integer(QStringLiteral("tid")), row);
    // Together with the lookups below this rules out surplus rows: with equal sizes and every
    // distinct expected tid found, no room is left for an unknown or repeated one.
    ASSERT_EQ(rows.size(), std::size(kExpectedTypes));
    for (const ExpectedType &type : kExpectedTypes) {
        // Adds the tid to each failure message of this pass; without it a mismatch would not tell
        // which of the rows differs.
        SCOPED_TRACE(type.tid);
        const auto found = byTid.find(type.tid);
        // Must stop the test here, because the next line dereferences the iterator.
        ASSERT_NE(found, byTid.end());
        const SqlRow &row = found->second;
        // Widens the expected int to qint64 and passes an empty optional through as empty. A null
        // column thus never compares equal to a stored 0.
        const auto optionalInt
            = [](std::optional<int> value) { return value ? std::optional<qint64>(*value) : std::nullopt; };
        EXPECT_EQ(row.optInteger(QStringLiteral("fatherTid")), optionalInt(type.fatherTid));
        EXPECT_EQ(row.text(QStringLiteral("name")), QString::fromUtf16(type.name));
        EXPECT_EQ(row.text(QStringLiteral("icon")), QString::fromLatin1(type.icon));
        EXPECT_EQ(row.integer(QStringLiteral("income")), type.income);
        EXPECT_EQ(row.optInteger(QStringLiteral("del")), optionalInt(type.del));
        EXPECT_EQ(row.optInteger(QStringLiteral("count")), optionalInt(type.count));
        // These columns must be null in every seeded row, system types included.
        for (const char *unset : {"createTime", "extend1", "extend2", "sTid", "spTid", "sBid"})
            EXPECT_TRUE(row.value(QLatin1String(unset)).isNull()) << unset;
    }
}

TEST_F(SeedTest, NewFileHoldsTheFourAccountGroups)
{
    // The sort by cgid ties position to key: index 0 must be cgid 1, index 3 must be cgid 4, which
    // the loop checks as i + 1.
    const QList<SqlRow> groups = sql().rawQuery(QStringLiteral("SELECT * FROM cash_group ORDER BY cgid"));
    const QStringList names {QStringLiteral("储蓄账户"), QStringLiteral("信贷账户"), QStringLiteral("充值账户"),
                             QStringLiteral("投资理财")};
    // Guards the indexing in the loop, which would run past the end with fewer than four groups.
    ASSERT_EQ(groups.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(groups[i].integer(QStringLiteral("cgid")), i + 1);
        EXPECT_EQ(groups[i].text(QStringLiteral("name")), names[i]);
        EXPECT_EQ(groups[i].integer(QStringLiteral("sort")), i + 1);
        EXPECT_TRUE(groups[i].value(QStringLiteral("icon")).isNull());
    }
    // Seeding must leave these tables empty, so a default row added to one of them breaks this
    // test.
    for (const char *table : {"bill_record", "cash", "tag", "member", "app_kv"})
        EXPECT_EQ(count(QLatin1String(table)), 0) << table;
}

// The default book stays in place while the other two seeded tables are emptied. Clearing them
// first gives the final counts their meaning: any row found afterwards can only come from the
// failed call.
TEST_F(SeedTest, SeedingAgainOverTheDefaultBookFailsAndStoresNothing)
{
    sql().execute(QStringLiteral("DELETE FROM bill_type"));
    sql().execute(QStringLiteral("DELETE FROM cash_group"));
    // The call has to report the failure as SqlError. The zero counts after it hold whether it
    // stops before writing types and groups or rolls them back; a partly stored seed would fail
    // them.
    EXPECT_THROW(DBTestAccess::insertDefault(), SqlError);
    EXPECT_EQ(count(QStringLiteral("bill_type")), 0);
    EXPECT_EQ(count(QStringLiteral("cash_group")), 0);
}

// Counterpart to the test above: with bill_book emptied too, the same call has to succeed. Only
// the row counts are compared here, the contents are covered by the tests on a new file.
TEST_F(SeedTest, SeedingAnEmptiedFileGivesTheSameRows)
{
    for (const char *table : {"bill_book", "bill_type", "cash_group"})
        sql().execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    DBTestAccess::insertDefault();
    EXPECT_EQ(count(QStringLiteral("bill_book")), 1);
    // The number of entries in kExpectedTypes, written out; change both together when a type is
    // added or removed.
    EXPECT_EQ(count(QStringLiteral("bill_type")), 128);
    EXPECT_EQ(count(QStringLiteral("cash_group")), 4);
}
