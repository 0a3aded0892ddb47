// The installment and mortgage screens as a real X server shows them inside
// the main window, light and dark: the editor of an installment and of a
// mortgage, the period adjustment sheet, both detail pages
// (the schedule in adjust mode), and a mortgage's records (adjust mode) and
// plan. What the screen holds where a page lies must be what the page
// paints; each picture is kept under build/tests/screen for a person to look
// at.
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/beans/installment_calculator.h"
#include "features/functions/installment/installment_component_sheets.h"
#include "features/functions/installment/installment_pages.h"
#include "features/functions/installment/installment_progress.h"
#include "features/functions/installment/installment_repayment_page.h"
#include "support/await_task.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QTest>

namespace {

// Seeds one installment and one mortgage through the recycle engine, then opens their dialogs over
// the main window one after another. SetUp leaves the two beans in the state the engine gives them
// after running, and the test passes those beans to the pages. A page goes through waitFor, which
// finds it, expectShown, which compares the screen grab with the widget's own painting, and
// closeWith, which must see the dialog's route gone before the next step. The bool parameter
// selects the dark profile and the picture's suffix.
class InstallmentScreenTest : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Skipping in SetUp also keeps the test body from running, so nothing is seeded or grabbed
        // on another platform.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
        useDarkProfile(GetParam());
        RecycleController &engine = RecycleController::instance();
        const QDateTime today = QDateTime::currentDateTime();

        installment_ = InstallmentCalculator::from(0, 6000.0, std::nullopt, 496);
        installment_.name = QStringLiteral("手机分期");
        installment_.interest = 360.0;
        installment_.periods = 12;
        // Start dates count back from now, so the number of elapsed months stays the same whenever
        // the test runs. addMonths clamps to the month's last day: 31 May less three months is the
        // end of February.
        installment_.date = today.addMonths(-3);
        installment_ = engine.updateInstallment(installment_);
        awaitTask(engine.excuteInstallment(installment_));
        // Read again by id, because the bean held here dates from before the engine ran. The id
        // comes from the bean updateInstallment returned.
        installment_ = *engine.installmentNow(*installment_.insId);

        mortgage_ = InstallmentCalculator::from(2, 1000000.0, std::nullopt, 496);
        mortgage_.name = QStringLiteral("房贷");
        mortgage_.interest = 300000.0;
        mortgage_.periods = 360;
        mortgage_.date = today.addMonths(-14);
        MortgageInfo info;
        info.type = 2;
        info.rate = 4.9;
        info.gjjRate = 3.1;
        info.gjjPeriods = 240;
        // The mortgage details must be on the bean before updateInstallment takes it.
        InstallmentCalculator::setMortgage(mortgage_, info);
        mortgage_ = engine.updateInstallment(mortgage_);
        awaitTask(engine.excuteInstallment(mortgage_));
        mortgage_ = *engine.installmentNow(*mortgage_.insId);
        MortgageAdjuestLog change;
        // Needs the bean read back after the run, since paidPeriod depends on its state: with 14
        // paid periods the change lands on period 13, inside the paid part.
        change.period = mortgage_.paidPeriod() - 1;
        change.amount = 50000;
        change.rate = 3.85;
        awaitTask(engine.mortgageAdjust(mortgage_, change, std::nullopt));
        // Read once more so the pages are given the mortgage with its adjustment.
        mortgage_ = *engine.installmentNow(*mortgage_.insId);
    }

    QString pictureName(const QString &what) const
    {
        return QStringLiteral("installment-") + what + (GetParam() ? QStringLiteral("-dark") : QStringLiteral("-light"));
    }

    // The ASSERTs here return from this helper only; the test carries on, so a caller that uses
    // the page itself needs its own null check.
    void expectShown(QWidget *page, const QString &what)
    {
        ASSERT_NE(page, nullptr) << what.toStdString();
        ASSERT_TRUE(processEventsUntil([page] { return page->isVisible(); })) << what.toStdString();
        drainEvents();
        const QImage shown = grabShownWindow(app.get());
        // Kept before any comparison, so a mismatch still leaves its picture behind.
        keepPicture(shown, pictureName(what));
        const QImage painted = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The page's rectangle is mapped to window coordinates first, because both images show the
        // whole window and only the page's part is compared.
        const QRect area = deviceRect(shown, app.get(), QRect(page->mapTo(app.get(), QPoint(0, 0)), page->size()), 12);
        ASSERT_FALSE(area.isEmpty()) << what.toStdString();
        EXPECT_LT(differingShare(shown, painted, area), 0.02) << what.toStdString();
    }

    // Returns the visible page of this type, the last one if several match, or null when the wait
    // runs out. A null name matches any object name. Hidden pages are passed over, so a page that
    // was closed but not yet deleted is not picked.
    template<class Page> Page *waitFor(const QString &name = QString()) const
    {
        Page *found = nullptr;
        processEventsUntil([&] {
            for (Page *page : app->findChildren<Page *>(name)) {
                if (page->isVisible())
                    found = page;
            }
            return found != nullptr;
        });
        return found;
    }

    // Every dialog route on the window, the closing ones included.
    int dialogRoutes() const
    {
        const ZyDialogHost *host = ZyDialogHost::of(app.get(), false);
        // A window without a dialog host counts as 0 routes.
        return host ? int(host->findChildren<ZyDialogRoute *>().size()) : 0;
    }

    // Closes the dialog the page lies in, as its close button does, and
    // waits until its route is gone, so that no dialog is still closing when
    // the next opens or the window goes.
    void closeWith(QWidget *shown)
    {
        // The page may be deleted while events are processed; the QPointer then turns null and the
        // wait below accepts that as closed.
        QPointer<QWidget> page(shown);
        // Counted before closing, so nested dialogs work: with a sheet over a detail page, going
        // from 2 routes to 1 is enough. A null page closes nothing, so the count does not drop and
        // the wait reports a failure.
        const int before = dialogRoutes();
        if (page)
            EXPECT_TRUE(closeZyDialog(page));
        EXPECT_TRUE(processEventsUntil([&] { return (!page || !page->isVisible()) && dialogRoutes() < before; }));
        drainEvents();
    }

    InstallmentBean installment_;
    InstallmentBean mortgage_;
};

