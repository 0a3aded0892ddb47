// The side ledgers' detail sheets on their shared frame, each opened in a
// real window over a real database: the action bar reached and pressed from
// the keyboard, a theme switch while the sheet is open re-colouring the
// captions, and the record deleted elsewhere leaving the empty state. The
// pages' shared "…" menu: its entries' names, marks and taps, and a tap
// after its page has gone.
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/gold/gold_sheets.h"
#include "features/functions/subscription/subscription_detail_sheet.h"

#include "app/zy_context_extensions.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/kv_manager.h"
#include "features/functions/ledger_frame/detail_frame.h"
#include "features/functions/subscription/subscription_manager_controller.h"
#include "support/await_task.h"
#include "support/gold_pages_setup.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/empty_view.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/zy_tap_surface.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// One row of the table that the keyboard and theme test loops over. It carries what differs
// between the ledgers, so the test body needs no branches. Its strings must match the widgets
// exactly, because buttons are found by object name and the caption by its text.
struct DetailLedger
{
    const char *name;
    int type;
    QString extra;
    // Joined to a button's title it gives the object name: goldDetailAction_ and 归档 find
    // goldDetailAction_归档.
    QString namePrefix;
    // A caption of the summary card.
    QString caption;
    // The caller owns the returned sheet; the test holds it in a unique_ptr, so it is gone before
    // the next ledger's turn.
    std::function<QWidget *(const AssetBean &)> open;
};

// The colour a label draws its text in: its style sheet's, else its palette's.
QColor shownColour(const QLabel *label)
{
    const QString sheet = label->styleSheet();
    // With "color: #112233; margin: 0" the text after the six characters of "color:" is cut at the
    // first semicolon and trimmed, leaving #112233.
    const qsizetype at = sheet.indexOf(QStringLiteral("color:"));
    if (at >= 0)
        return QColor(sheet.mid(at + 6).section(QLatin1Char(';'), 0, 0).trimmed());
    return label->palette().color(QPalette::WindowText);
}

// Brings up the database, the managers and a gold list page for each test, then takes them down in
// the reverse order so that nothing outlives what it leans on.
class DetailFrameTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        startGoldPages(toasts);
        useDarkAppearance(false);
        // The gold sheet reads the gold list's controller, which its page
        // registers.
        goldList = std::make_unique<GoldManagerPage>();
    }
    void TearDown() override
    {
        // The page goes while the controller registry and the database still stand; the base class
        // closes the database last.
        goldList.reset();
        PageControllerRegistry::instance().clear();
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    // Inserts straight through the DAO and puts the new row's id into the returned bean, which the
    // test later dereferences. The figures agree with each other: 10 units at 400 make the total
    // of 4000.
    static AssetBean stored(const DetailLedger &ledger)
    {
        AssetBean bean;
        bean.type = ledger.type;
        bean.name = QStringLiteral("Sample");
        bean.quantity = 10;
        bean.totalCost = 4000;
        bean.unitPrice = 400;
        bean.date = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
        bean.extra = ledger.extra;
        bean.aid = dbInstance().dao<AssetBeanDao>().insertFn(bean);
        return bean;
    }
    // Empty both for a missing row and for a row that is not archived, so a value proves that the
    // row exists and carries the mark.
    static std::optional<qint64> archivedMark(qint64 aid)
    {
        const std::optional<AssetBean> row = dbInstance().dao<AssetBeanDao>().assetOf(aid);
        return row ? row->del : std::nullopt;
    }

    RecordingToasts toasts;
    std::unique_ptr<GoldManagerPage> goldList;
};

// The lambdas run inside the test body, so no widget is built while these constants are
// initialised, before there is an application object.
const DetailLedger kDetailLedgers[] = {
    {"gold", 1, QString(), QStringLiteral("goldDetailAction_"), QStringLiteral("剩余重量"),
     [](const AssetBean &bean) -> QWidget * { return new GoldDetailSheet(bean, 0, [] {}); }},
    {"subscription", 3, QStringLiteral(R"({"type":1})"), QStringLiteral("SubscriptionDetailAction_"),
     QStringLiteral("订阅类型"),
     [](const AssetBean &bean) -> QWidget * { return new SubscriptionDetailSheet(bean, true, [] {}); }},
};

