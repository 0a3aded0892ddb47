// The apply controller on a seeded database: how theme bill types meet the
// local ones, the batch that writes them, the settings with and without
// reset, the layout with its stale pictures, and the step codes of a run.
#include "features/functions/theme_share/theme_share_apply_controller.h"

#include "app/data_center.h"
#include "common/file_util.h"
#include "common/timer_source.h"
#include "common/tip_dialog.h"
#include "common/toast.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "core/beans/home/registry/param_keys.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/kv_manager.h"
#include "support/await_task.h"
#include "support/dictionary_builders.h"
#include "support/manager_test_support.h"
#include "support/manual_timer_source.h"
#include "support/recording_toasts.h"
#include "support/test_environment.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace DictionaryBuilders;

namespace {

using Json = nlohmann::ordered_json;

// Builds one theme type from UTF-8 literals. An empty pid means a top-level type; otherwise pid
// names another theme type by its id, never a local tid. The defaults, no icon and useWord true,
// give a letter icon; a case with a picture icon passes the icon and false.
ThemeShareBillType themeType(const char *id, const char *name, qint64 income, const char *pid = "",
                             std::optional<QString> icon = std::nullopt, bool useWord = true)
{
    return ThemeShareBillType {QString::fromUtf8(name), useWord, std::move(icon), QString::fromUtf8(id),
                               QString::fromUtf8(pid),  income};
}

// Each test runs against the singleton managers over a seeded bill_type table. Toasts and tip
// dialogs are recorded instead of shown, so a test can compare the exact messages of a run, and
// the row helpers flatten the table to strings that show every column a run may touch.
class ThemeShareApplyControllerTest : public ManagerDatabaseTest
{
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        HomeRegistryInit::initialize();
        DataCenter &center = DataCenter::instance();
        books.setAppBindings({&center.currentBookId(), &center.profile(), {}, {}});
        // Book updates may hand over remote pictures for deletion; here they are dropped. The
        // layout test watches deletions through the controller's own imageDeleter instead.
        books.setRemoteImageDeleter([](const QStringList &) {});
        awaitTask(KVManager::instance().init());
        awaitTask(books.init());
        // Empties the table first, so that the seven rows below are the complete starting state
        // and the tids and counts in the expectations hold.
        sql().execute(QStringLiteral("DELETE FROM bill_type"));
        // Inserts one local type. Leaving out del stores NULL, which is a live row; a value there
        // marks the row as deleted, as for 1004.
        const auto local = [](qint64 tid, const char *name, qint64 income, std::optional<qint64> father,
                              std::optional<QString> icon, std::optional<qint64> del = std::nullopt) {
            sql().execute(QStringLiteral("INSERT INTO bill_type (tid, name, income, fatherTid, icon, del) "
                                         "VALUES (?, ?, ?, ?, ?, ?)"),
                          {tid, QString::fromUtf8(name), income, father, icon, del});
        };
        // The seed covers the awkward matches: 1001 and 1006 share a name but differ in kind, 1004
        // is deleted, 1005 has another kind than its parent 1004, and 500 is a system type with a
        // tid far below the others.
        local(1001, "餐饮", 2, std::nullopt, QStringLiteral("ic_food"));
        local(1002, "早餐", 2, 1001, QStringLiteral("ic_bf"));
        local(1003, "工资", 1, std::nullopt, QStringLiteral("ic_salary"));
        local(1004, "交通", 2, std::nullopt, QStringLiteral("ic_car"), 1);
        local(1005, "地铁", 1, 1004, QStringLiteral("ic_metro"));
        local(1006, "餐饮", 1, std::nullopt, QStringLiteral("ic_other"));
        local(500, "系统", 2, std::nullopt, QStringLiteral("ic_sys"));
        // Runs after the inserts, so that the manager starts from the seeded rows.
        awaitTask(BillTypeManager::instance().init());
        drainEvents();
        setToastPresenter(&toasts);
        // Records "title|message" and finishes at once, so a run that awaits the dialog goes on
        // without a user.
        setTipDialogPresenter([this](const QString &title, const QString &message) -> QCoro::Task<> {
            tips.append(title + QLatin1Char('|') + message);
            co_return;
        });
    }
    void TearDown() override
    {
        // The presenters point into this fixture (the lambda captures this, the other is the
        // address of toasts), while whoever holds them outlives it. They are cleared before the
        // fixture is destroyed.
        setTipDialogPresenter({});
        setToastPresenter(nullptr);
        books.setAppBindings({});
        ManagerDatabaseTest::TearDown();
    }

