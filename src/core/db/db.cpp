/*
 * Opens, seeds, repairs and closes the one shared database. ensureInitialized builds it under a
 * re-entry guard, seeds a new file through a callback and then runs the opened hook; the accessors
 * throw until that has succeeded. After a restore, reopenDB opens the file again and brings the
 * current book, the managers and the event listeners up to date, in that order. Repair and
 * cleaning both end with a checkpoint, so their results are in the database file itself.
 */
#include "core/db/db.h"

#include "core/db/beans/bill_bean.h"
#include "core/db/daos/bill_dao.h"
#include "core/db/db_repair.h"

#include <cmath>

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "core/core_settings.h"
#include "common/translation_service.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/private_files.h"
#include "core/db/app_database.h"
#include "core/db/migrations.h"
#include "core/db/sql_connection.h"
#include "platform/standard_directories.h"
#include "common/tip_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

std::function<void()> dbInitedCallback;

namespace {

const QString kNotInitialized
    = QStringLiteral("Database has not been initialized. Call DB.instance.ensureInitialized() first.");

// One seed row for `bill_type`. An optional left at none is bound as an empty value rather than as
// 0.
struct DefaultBillType
{
    int tid;
    // The `tid` of the parent type. It is none for top-level expense and income types, while
    // several system rows hold 0, which is no row's tid in this table.
    std::optional<int> fatherTid;
    // Chinese source text, which also serves as the lookup text for translate().
    const char16_t *name;
    const char *icon;
    // The expense rows hold 2 and the income rows 1; system rows also use 3 and 5.
    int income;
    // Set to 2 on the system rows and none on all the others.
    std::optional<int> del;
    std::optional<int> count;
};

constexpr std::nullopt_t none = std::nullopt;

// The bill-type tree of a new file, grouped as the type chooser shows it;
// written in ascending tid order.
const DefaultBillType kDefaultBillTypes[] = {
    // Expense types and their sub-types.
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
    // Income types.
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
    // System types: disabled, used by the bill engine only.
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

struct DefaultCashGroup
{
    int cgid;
    const char16_t *name;
    int sort;
};

const DefaultCashGroup kDefaultCashGroups[] = {
    {1, u"储蓄账户", 1},
    {2, u"信贷账户", 2},
    {3, u"充值账户", 3},
    {4, u"投资理财", 4},
};

// The result is what gets stored, so seeded names are in the language in force when the seed runs.
QString translated(const char16_t *source)
{
    return translate(QString::fromUtf16(source));
}

} // namespace

DB &DB::instance()
{
    // Created on the first call; C++ guarantees that a local static is initialised once.
    static DB db;
    return db;
}

// Defined here rather than in the header because the unique_ptr member needs the complete
// AppDatabase type, which the header only forward-declares.
DB::DB() = default;
DB::~DB() = default;

AppDatabase &DB::ensureInitialized()
{
    // This test has to come before the opening_ test. While the opened hook runs, opening_ is
    // still true but database_ is already set, so a call from the hook gets the database instead
    // of an error.
    if (database_)
        return *database_;
    // Reached only while database_ is still empty, that is, before build() has returned. Without
    // it, a nested call would start a second open inside the first.
    if (opening_)
        throw StateError(QStringLiteral("The database is being opened; it cannot be used from inside its own open."));
    opening_ = true;
    try {
        // Set before the build and not reset on failure, so gDocumentsPath() can work even after a
        // failed open.
        documentsPath_ = directories().applicationDocumentsPath();
        migrateLegacyDatabaseIfNeeded();
        database_ = databaseBuilder(QLatin1String(kFileName))
                        .addMigrations(appMigrations())
                        .addCallback([](SqlConnection &connection, int) { insertDefault(connection); })
                        .build();
        // An exception from the hook counts as a failed open and closes the database again below.
        if (dbInitedCallback)
            dbInitedCallback();
    } catch (...) {
        opening_ = false;
        // Moving the pointer out empties database_ first, so the object counts as closed even if
        // close() throws.
        if (auto opened = std::move(database_)) {
            try {
                opened->close();
            } catch (const std::exception &error) {
                // A failure while closing is only logged, so that the rethrow below still delivers
                // the error that made the open fail.
                logError(QStringLiteral("closing the failed database open"), error);
            }
        }
        throw;
    }
    opening_ = false;
    return *database_;
}

AppDatabase &DB::database() const
{
    if (!database_)
        throw StateError(kNotInitialized);
    return *database_;
}

SqlConnection &DB::sql() const
{
    return database().database();
}

ChangeStream &DB::streamController() const
{
    return database().changeListener();
}

void DB::close()
{
    // Ownership leaves database_ before the close starts, so isOpen() is already false for
    // anything that runs during it. The object itself is destroyed when this statement ends.
    if (auto opened = std::move(database_))
        opened->close();
}

void DB::checkpoint()
{
    if (database_)
        database_->database().checkpoint();
}

void DB::copyDatabaseTo(const QString &target)
{
    sql().backupTo(target);
}

QString DB::dbPath() const
{
    return QDir(databasesPath()).filePath(QLatin1String(kFileName));
}

void DB::configureDesktopDatabasePath()
{
    const QString path = QDir(applicationFolderPath()).filePath(QStringLiteral("floor_databases"));
    if (!makePrivatePath(path))
        throw StateError(QStringLiteral("Cannot create the databases folder '%1'").arg(path));
    // Earlier builds left it 0755: the books inside are nobody else's.
    QFile::setPermissions(path, privateFolderPermissions());
    // Has to happen before the first open, which passes only the file name, and before dbPath() is
    // used, which reads this folder on each call.
    setDatabasesPath(path);
}

void DB::migrateLegacyDatabaseIfNeeded() { }

QString DB::gDocumentsPath() const
{
    // An empty path stands for "not set yet".
    if (documentsPath_.isEmpty())
        throw StateError(QStringLiteral("Field 'gDocumentsPath' has not been initialized."));
    return documentsPath_;
}

void DB::insertDefault()
{
    insertDefault(sql());
}

void DB::insertDefault(SqlConnection &connection)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    try {
        SqlBatch batch = connection.batch();
        batch.execute(
            QStringLiteral("INSERT INTO bill_book (bid, name, assetIcon, createTime) VALUES (?1, ?2, ?3, ?4)"),
            {1, translated(u"日常生活"), QStringLiteral("assets/images/daily.jpg"), now});
        QList<DefaultBillType> types(std::begin(kDefaultBillTypes), std::end(kDefaultBillTypes));
        // Sorts a copy, since the constant table stays grouped for reading. The first tids written
        // are 1, 3 and 4. A child can therefore precede its parent: 4 is written before its parent
        // 13.
        std::stable_sort(types.begin(), types.end(),
                         [](const DefaultBillType &a, const DefaultBillType &b) { return a.tid < b.tid; });
        // OR IGNORE skips a type that conflicts with an existing row, whereas a conflict in the
        // book or account-group inserts is an error.
        const QString insertType = QStringLiteral(
            "INSERT OR IGNORE INTO bill_type (tid, fatherTid, name, icon, income, del, count, createTime, extend1, "
            "extend2) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULL, NULL, NULL)");
        for (const DefaultBillType &type : std::as_const(types))
            batch.execute(insertType,
                          {type.tid, type.fatherTid, translated(type.name), QString::fromLatin1(type.icon), type.income,
                           type.del, type.count});
        for (const DefaultCashGroup &group : kDefaultCashGroups)
            batch.execute(QStringLiteral("INSERT INTO cash_group (cgid, name, sort) VALUES (?1, ?2, ?3)"),
                          {group.cgid, translated(group.name), group.sort});
        batch.commit();
    } catch (const std::exception &error) {
        logError(QStringLiteral("init default type error"), error);
        // Rethrown so that the surrounding open or cleaning fails too, instead of carrying on with
        // a database that has no defaults.
        throw;
    }
}