// The phases build on each other: archiving brings up the 恢复 button, and the last phase takes that
// button's disappearance as the sign that the deletion has arrived.
TEST_F(DetailFrameTest, TheActionBarAnswersTheKeyboardFollowsTheThemeAndEmptiesForAGoneRecord)
{
    for (const DetailLedger &ledger : kDetailLedgers) {
        SCOPED_TRACE(ledger.name);
        useDarkAppearance(false);
        const AssetBean bean = stored(ledger);
        std::unique_ptr<QWidget> sheet(ledger.open(bean));
        sheet->resize(420, 760);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        // Looks the button up afresh on each call, since the bar's buttons change with the
        // record's state. A null result means no such button, which the checks below use as
        // absence.
        const auto button = [&](const char *title) {
            return sheet->findChild<QPushButton *>(ledger.namePrefix + QString::fromUtf8(title));
        };
        ASSERT_TRUE(processEventsUntil([&] { return button("归档") && button("归档")->isVisible(); }));
        ASSERT_TRUE(button("编辑"));

        // Tab walks to the archive button; Space presses it.
        sheet->activateWindow();
        // Without an active window QApplication::focusWidget() is null, and the walk below could
        // not follow the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        sheet->setFocus();
        // The limit of 60 steps turns a focus chain that never reaches the button into a failed
        // assertion instead of an endless loop.
        for (int step = 0; step < 60 && QApplication::focusWidget() != button("归档"); ++step)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet.get(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), button("归档"));
        QTest::keyClick(button("归档"), Qt::Key_Space);
        // Waits for both the stored mark and the changed bar, as either may come first.
        ASSERT_TRUE(processEventsUntil([&] { return archivedMark(*bean.aid).has_value() && button("恢复"); }));
        EXPECT_FALSE(button("归档"));

        // The summary's captions are in the theme's dim text colour, read
        // again when the theme changes under the open sheet.
        const auto caption = [&] {
            for (QLabel *label : sheet->findChildren<QLabel *>())
                if (label->text() == ledger.caption)
                    return label;
            // The cast keeps both return statements at QLabel *, which the lambda's deduced return
            // type requires.
            return static_cast<QLabel *>(nullptr);
        };
        ASSERT_TRUE(caption());
        const QColor lightDim = ZyContextExtensions::color54(caption());
        EXPECT_EQ(shownColour(caption()), lightDim);
        useDarkAppearance(true);
        const QColor darkDim = ZyContextExtensions::color54(caption());
        // If both themes gave the same dim colour, the next check would pass without any
        // re-colouring.
        ASSERT_NE(darkDim, lightDim);
        EXPECT_TRUE(processEventsUntil([&] { return shownColour(caption()) == darkDim; }));

        // Deleted elsewhere, the sheet keeps only its empty state.
        dbInstance().dao<AssetBeanDao>().deleteFn(*dbInstance().dao<AssetBeanDao>().assetOf(*bean.aid));
        ASSERT_TRUE(processEventsUntil([&] { return !button("恢复"); }));
        const QList<EmptyView *> empty = sheet->findChildren<EmptyView *>();
        ASSERT_EQ(empty.size(), 1);
        EXPECT_EQ(empty.first()->height(), 300);
        EXPECT_FALSE(button("删除"));
    }
}

// Needs no database: a bare page, an anchor and a window are enough for the menu. The first half
// taps an entry with the page alive, the second after deleting it, and both write to the same list
// of titles.
TEST(DetailFrameMenuTest, EntriesCarryTheirMarksAndATapRunsItsTitleWhileThePageStands)
{
    QWidget window;
    window.resize(400, 600);
    // Page and anchor are siblings under the window, so deleting the page later leaves the anchor
    // in place.
    auto *page = new QWidget(&window);
    page->resize(400, 600);
    auto *anchor = new QPushButton(QStringLiteral("…"), &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList ran;
    // Both pointers clear themselves when their widget is destroyed, so they can be tested after
    // the menu has gone.
    QPointer<QLabel> section;
    QPointer<PullDownMenu> shown;
    // Counts a menu that is already destroyed as closed, as well as one still on its way out.
    const auto closed = [&] { return !shown || shown->isClosing(); };
    const auto open = [&] {
        DetailFrame::Menu menu;
        menu.page = page;
        menu.anchor = anchor;
        menu.namePrefix = QStringLiteral("testMenu_");
        // Builds a new section label on each call, so the second opening does not reuse one that
        // went with the first menu.
        menu.entries = [&] {
            section = new QLabel(QStringLiteral("View"));
            return QList<DetailFrame::MenuEntry> {
                {.title = QStringLiteral("编辑")},
                {.title = QStringLiteral("列表"), .ticked = true, .before = section},
                {.title = QStringLiteral("删除"), .destructive = true},
            };
        };
        menu.run = [&](const QString &title) { ran << title; };
        shown = DetailFrame::openMenu(menu);
    };
    const auto entry = [&](const char *title) {
        return shown
            ? shown->findChild<PullDownMenuCustomItem *>(QStringLiteral("testMenu_") + QString::fromUtf8(title))
            : nullptr;
    };

    open();
    ASSERT_TRUE(processEventsUntil([&] { return entry("删除") && entry("删除")->isVisible(); }));
    EXPECT_TRUE(section && section->isVisible());
    EXPECT_TRUE(entry("列表")->trailing());
    EXPECT_FALSE(entry("编辑")->trailing());
    QTest::mouseClick(entry("编辑")->tapArea(), Qt::LeftButton);
    // Waits for the title to arrive, so the callback need not run within the click itself.
    ASSERT_TRUE(processEventsUntil([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringList {QStringLiteral("编辑")});
    EXPECT_TRUE(processEventsUntil(closed));

    // The page goes while its menu is open: the tap only closes the menu.
    open();
    ASSERT_TRUE(processEventsUntil([&] { return entry("删除") && entry("删除")->isVisible(); }));
    // Deleting the page may take the menu's entries with it; the guarded pointer lets the tap be
    // skipped in that case.
    QPointer<PullDownMenuCustomItem> remove = entry("删除");
    delete page;
    if (remove)
        QTest::mouseClick(remove->tapArea(), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil(closed));
    // Still the single title from the first half; a callback run by the second tap would have
    // added 删除.
    EXPECT_EQ(ran, QStringList {QStringLiteral("编辑")});
}

} // namespace