    // The whole table as one string, ordered by tid, used as a before and after snapshot. Each
    // nullable column goes through IFNULL because in SQLite joining NULL with || gives NULL, and
    // group_concat would then leave the row out.
    static QString typeRows()
    {
        return text(QStringLiteral("SELECT group_concat(tid || '|' || name || '|' || income || '|' || "
                                   "IFNULL(fatherTid, '-') || '|' || IFNULL(icon, '-') || '|' || IFNULL(extend1, '-') "
                                   "|| '|' || IFNULL(del, '-'), ';') FROM (SELECT * FROM bill_type ORDER BY tid)"))
            .value_or(QString());
    }
    // Returns tid|income|fatherTid|icon|extend1|del for a name, with "-" for NULL, or "none"
    // without a row. With several rows of that name the highest tid wins, so a newly inserted type
    // hides an older one: "餐饮" gives 1006, not 1001.
    static QString rowOf(const QString &name)
    {
        return text(QStringLiteral("SELECT tid || '|' || income || '|' || IFNULL(fatherTid, '-') || '|' || "
                                   "IFNULL(icon, '-') || '|' || IFNULL(extend1, '-') || '|' || IFNULL(del, '-') "
                                   "FROM bill_type WHERE name = ? ORDER BY tid DESC LIMIT 1"),
                    {name})
            .value_or(QStringLiteral("none"));
    }

    // Ten theme types against seven local ones. Four find a partner: a takes 1001, b 1002, d 1004
    // and h 1005. The other six (e, c, f, g, i, j) have to be created. Of the four, a and h look
    // different from their partner and count as conflicts.
    ThemeShareBean typesTheme() const
    {
        ThemeShareBean theme;
        theme.billTypes = QList<ThemeShareBillType> {
            themeType("a", "🍜餐饮", 2), // letter icon, matches 1001
            themeType("b", "早餐", 2, "a", QStringLiteral("ic_bf"), false), // looks the same as 1002
            themeType("e", "午饭", 2, "f"), // child before its parent
            themeType("c", "午餐", 2, "a"), // new child of 1001
            themeType("d", "交通", 2, "", QStringLiteral("ic_car"), false), // deleted twin, same look
            themeType("h", "地铁", 2, "d", QStringLiteral("ic_metro2"), false), // twin of the other kind
            themeType("f", "旅行", 2), // new parent
            themeType("g", "零食", 2, "zz"), // orphan child
            themeType("i", "系统", 2), // never a system type
            themeType("j", "工资", 2), // the local one is income
        };
        return theme;
    }

    BookManager &books = BookManager::instance();
    RecordingToasts toasts;
    QStringList tips;
};