TEST_P(InstallmentScreenTest, EveryInstallmentScreenShowsWhatItPaints)
{
    openMainWindow();
    QWidget *over = app.get();

    // The task is held and not awaited, as it would finish only once the dialog is answered, and
    // the dialog has to stay open for the grab.
    QCoro::Task<std::optional<InstallmentBean>> editing = InstallmentEditPage::show(over, installment_);
    InstallmentEditPage *editor = waitFor<InstallmentEditPage>();
    expectShown(editor, QStringLiteral("editor"));
    closeWith(editor);
    QCoro::Task<std::optional<InstallmentBean>> editingMortgage = InstallmentEditPage::show(over, mortgage_);
    editor = waitFor<InstallmentEditPage>();
    expectShown(editor, QStringLiteral("editor-mortgage"));
    closeWith(editor);

    QCoro::Task<> detail = InstallmentDetailPage::show(over, installment_);
    InstallmentDetailPage *page = waitFor<InstallmentDetailPage>();
    // Checked here because setAdjustMode uses the page before expectShown could report a null one.
    ASSERT_NE(page, nullptr);
    page->setAdjustMode(true);
    expectShown(page, QStringLiteral("detail-adjust"));

    // The detail page stays open beneath the sheet, so the two are closed in reverse order, sheet
    // first.
    QCoro::Task<std::optional<InstallmentSheetAnswer>> adjusting
        = InstallmentComponentSheet::show(over, installmentPeriodComponent(installment_, 5), true);
    auto *sheet = waitFor<InstallmentComponentSheet>();
    expectShown(sheet, QStringLiteral("adjust-sheet"));
    closeWith(sheet);
    closeWith(page);

    QCoro::Task<> house = InstallmentDetailPage::show(over, mortgage_);
    page = waitFor<InstallmentDetailPage>();
    expectShown(page, QStringLiteral("detail-mortgage"));

    QCoro::Task<> records = InstallmentRepaymentPage::show(over, mortgage_, false);
    auto *recordsPage = waitFor<InstallmentRepaymentPage>();
    ASSERT_NE(recordsPage, nullptr);
    recordsPage->toggleAdjust();
    expectShown(recordsPage, QStringLiteral("records-adjust"));
    closeWith(recordsPage);
    // Records and plan are the same class, told apart by the last argument. The records page must
    // be gone first, or waitFor could return it instead of the plan.
    QCoro::Task<> plan = InstallmentRepaymentPage::show(over, mortgage_, true);
    auto *planPage = waitFor<InstallmentRepaymentPage>();
    expectShown(planPage, QStringLiteral("plan"));
    closeWith(planPage);
    closeWith(page);
}

// The name generator ends the two runs in "light" and "dark", which lets a test filter choose one.
INSTANTIATE_TEST_SUITE_P(Appearance, InstallmentScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "dark" : "light"; });

} // namespace
