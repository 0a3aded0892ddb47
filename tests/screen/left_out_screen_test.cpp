// The note of bills left out, as a real display shows it: on the bill list
// it stands between the rows and the totals bar, and the rows never cover it.
#include "screen/appearance_screen_test.h"
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_repository.h"
#include "features/functions/bill/bill_list_page.h"
#include "features/functions/daily_bill/daily_bill_dialog.h"
#include "features/home/app_page.h"
#include "features/home/home_shell_controller.h"
#include "support/bill_rows.h"
#include "support/dictionary_builders.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/response_layouts/responsive_layout_push.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QTest>

namespace {

// Seeds countable bills together with two whose amount is text, then checks that pages tell of
// those two in a visible note. Each test runs once light and once dark, and fills the database
// before the main window opens. A check first waits until the note is ready, then maps its
// rectangle into its window and requires it to lie inside. It then compares two pictures of that
// rectangle, one grabbed from the display and one painted by the widget itself, so a note that is
// laid out but covered on screen still fails.
class LeftOutScreenTest : public AppearanceScreenTest
{
protected:
    // Enough good bills to fill the list, and two whose amount is text.
    static void seed()
    {
        // The good bills run back from this time yesterday in ten-minute steps: the last, i = 39,
        // lies 23400 seconds (6.5 hours) earlier, with an amount of 49.
        const QDateTime day = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < 40; ++i)
            insertBillRow({.amount = 10.0 + i, .billTime = day.addSecs(-600 * i)});
        // Today, in the past: the receipt and this month's pages hold them.
        const QDateTime now = QDateTime::currentDateTime();
        // Midnight is the lower bound. At 00:00:30, a minute ago would be 23:59:30 yesterday and
        // the bills would miss today's receipt, so 00:00:00 is taken instead.
        const QDateTime today = std::max(now.date().startOfDay(), now.addSecs(-60));
        for (const char *text : {"'NaN'", "'Infinity'"}) {
            const qint64 rid = insertBillRow({.amount = 1, .billTime = today});
            // The row goes in with a number first, and SQL then puts the text in its place. The
            // literals carry their own SQL quotes because they are pasted into the statement,
            // while the row id is bound as ?1.
            DB::instance().sql().execute(
                QStringLiteral("UPDATE bill_record SET amount = %1 WHERE rid = ?1").arg(QLatin1String(text)), {rid});
        }
        DB::instance().streamController().announce(QStringLiteral("bill_record"));
    }

};

TEST_P(LeftOutScreenTest, TheBillListShowsItsNoteAboveTheRows)
{
    seed();
    openMainWindow();
    // A window of its own, as the settlement and the tag manager show it
    // beside the main one.
    BillQueryFilter filter;
    filter.bids = {1};
    BillListPage page(filter);
    page.resize(420, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The result is kept rather than asserted here, so that a wait that runs out still leaves a
    // picture of the page before the test stops.
    const bool ready = processEventsUntil(
        [&] { return page.state().summary.get().count > 0 && page.state().leftOut.get().size() == 2; });
    drainEvents();
    const QImage shown = grabShownWindow(&page);
    if (!ready || qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS"))
        keepPicture(shown, pictureName(QStringLiteral("bill-list-left-out")));
    ASSERT_TRUE(ready);
    auto *note = page.findChild<QLabel *>(QStringLiteral("billListLeftOutNote"));
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), CountableAmount::leftOutNote(2));
    const QRect box(note->mapTo(&page, QPoint(0, 0)), note->size());
    EXPECT_TRUE(page.rect().contains(box)) << "the note lies outside the page";
    // No row lies over the note: the rows' viewport ends above it.
    auto *rows = page.findChild<QAbstractScrollArea *>(QStringLiteral("billListRows"));
    ASSERT_NE(rows, nullptr);
    // Both rectangles are in the page's coordinates. Sharing a single pixel counts as an overlap,
    // while a viewport whose last pixel row is 599 passes against a note that starts at 600.
    const QRect viewport(rows->viewport()->mapTo(&page, QPoint(0, 0)), rows->viewport()->size());
    EXPECT_FALSE(viewport.intersects(box)) << "the rows cover the note";
    // And the screen shows what the page paints there, the note's text.
    const QImage painted = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Less than two percent of the note's pixels may differ: in a box of 300 by 20 pixels, fewer
    // than 120 of the 6000.
    EXPECT_LT(differingShare(shown, painted, deviceRect(shown, &page, box)), 0.02);
}