TEST_F(ThemeShareApplyControllerTest, ThemeTypesMeetLocalOnesByKindLevelAndName)
{
    // No conflictChooser is set: a run that is not interactive replaces the conflicts without
    // asking.
    ThemeShareApplyController controller(1, typesTheme());
    ASSERT_TRUE(awaitTask(controller.applyTypes(false)));
    drainEvents();
    // "🍜餐饮" meets the local "餐饮", so the leading emoji does not count for the match. The row keeps
    // tid 1001, takes the theme's name, loses its picture icon and gets 1 in extend1 for the
    // letter icon.
    EXPECT_EQ(rowOf(QStringLiteral("🍜餐饮")), QStringLiteral("1001|2|-|-|1|-")) << "the conflict was replaced";
    EXPECT_EQ(rowOf(QStringLiteral("早餐")), QStringLiteral("1002|2|1001|ic_bf|-|-"));
    EXPECT_EQ(rowOf(QStringLiteral("交通")), QStringLiteral("1004|2|-|ic_car|-|-")) << "a deleted twin comes back";
    // Type h arrives with income 2 under d, which matched 1004, and still finds 1005 of kind 1
    // there. The icon changes from ic_metro to ic_metro2, while the income column stays 1.
    EXPECT_EQ(rowOf(QStringLiteral("地铁")), QStringLiteral("1005|1|1004|ic_metro2|-|-"))
        << "a replaced type keeps its kind";
    // The tid of a new row is not fixed by the test, so just the part after it is compared: the
    // theme parent a has become local tid 1001.
    const QString lunch = rowOf(QStringLiteral("午餐"));
    EXPECT_TRUE(lunch.endsWith(QStringLiteral("|2|1001|-|1|-"))) << lunch.toStdString();
    // Section 0 is the tid. The highest seeded tid is 1006, so a created row has at least 1007;
    // "none" would convert to 0 and fail here.
    const qint64 travel = rowOf(QStringLiteral("旅行")).section(QLatin1Char('|'), 0, 0).toLongLong();
    EXPECT_GE(travel, 1007);
    // Section 2 is fatherTid. The child e stands before its parent f in the theme list, yet must
    // end up with the tid that f received, so the list order must not matter.
    EXPECT_EQ(rowOf(QStringLiteral("午饭")).section(QLatin1Char('|'), 2, 2), QString::number(travel));
    // The parent id "zz" does not exist in the theme. The type is still created, as a top-level
    // one: income 2 and no father.
    EXPECT_EQ(rowOf(QStringLiteral("零食")).section(QLatin1Char('|'), 1, 2), QStringLiteral("2|-"));
    // Must be a new row, as the system type 500 is not a partner even though name, kind and level
    // agree.
    EXPECT_GE(rowOf(QStringLiteral("系统")).section(QLatin1Char('|'), 0, 0).toLongLong(), 1007);
    // The theme's "工资" has income 2 and the local 1003 has income 1. Both are top-level types, and
    // there a different kind means no match, so a second row appears.
    EXPECT_EQ(integers(QStringLiteral("SELECT tid FROM bill_type WHERE name = '工资' ORDER BY tid")).size(), 2);
    // Seven seeded rows plus the six created ones: 午饭, 午餐, 旅行, 零食, 系统 and 工资. A matched type must
    // not add a row.
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_type")).value(0), 7 + 6);
    EXPECT_TRUE(tips.isEmpty()) << "no dialog when not interactive";
}