void DB::setManagersRebinder(ManagersRebinder rebinder)
{
    managersRebinder_ = std::move(rebinder);
}

QCoro::Task<bool> DB::reopenDB()
{
    // C++ does not allow co_await inside a catch handler, so the outcome is kept here and the tip
    // is shown after the try block.
    bool reopened = false;
    try {
        // Returns the current database if one is still open, so the old one has to be closed
        // before the file is replaced; otherwise nothing is reopened.
        ensureInitialized();
        if (currentBookRefresher_)
            currentBookRefresher_();
        if (managersRebinder_)
            co_await managersRebinder_();
        // Posted only after the managers are bound again, so listeners that react by asking a
        // manager do not meet its old state.
        AppEventBus::instance().post(EventBill {BillChange::broad, {}});
        AppEventBus::instance().post(EventDBReopened {});
        reopened = true;
    } catch (const std::exception &error) {
        // Failures of the refresher or the rebinder end here as well. In that case the result is
        // false although the database itself is open.
        logError(QStringLiteral("recoverFromServer initDB 失败"), error);
    }
    if (reopened)
        co_return true;
    co_await showTipDialog(translate(QStringLiteral("提示")),
                           translate(QStringLiteral("初始化数据库失败，请重新打开App")));
    co_return false;
}

AppDatabase &dbInstance()
{
    return DB::instance().database();
}