TEST_P(LeftOutScreenTest, EveryPageOfTheWindowSaysWhatItLeftOut)
{
    CashBean cash = DictionaryBuilders::makeCash(1);
    cash.name = QStringLiteral("钱包");
    cash.sort = 1;
    DB::instance().database().dao<CashDao>().insertCash(cash);
    seed();
    // Without a WHERE clause this moves every bill to account 1, so the account page opened at the
    // end has both text amounts to leave out.
    DB::instance().sql().execute(QStringLiteral("UPDATE bill_record SET cid = 1"));
    DB::instance().streamController().announce(QStringLiteral("bill_record"));
    openMainWindow();
    const QString wanted = CountableAmount::leftOutNote(2);
    // The note shown now in the window under `name`, once its text is in.
    const auto shownNote = [this, &wanted](const QString &name) -> QLabel * {
        QLabel *note = nullptr;
        processEventsUntil([&] {
            // Cleared on each poll, so a label that matched earlier but no longer does is not
            // returned.
            note = nullptr;
            for (QLabel *label : app->findChildren<QLabel *>(name))
                note = label->isVisible() && label->text() == wanted ? label : note;
            return note != nullptr;
        });
        return note;
    };
    // Needs a note that is not null. Its checks do not stop the test, so one page's failure still
    // lets the later pages be looked at.
    const auto expectOnScreen = [this](QLabel *note, const QString &what) {
        drainEvents();
        const QImage shown = grabShownWindow(app.get());
        const QRect box(note->mapTo(app.get(), QPoint(0, 0)), note->size());
        EXPECT_TRUE(app->rect().contains(box)) << what.toStdString();
        const QImage painted = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const double share = differingShare(shown, painted, deviceRect(shown, app.get(), box));
        EXPECT_LT(share, 0.02) << what.toStdString();
        if (share >= 0.02 || qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS"))
            keepPicture(shown, pictureName(what));
    };

    QLabel *calendar = shownNote(QStringLiteral("calendarLeftOutNote"));
    ASSERT_NE(calendar, nullptr) << "the calendar's month";
    expectOnScreen(calendar, QStringLiteral("left-out-calendar"));

    // The task is held and not awaited, because the test has to look at the receipt while it is
    // open and closes it itself below.
    QCoro::Task<> receipt = DailyBillDialog::show(app.get(), 1);
    QLabel *printed = shownNote(QStringLiteral("dailyBillLeftOut"));
    ASSERT_NE(printed, nullptr) << "the daily receipt";
    expectOnScreen(printed, QStringLiteral("left-out-receipt"));
    ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
    ASSERT_NE(host, nullptr);
    host->top()->close(std::nullopt);
    // The dialog must be gone before the next pages are grabbed, or it could still cover their
    // notes.
    ASSERT_TRUE(processEventsUntil([host] { return host->routes().isEmpty(); }));

    for (const auto &[page, name] :
         {std::pair {Shell::AppPage::statistics, "statistics"}, std::pair {Shell::AppPage::chart, "chart"}}) {
        HomeShellController::goToTab(page);
        // Both tabs use this one object name, so the visibility test in shownNote matters here.
        QLabel *note = shownNote(QStringLiteral("leftOutNote"));
        ASSERT_NE(note, nullptr) << name;
        expectOnScreen(note, QStringLiteral("left-out-") + QLatin1String(name));
    }

    HomeShellController::goToTab(Shell::AppPage::cash);
    QWidget *row = nullptr;
    ASSERT_TRUE(processEventsUntil([this, &row] {
        row = app->findChild<QWidget *>(QStringLiteral("CashRow_1"));
        return row && row->isVisible();
    }));
    // The account is opened from the keyboard: the row takes the focus as if reached by Tab, then
    // gets Return.
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Return);
    QLabel *account = shownNote(QStringLiteral("CashPageLeftOut"));
    ASSERT_NE(account, nullptr) << "the account page";
    expectOnScreen(account, QStringLiteral("left-out-account"));
}

// The parameter is false for light and true for dark, and the generator puts that word at the end
// of each test's name.
INSTANTIATE_TEST_SUITE_P(Appearance, LeftOutScreenTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("dark") : std::string("light"); });

} // namespace