TEST_F(ThemeShareApplyControllerTest, TheConflictDialogDecidesWhatIsReplaced)
{
    ThemeShareApplyController controller(1, typesTheme());
    QStringList shown;
    std::optional<QSet<QString>> answer = QSet<QString> {};
    // The chooser gets the conflicting theme types and their local partners by theme id. It
    // answers with the ids to replace: an empty set skips them all, nullopt cancels the run. It
    // reads answer by reference, so one controller can be run again with another reply.
    controller.conflictChooser
        = [&](QList<ThemeShareBillType> conflicts,
              QHash<QString, BillTypeBean> matches) -> QCoro::Task<std::optional<QSet<QString>>> {
        for (const ThemeShareBillType &conflict : conflicts)
            shown.append(conflict.id + QLatin1Char('>') + QString::number(matches.value(conflict.id).tid.value_or(0)));
        co_return answer;
    };

    // Cancelled: nothing at all is written.
    answer = std::nullopt;
    const QString before = typeRows();
    EXPECT_FALSE(awaitTask(controller.applyTypes(true)));
    EXPECT_EQ(typeRows(), before);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("操作已取消")});
    // Just a and h are offered; b and d have partners that look the same and need no decision.
    // This is checked before the second run, which appends to shown again.
    EXPECT_EQ(shown, (QStringList {QStringLiteral("a>1001"), QStringLiteral("h>1005")}));

    // Skipping every conflict still applies the rest and restores the
    // matched deleted type.
    answer = QSet<QString> {};
    ASSERT_TRUE(awaitTask(controller.applyTypes(true)));
    drainEvents();
    // This lookup finds 1006 because of its higher tid. Whether the skipped conflict 1001 kept its
    // icon is therefore asked by tid in the next check.
    EXPECT_EQ(rowOf(QStringLiteral("餐饮")), QStringLiteral("1006|1|-|ic_other|-|-"));
    EXPECT_EQ(text(QStringLiteral("SELECT icon FROM bill_type WHERE tid = 1001")), QStringLiteral("ic_food"));
    EXPECT_EQ(text(QStringLiteral("SELECT icon FROM bill_type WHERE tid = 1005")), QStringLiteral("ic_metro"));
    // 1004 was the one deleted row. Type d matched it without a conflict, so it is restored even
    // though every conflict was skipped.
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_type WHERE del IS NOT NULL")).value(0), 0);
    // Six created and none updated: bringing back 1004 does not count as an update in the message.
    EXPECT_EQ(tips, QStringList {QStringLiteral("应用完成|创建分类 (6) 项, 更新分类 (0) 项")});

    // Nothing chosen at all.
    controller.selectedTypeIds.set({});
    EXPECT_FALSE(awaitTask(controller.applyTypes(true)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("请先选择应用的分类"));
}

TEST_F(ThemeShareApplyControllerTest, AFailingInsertLeavesTheTypesAsTheyWere)
{
    // Makes SQLite refuse one of the six inserts. The batch also holds updates and other inserts,
    // so it has to be undone as a whole.
    sql().execute(QStringLiteral("CREATE TRIGGER refuse_travel BEFORE INSERT ON bill_type WHEN NEW.name = '旅行' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QString before = typeRows();
    ThemeShareApplyController controller(1, typesTheme());
    // Accepts every conflict, so that the failing batch also contains the replacements of 1001 and
    // 1005.
    controller.conflictChooser = [](QList<ThemeShareBillType> conflicts,
                                    QHash<QString, BillTypeBean>) -> QCoro::Task<std::optional<QSet<QString>>> {
        QSet<QString> all;
        for (const ThemeShareBillType &conflict : conflicts)
            all.insert(conflict.id);
        co_return all;
    };
    EXPECT_FALSE(awaitTask(controller.applyTypes(true)));
    // The snapshot covers all rows and columns: no replaced icon, no restored 1004 and no other
    // new type may remain.
    EXPECT_EQ(typeRows(), before);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("应用分类失败")});
    EXPECT_TRUE(loggedText().contains(QStringLiteral("应用到本地分类")));
}

TEST_F(ThemeShareApplyControllerTest, ABookWithItsOwnTypeListGainsTheAppliedTypes)
{
    BillBookBean book = makeBook(std::nullopt);
    book.name = QStringLiteral("Trip");
    // A book with its own list of type tids. The entry "x" is not a number and comes back as 0 in
    // the list written after the run.
    book.types = QStringLiteral("1003,x");
    const qint64 bid = *books.updateBillBook(book).bid;
    books.reload();
    ThemeShareBean theme;
    theme.billTypes = QList<ThemeShareBillType> {themeType("a", "🍜餐饮", 2), themeType("n", "新", 2)};
    ThemeShareApplyController controller(bid, theme);
    ASSERT_TRUE(awaitTask(controller.applyTypes(false)));
    const qint64 fresh = rowOf(QStringLiteral("新")).section(QLatin1Char('|'), 0, 0).toLongLong();
    // Existing entries keep their place, then the applied types follow in theme order: 1001, which
    // was matched but not yet in the book's list, and the newly created tid.
    EXPECT_EQ(text(QStringLiteral("SELECT types FROM bill_book WHERE bid = ?"), {bid}),
              QStringLiteral("1003,0,1001,%1").arg(fresh));

    // A theme whose types all look like the local ones needs nothing.
    ThemeShareBean same;
    // Agrees with 1003 in name, kind, level and icon, so there is neither a conflict to ask about
    // nor a type to create, and the run still succeeds.
    same.billTypes = QList<ThemeShareBillType> {themeType("x", "工资", 1, "", QStringLiteral("ic_salary"), false)};
    ThemeShareApplyController nothing(1, same);
    EXPECT_TRUE(awaitTask(nothing.applyTypes(true)));
    EXPECT_TRUE(toasts.messages.isEmpty()) << "a match was found, so the batch ran";
}