std::optional<QString> DB::fixDB()
{
    DBRepair::FixOptions options;
    options.currencyEnable = coreSettings().currencyEnable();
    // Recalculates the refund amounts of the given bills and writes back only those whose amount
    // really changed. It works on the connection it is handed, so its writes belong to the repair
    // that calls it.
    options.recalculateRefundAmounts = [](SqlConnection &connection, const QList<qint64> &rids) {
        // Built without a change stream; fixDatabase is the one that receives streamController().
        const BillDao bills(connection, nullptr);
        for (const qint64 rid : rids) {
            std::optional<BillBean> bill = bills.findBillWithRid(rid);
            if (!bill)
                continue;
            // Returns the other bills affected by the recalculation. The bill itself is appended
            // only afterwards, so that the copy in the list carries its recalculated amount.
            QList<BillBean> touched = bill->recalculateRefundAmount();
            touched.append(*bill);
            QList<BillBean> changed;
            for (const BillBean &candidate : touched) {
                if (!candidate.rid)
                    continue;
                // The stored row is read again because the candidates hold only the new amounts,
                // leaving nothing else to compare with.
                const std::optional<BillBean> stored = bills.findBillWithRid(*candidate.rid);
                if (!stored)
                    continue;
                const auto &before = stored->refundAmount;
                const auto &after = candidate.refundAmount;
                // An amount that appears or disappears counts as a change, and so does a
                // difference of at least 0.000001. Stored 10.0 against 10.0000001 is left alone as
                // rounding noise; 10.0 against 10.01, or none against 0, is written.
                const bool differs = before.has_value() != after.has_value()
                    || (before && after && std::abs(*before - *after) >= 0.000001);
                if (differs)
                    changed.append(candidate);
            }
            if (!changed.isEmpty())
                bills.updateRecords(changed);
        }
    };
    std::optional<QString> failure = DBRepair::fixDatabase(sql(), streamController(), options);
    // The repaired rows go into the file itself before anyone copies it.
    checkpoint();
    return failure;
}

void DB::cleanDB()
{
    // The seeding is passed in as a callback so that it runs on the connection cleanDatabase
    // supplies, as part of the same operation as the emptying.
    DBRepair::cleanDatabase(sql(), [](SqlConnection &connection) { insertDefault(connection); });
    // The emptied tables reach the file now, not at the next automatic
    // checkpoint: the removed rows leave the log at once.
    checkpoint();
}
