// The dark appearance's texts and glyphs against their grounds, as the
// window paints them: each must reach a contrast of 4.5 : 1.
#include "support/contrast.h"

#include "app/data_center.h"
#include "app/pimo_app.h"
#include "features/functions/daily_bill/daily_bill_dialog.h"
#include "features/home/app_page.h"
#include "features/home/cash_overview/overview_cash_page.h"
#include "features/home/home_shell_controller.h"
#include "screen/screen_grab.h"
#include "support/bill_rows.h"
#include "support/cash_fixture.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "support/theme_appearance.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTableView>

namespace {

// Measures contrast in pictures that the widgets paint of themselves. The main-window tests open a
// page in the dark profile, which leaves a picture in `picture_`, then work out where each text or
// glyph lies in the window's coordinates and pass that rectangle to `expectLegible`, which has it
// scaled to the picture's pixels. A test that changes the window after opening it must take the
// picture again before it measures. The account list is tested apart, on a page shown as a window
// of its own.
constexpr double kLegible = 4.5;

// The contrast inside `rect` (of `window`'s coordinates) of the window's picture.
double contrastAt(QWidget *window, const QImage &picture, const QRect &rect)
{
    // The cast keeps the fraction: a picture 2100 wide of a window 1400 wide gives 1.5, where
    // integer division would give 1.
    const double ratio = double(picture.width()) / window->width();
    // One ratio, taken from the widths, serves both directions, and fractions are cut off: at 1.5,
    // a rect at (5, 10) sized 30 x 20 becomes (7, 15) sized 45 x 30.
    const QRect device(int(rect.x() * ratio), int(rect.y() * ratio), int(rect.width() * ratio),
                       int(rect.height() * ratio));
    return shownContrast(picture, device);
}

// `window` must be an ancestor of `widget`, as `mapTo` requires.
QRect rectIn(QWidget *window, const QWidget *widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

class DarkPagesContrastTest : public MainWindowTest
{
protected:
    // The profile turns dark before the window is built, and the picture comes last, once the page
    // is up.
    void openOn(Shell::AppPage page)
    {
        useDarkProfile(true);
        openMainWindow();
        auto *stack = app->findChild<QStackedWidget *>(QStringLiteral("HomePages"));
        ASSERT_NE(stack, nullptr);
        // No switch is asked for when the page wanted is the overview, so there would be no change
        // of page to wait for.
        if (page != Shell::AppPage::overview) {
            // Noted before the switch, so that the wait also ends when the page changes at once.
            const QWidget *before = stack->currentWidget();
            HomeShellController::goToTab(page);
            ASSERT_TRUE(processEventsUntil([stack, before] { return stack->currentWidget() != before; }));
        }
        drainEvents();
        picture_ = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Several widgets may bear the name, hidden ones among them; the first visible one is taken,
    // or null if there is none.
    QWidget *named(const QString &name) const
    {
        for (QWidget *widget : app->findChildren<QWidget *>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Takes `rect` in the window's coordinates and judges it on the last picture taken. A failure
    // doesn't end the test, so one run reports every piece that falls short.
    void expectLegible(const QRect &rect, const QString &what)
    {
        const double contrast = contrastAt(app.get(), picture_, rect);
        EXPECT_GE(contrast, kLegible) << what.toStdString();
        if (contrast < kLegible)
            keepPicture(picture_.copy(rect), QStringLiteral("contrast-") + what);
    }

    // Holds the window as it was when grabbed; it doesn't follow later changes.
    QImage picture_;
};

TEST_F(DarkPagesContrastTest, ChartsPageControlsAreLegible)
{
    openOn(Shell::AppPage::chart);
    QWidget *unit = named(QStringLiteral("AnalyseUnitControl"));
    ASSERT_NE(unit, nullptr);
    // 总, 年, 季, 月 and 周 share the control evenly; 月 is selected.
    const QRect control = rectIn(app.get(), unit);
    const int segments = 5;
    // Multiplying before dividing keeps the rounding from adding up: in a control 302 wide the
    // last segment starts at 302 * 4 / 5 = 241, not at 4 * 60 = 240.
    for (int i = 0; i < segments; ++i) {
        // The margins keep the neighbouring segments and the control's edge out of the
        // measurement: a segment 60 wide is measured over 52, from 4 in.
        const QRect segment(control.x() + control.width() * i / segments + 4, control.y() + 3,
                            control.width() / segments - 8, control.height() - 6);
        expectLegible(segment, QStringLiteral("period-segment-%1").arg(i));
    }
    for (const char *name : {"AnalysePrevious", "AnalyseNext", "AnalyseFilterReset"}) {
        QWidget *control = named(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        expectLegible(rectIn(app.get(), control), QString::fromLatin1(name));
    }
    for (int block = 0; block < 6; ++block) {
        QWidget *tab = named(QStringLiteral("AnalyseBlock_%1").arg(block));
        ASSERT_NE(tab, nullptr) << block;
        // The text in the middle, away from the selection bar at the edge.
        const QRect entry = rectIn(app.get(), tab);
        // A fifth is cut from each side: an entry 200 wide is measured over its middle 120.
        expectLegible(entry.adjusted(entry.width() / 5, 4, -entry.width() / 5, -4),
                      QStringLiteral("chart-tab-%1").arg(block));
    }
}

TEST_F(DarkPagesContrastTest, BillsTableEmptyAreaAndMonthsAreLegible)
{
    openOn(Shell::AppPage::statistics);
    QAbstractScrollArea *table = nullptr;
    // The class is matched by its exact name, so a subclass with a meta-object of its own wouldn't
    // count. With several visible matches the last one wins.
    for (QAbstractScrollArea *area : app->findChildren<QAbstractScrollArea *>()) {
        if (area->isVisible() && area->metaObject()->className() == QByteArrayLiteral("AccountGridView"))
            table = area;
    }
    ASSERT_NE(table, nullptr);
    const QRect viewport = rectIn(app.get(), table->viewport());
    // No bills are stored in this test, so the middle of the viewport is where the empty table's
    // content is looked for: 120 x 28 around the centre.
    const QRect middle(viewport.center() - QPoint(60, 14), QSize(120, 28));
    expectLegible(middle, QStringLiteral("bills-empty"));
    QWidget *months = named(QStringLiteral("statisticsMonthAside"));
    // Without a visible widget of that object name, the class name decides.
    if (!months) {
        for (QWidget *widget : app->findChildren<QWidget *>()) {
            if (widget->isVisible() && widget->metaObject()->className() == QByteArrayLiteral("StatisticsMonthAside"))
                months = widget;
        }
    }
    ASSERT_NE(months, nullptr);
    const QRect aside = rectIn(app.get(), months);
    // The year header, then the first month rows.
    expectLegible(QRect(aside.topLeft(), QSize(aside.width(), 30)), QStringLiteral("bills-year-header"));
    expectLegible(QRect(aside.topLeft() + QPoint(8, 50), QSize(aside.width() - 16, 50)), QStringLiteral("bills-month"));
}

TEST_F(DarkPagesContrastTest, BillsTableSelectedRowIsLegible)
{
    // An income and an expense, the colours the amounts take.
    const QDateTime time = QDateTime::currentDateTime().addSecs(-120);
    // Stored before the window opens, and dated two and three minutes back so that neither lies in
    // the future.
    insertBillRow({.income = 1, .tid = 1, .amount = 2300, .billTime = time});
    insertBillRow({.income = 2, .tid = 1, .amount = 45.5, .billTime = time.addSecs(-60)});
    openOn(Shell::AppPage::statistics);
    QTableView *table = nullptr;
    // Waits for the rows as well as the view, since the loop below indexes rows 0 and 1.
    ASSERT_TRUE(processEventsUntil([&] {
        for (QTableView *view : app->findChildren<QTableView *>()) {
            if (view->isVisible() && view->metaObject()->className() == QByteArrayLiteral("AccountGridView")
                && view->model() && view->model()->rowCount() >= 2)
                table = view;
        }
        return table != nullptr;
    }));
    for (int row = 0; row < 2; ++row) {
        // Focus and current index are set before the grab, so that the picture shows this row as
        // the current one in a focused table.
        table->setFocus(Qt::TabFocusReason);
        table->setCurrentIndex(table->model()->index(row, 1));
        drainEvents();
        picture_ = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int measured = 0;
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            const QModelIndex index = table->model()->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = table->visualRect(index);
            // A blank cell has no text to measure, and a cell partly outside the viewport would
            // map to pixels that belong to something else.
            if (text.trimmed().isEmpty() || cell.isEmpty() || !table->viewport()->rect().contains(cell))
                continue;
            ++measured;
            // Two points come off each side, so a 100 x 40 cell is measured over 96 x 36, clear of
            // its borders.
            const QRect shown(table->viewport()->mapTo(app.get(), cell.topLeft()) + QPoint(2, 2),
                              cell.size() - QSize(4, 4));
            expectLegible(shown, QStringLiteral("bills-selected-row-%1-%2").arg(row).arg(text.left(10)));
        }
        // At least four cells must have been measured; otherwise a row whose cells were all
        // skipped would pass.
        EXPECT_GT(measured, 3);
        if (qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS"))
            keepPicture(picture_, QStringLiteral("bills-selected-row-%1").arg(row));
    }
}

TEST_F(DarkPagesContrastTest, DailyReceiptLabelsAreLegible)
{
    openOn(Shell::AppPage::overview);
    QCoro::Task<> shown = DailyBillDialog::show(app.get(), 1);
    // The wait below copies this pointer, so the host has to exist by now: a null here would stay
    // null until the wait runs out.
    ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
    ASSERT_TRUE(processEventsUntil([host] { return host && host->top() && host->top()->isSettled(); }));
    drainEvents();
    // The picture from `openOn` predates the dialog.
    picture_ = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto *receipt = app->findChild<DailyBillDialog *>();
    ASSERT_NE(receipt, nullptr);
    int measured = 0;
    for (QLabel *label : receipt->findChildren<QLabel *>()) {
        // Labels under 8 points wide are passed over with the hidden and blank ones.
        if (!label->isVisible() || label->text().trimmed().isEmpty() || label->width() < 8)
            continue;
        ++measured;
        expectLegible(rectIn(app.get(), label), QStringLiteral("receipt-label-") + label->text().left(12));
    }
    EXPECT_GT(measured, 5);
}

class DarkAccountsContrastTest : public CashPassTest
{
};

TEST_F(DarkAccountsContrastTest, GroupHeaderIsLegible)
{
    // Set before the accounts, the manager and the page exist, so all of them start out dark.
    useDarkAppearance(true);
    addAccount(account(1, 10));
    addAccount(account(2, 20));
    startManager();
    OverviewCashPage tab;
    tab.resize(1200, 800);
    tab.show();
    ASSERT_TRUE(processEventsUntil([&] { return tab.overview() != nullptr; }));
    tab.overview()->rebuild();
    drainEvents();
    QWidget *header = nullptr;
    // Looked up afresh on each pass, so a header that appears only after the rebuild is still
    // found.
    ASSERT_TRUE(processEventsUntil([&] {
        header = tab.findChild<QWidget *>(QStringLiteral("CashGroupHeader_default"));
        return header && header->isVisible();
    }));
    const QImage picture = tab.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect box(header->mapTo(&tab, QPoint(0, 0)), header->size());
    // Only the left half of the header is measured, and against this page, which is the window
    // here.
    const double contrast = contrastAt(&tab, picture, QRect(box.topLeft(), QSize(box.width() / 2, box.height())));
    if (contrast < kLegible)
        keepPicture(picture.copy(box), QStringLiteral("contrast-account-group-header"));
    EXPECT_GE(contrast, kLegible);
}

} // namespace