TEST_F(ThemeShareApplyControllerTest, SettingsMergeOrResetAndTheTintFollowsTheChoice)
{
    DataCenter &center = DataCenter::instance();
    // A copy of the profile, moved away from the values a reset must bring back: iconSize 30, flat
    // icons and decoration 2. It is also the common starting point of all cases below.
    ProfileBean changed = center.profile().get();
    changed.app_setting.floatAdd = false;
    changed.app_setting.palette = 3;
    changed.bill_setting.iconSize = 30;
    changed.icon_style = IconStyle::flat;
    changed.icon_decoration = 2;
    changed.ext_setting.setCashImage(QStringLiteral("https://a.example/old.png"));
    changed.ext_setting.setCashColor(QColor::fromRgba(0xFF112233));
    center.profile().set(changed);
    // The tint is kept on the book, not in the profile, so the cases need a changed book beside
    // the changed profile.
    BillBookBean one = books.bookOf(1);
    one.foreColor = QColor::fromRgba(0xFF445566);
    books.updateBillBook(one);
    books.reload();

    // One run of the table: the settings map of the theme, the choice to keep the other settings,
    // and a check on the profile and on book 1 as they are afterwards.
    struct Case
    {
        const char *name;
        Json settings;
        bool keepOther;
        std::function<void(const ProfileBean &, const BillBookBean &)> check;
    };
    const Case cases[] = {
        {"reset: only the theme mode stays, the tint is cleared", Json {{"app.themeMode", "dark"}}, false,
         [](const ProfileBean &profile, const BillBookBean &book) {
             // Expected is a default AppSetting with just the theme's mode set. Comparing the
             // share JSON limits the check to the settings that a theme can carry.
             AppSetting expected;
             expected.themeMode = ThemeMode::dark;
             EXPECT_EQ(profile.app_setting.toThemeShareJson(), expected.toThemeShareJson());
             // At the table's defaults nothing differs, so nothing is written.
             EXPECT_EQ(profile.bill_setting.toThemeShareJson(), Json::object());
             EXPECT_EQ(profile.icon_style, IconStyle::lineal);
             EXPECT_EQ(profile.icon_decoration, 0);
             EXPECT_FALSE(book.foreColor);
             EXPECT_EQ(profile.ext_setting.cashColor(), QColor::fromRgba(0xFF112233)) << "covers are never reset";
         }},
        {"kept: the other settings and the tint stay", Json {{"app.themeMode", "light"}}, true,
         [](const ProfileBean &profile, const BillBookBean &book) {
             EXPECT_FALSE(profile.app_setting.floatAdd);
             EXPECT_EQ(profile.bill_setting.iconSize, 30);
             EXPECT_EQ(profile.icon_style, IconStyle::flat);
             EXPECT_EQ(book.foreColor, QColor::fromRgba(0xFF445566));
         }},
        {"a cover without its colour clears the colour",
         Json {{"cashCover", "https://a.example/c.png"},
               {"iconStyle", "3d"},
               {"app.tintColor", 4278190335ll},
               {"bookCover", "https://a.example/b.png"}},
         true,
         [](const ProfileBean &profile, const BillBookBean &book) {
             // The old colour 0xFF112233 was set along with old.png. Although the other settings
             // are kept in this case, a new picture without a colour must not inherit it.
             EXPECT_FALSE(profile.ext_setting.cashColor());
             EXPECT_EQ(profile.icon_style, IconStyle::threeD);
             // The theme gives the tint as a decimal ARGB number: 4278190335 is 0xFF0000FF, opaque
             // blue.
             EXPECT_EQ(book.foreColor, QColor::fromRgba(0xFF0000FF));
             EXPECT_EQ(book.customIcon, QStringLiteral("https://a.example/b.png"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Profile and book are both put back before each case; otherwise the reset of the first
        // case would leave nothing for the second one to keep.
        center.profile().set(changed);
        books.updateBillBook(one);
        books.reload();
        ThemeShareBean theme;
        theme.settings = c.settings;
        ThemeShareApplyController controller(1, theme);
        controller.keepOtherSettings.set(c.keepOther);
        ASSERT_TRUE(awaitTask(controller.applySettings(true)));
        // Reloads the books before the check, so that it looks at what was stored for book 1.
        books.reload();
        c.check(center.profile().get(), books.bookOf(1));
        EXPECT_EQ(toasts.messages.last(), QStringLiteral("应用设置完成"));
    }
}

TEST_F(ThemeShareApplyControllerTest, ARefusedSettingsMapWritesNothing)
{
    DataCenter &center = DataCenter::instance();
    // Taken by value, so that later changes to the live profile cannot reach the copy it is
    // compared with.
    const ProfileBean before = center.profile().get();
    const QString bookBefore = text(QStringLiteral("SELECT IFNULL(customIcon, '-') || IFNULL(foreColor, '-') "
                                                   "FROM bill_book WHERE bid = 1"))
                                   .value_or(QString());
    ThemeShareBean theme;
    // The cover is valid and comes first, but floatAdd is a bool and "yes" is not. One bad value
    // must reject the whole map, so the cover must not reach the book either.
    theme.settings = Json {{"bookCover", "https://a.example/b.png"}, {"app.floatAdd", "yes"}};
    ThemeShareApplyController controller(1, theme);
    EXPECT_FALSE(awaitTask(controller.applySettings(true)));
    EXPECT_EQ(center.profile().get(), before);
    EXPECT_EQ(text(QStringLiteral("SELECT IFNULL(customIcon, '-') || IFNULL(foreColor, '-') FROM bill_book "
                                  "WHERE bid = 1")),
              bookBefore);
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("应用设置失败")});
    EXPECT_TRUE(loggedText().contains(QStringLiteral("applySettings")));
}

TEST_F(ThemeShareApplyControllerTest, TheAllBooksViewKeepsItsCoverAndTintInTheExtraSettings)
{
    // Book id 0 stands for the view over all books and has no row in bill_book. The row count and
    // the query for bid 0 show that applying to it does not create one.
    const qint64 rows = integers(QStringLiteral("SELECT count(*) FROM bill_book")).value(0);
    ThemeShareBean theme;
    theme.settings = Json {{"bookCover", "https://a.example/all.png"}, {"app.tintColor", 4278190335ll}};
    ThemeShareApplyController controller(0, theme);
    ASSERT_TRUE(awaitTask(controller.applySettings(false)));
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_book")).value(0), rows);
    EXPECT_EQ(integers(QStringLiteral("SELECT count(*) FROM bill_book WHERE bid = 0")).value(0), 0);
    const ExtSetting &ext = DataCenter::instance().profile().get().ext_setting;
    EXPECT_EQ(ext.allBookImage, QStringLiteral("https://a.example/all.png"));
    EXPECT_EQ(ext.allBookColor, QColor::fromRgba(0xFF0000FF));
}

TEST_F(ThemeShareApplyControllerTest, StalePicturesGoOnlyAfterTheNewLayoutIsStored)
{
    // A card whose single parameter is its picture address, the value the stale-picture check has
    // to collect.
    const auto backgroundCard = [](const QString &address) {
        HomeCardBean card;
        card.type = CardType::background;
        card.shape = CardShape::rectangle;
        card.params = HomeCardBean::Params {{ParamKeys::background, address}};
        return card;
    };
    BillBookBean one = books.bookOf(1);
    // Three pictures, three fates: old.png is used nowhere else and may go, shared.png is still
    // used by the other book, and kept.png is part of the new layout too.
    one.setCards(QList<HomeCardBean> {backgroundCard(QStringLiteral("https://a.example/old.png")),
                                      backgroundCard(QStringLiteral("https://a.example/shared.png")),
                                      backgroundCard(QStringLiteral("https://a.example/kept.png"))});
    books.updateBillBook(one);
    BillBookBean other = makeBook(std::nullopt);
    other.name = QStringLiteral("Other");
    other.setCards(QList<HomeCardBean> {backgroundCard(QStringLiteral("https://a.example/shared.png"))});
    books.updateBillBook(other);
    books.reload();

    ThemeShareBean theme;
    theme.layout = QList<HomeCardBean> {backgroundCard(QStringLiteral("https://a.example/kept.png"))};
    ThemeShareApplyController controller(1, theme);
    QStringList deleted;
    QString storedWhenDeleting;
    // Reads the stored layout of book 1 at the moment of deletion. If the pictures went first and
    // storing then failed, the old layout would point to pictures that are gone.
    controller.imageDeleter = [&](QStringList addresses) -> QCoro::Task<> {
        deleted = addresses;
        storedWhenDeleting = text(QStringLiteral("SELECT extend1 FROM bill_book WHERE bid = 1")).value_or(QString());
        co_return;
    };
    ASSERT_TRUE(awaitTask(controller.applyLayout(true)));
    EXPECT_EQ(deleted, QStringList {QStringLiteral("https://a.example/old.png")});
    EXPECT_FALSE(storedWhenDeleting.contains(QStringLiteral("old.png"))) << "the new layout was stored first";
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("已应用首页布局")});

    // No cards: the default layout.
    ThemeShareApplyController empty(1, ThemeShareBean {});
    ASSERT_TRUE(awaitTask(empty.applyLayout(false)));
    books.reload();
    EXPECT_EQ(books.bookOf(1).cards().value_or(QList<HomeCardBean>()).size(), HomeCardBean::defCards().size());

    // The all-books view keeps its layout in the key-value store.
    ThemeShareApplyController all(0, theme);
    // With book id 0 there is no book row to hold the cards, so the layout is looked up under its
    // own key in app_kv.
    ASSERT_TRUE(awaitTask(all.applyLayout(false)));
    EXPECT_TRUE(text(QStringLiteral("SELECT value FROM app_kv WHERE key = 'kv_all_book_layout'"))
                    .value_or(QString())
                    .contains(QStringLiteral("kept.png")));
}

