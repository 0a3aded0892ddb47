// The note of bills left out, as a real display shows it: on the bill list
// it stands between the rows and the totals bar, and the rows never cover it.
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "core/db/change_stream.h"
#include "core/db/countable_amount.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_repository.h"
#include "features/functions/bill/bill_list_page.h"
#include "support/bill_rows.h"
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

class LeftOutScreenTest : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
        useDarkProfile(GetParam());
    }

    // Enough good bills to fill the list, and two whose amount is text.
    static void seed()
    {
        const QDateTime day = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < 40; ++i)
            insertBillRow({.amount = 10.0 + i, .billTime = day.addSecs(-600 * i)});
        for (const char *text : {"'NaN'", "'Infinity'"}) {
            const qint64 rid = insertBillRow({.amount = 1, .billTime = day});
            DB::instance().sql().execute(
                QStringLiteral("UPDATE bill_record SET amount = %1 WHERE rid = ?1").arg(QLatin1String(text)), {rid});
        }
        DB::instance().streamController().announce(QStringLiteral("bill_record"));
    }

    QString pictureName(const QString &what) const
    {
        return what + (GetParam() ? QStringLiteral("-dark") : QStringLiteral("-light"))
            + QStringLiteral("-%1x").arg(app->devicePixelRatioF());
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
    const QRect viewport(rows->viewport()->mapTo(&page, QPoint(0, 0)), rows->viewport()->size());
    EXPECT_FALSE(viewport.intersects(box)) << "the rows cover the note";
    // And the screen shows what the page paints there, the note's text.
    const QImage painted = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_LT(differingShare(shown, painted, deviceRect(shown, &page, box)), 0.02);
}

INSTANTIATE_TEST_SUITE_P(Appearance, LeftOutScreenTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? std::string("dark") : std::string("light"); });

} // namespace