TEST_F(ThemeShareApplyControllerTest, OnlyStorePicturesOfTheLayoutAreUploaded)
{
    QTemporaryDir folder;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = folder.filePath(QStringLiteral("bg.png"));
    ASSERT_TRUE(image.save(path));
    // Puts the picture into the app's store and returns the address a card uses for it. The file
    // no longer belongs to the temporary folder, which is why the test deletes it itself at the
    // end.
    const QString stored = FileUtil::moveFileToDocumentDir(path);
    const auto card = [](const QString &background) {
        HomeCardBean bean;
        bean.type = CardType::background;
        bean.shape = CardShape::rectangle;
        bean.params = HomeCardBean::Params {{ParamKeys::background, background}};
        return bean;
    };
    ThemeShareBean theme;
    // A picture from the store, an address that climbs out of it with "..", and a web address.
    // Just the first is to be uploaded; the second must not lead to any file being sent.
    theme.layout = QList<HomeCardBean> {card(stored), card(QStringLiteral("file:../../etc/passwd")),
                                        card(QStringLiteral("https://a.example/web.png"))};
    ThemeShareApplyController controller(1, theme);
    QList<MultiUploadInfo> sent;
    std::optional<QStringList> answer = QStringList {QStringLiteral("https://img.example.com/42/layout/1.png")};
    // Stands in for the upload and keeps the entries it was given. It answers with the new web
    // addresses, or with nullopt for a failed upload.
    controller.uploader = [&](QList<MultiUploadInfo> entries) -> QCoro::Task<std::optional<QStringList>> {
        sent = entries;
        co_return answer;
    };
    ASSERT_TRUE(awaitTask(controller.applyLayout(false)));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().tag, QStringLiteral("layout"));
    EXPECT_EQ(sent.first().file, FileUtil::localImageFile(stored));
    books.reload();
    const QList<HomeCardBean> cards = books.bookOf(1).cards().value_or(QList<HomeCardBean>());
    // All three cards survive: a refused address costs a card its picture, not its place. The size
    // is asserted first because the checks below index into the list.
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0].param(ParamKeys::background), QStringLiteral("https://img.example.com/42/layout/1.png"));
    EXPECT_NE(cards[1].param(ParamKeys::background).value_or(QString()), QStringLiteral("file:../../etc/passwd"));
    EXPECT_EQ(cards[2].param(ParamKeys::background), QStringLiteral("https://a.example/web.png"));

    // A failed upload writes nothing.
    const QString before = text(QStringLiteral("SELECT extend1 FROM bill_book WHERE bid = 1")).value_or(QString());
    answer = std::nullopt;
    // The same controller uploads again, since its theme still holds the store address after the
    // first run. This time the upload fails before anything is stored.
    EXPECT_FALSE(awaitTask(controller.applyLayout(true)));
    EXPECT_EQ(toasts.messages.last(), QStringLiteral("上传图片失败，操作取消"));
    EXPECT_EQ(text(QStringLiteral("SELECT extend1 FROM bill_book WHERE bid = 1")).value_or(QString()), before);
    FileUtil::deleteLocalImageIfNeed(stored);
}

TEST_F(ThemeShareApplyControllerTest, StepCodesOfARun)
{
    ManualTimerSource timers;
    // The pause between steps now ends when the test advances the timers, not with real time.
    TimerSource::setCurrent(&timers);
    ThemeShareBean theme;
    // No types, no cards and an empty settings map: the layout step has the default layout to
    // apply, while the other two have nothing to do but must still end up flagged as done.
    theme.settings = Json::object();
    ThemeShareApplyController controller(1, theme);
    QList<int> codes;
    controller.progress.listen(&controller, [&](int code) { codes.append(code); });
    QCoro::Task<> run = controller.applyAll();
    // The run stops in the pause after the layout step. Awaiting the task here would never end,
    // because the pause needs the advance() below; so events are processed until the step is
    // flagged.
    ASSERT_TRUE(processEventsUntil([&] { return controller.layoutDone.get(); }));
    EXPECT_EQ(controller.progress.get(), ThemeShareApplyController::kLayout);
    timers.advance(ThemeShareApplyController::kStepPauseMs);
    awaitTask(std::move(run));
    // Two codes for the whole run: the steps without content report none of their own.
    EXPECT_EQ(codes, (QList<int> {1, 4}));
    EXPECT_TRUE(controller.typesDone.get() && controller.settingsDone.get());
    EXPECT_EQ(toasts.messages, QStringList {QStringLiteral("主题应用完成")});

    // Everything off: straight to done, nothing written.
    const QString before = typeRows();
    // This theme does carry types, yet the table stays as it was, so the type step does not run
    // unless it is switched on. No timer is advanced either: a run without steps has no pause.
    ThemeShareApplyController idle(1, typesTheme());
    idle.applyLayoutOn.set(false);
    idle.applySettingsOn.set(false);
    awaitTask(idle.applyAll());
    EXPECT_EQ(idle.progress.get(), ThemeShareApplyController::kDone);
    EXPECT_EQ(typeRows(), before);
    // The source is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    TimerSource::setCurrent(nullptr);
}

} // namespace
