// Every page follows a switch of the theme made while it is open: a page
// built light, switched to dark from the title bar and back, looks as the
// same page built afresh in that appearance. Started in one appearance the
// pages were always right; switched live, pages that took their colours when
// they were built turned black on black or stayed light. The same holds for
// the text scale and the language: a page open while they change looks as
// the page built afresh with them.
#include "screen/screen_grab.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/pimo_app.h"
#include "common/translation_service.h"
#include "core/controllers/recycle_controller.h"
#include "core/db/beans/installment_calculator.h"
#include "core/db/db.h"
#include "core/db/sql_connection.h"
#include "core/managers/bill_controller.h"
#include "core/managers/cash_manager.h"
#include "core/managers/saving_bank_manager.h"
#include "features/functions/installment/installment_pages.h"
#include "features/functions/installment/installment_repayment_page.h"
#include "features/functions/loan/loan_detail_page.h"
#include "features/functions/saving_plan/saving_bank_detail_page.h"
#include "features/functions/theme_share/theme_share_market_page.h"
#include "features/home/app_page.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/backup_page.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Where a page is opened and how it is found again.
struct LivePage
{
    QString name;
    // Opens the page (afresh each time) and returns what to compare.
    std::function<QWidget *()> open;
    // Closes what `open` opened, for the fresh build.
    std::function<void(QWidget *)> close;
};

class LiveThemeScreenTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        useDarkProfile(false);
        // The market's guided tour comes up a second after the page: it is
        // no part of the page's look (its own test shows it).
        KeyValueStore::instance().write(QString::fromLatin1(ThemeShareMarketPage::kTourKey), false);
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        applyLocale(AppLocale::fromLanguage(QStringLiteral("zh_CN")));
        QApplication::setFont(baseFont_);
    }

    // A new profile as a saved personalization or a synced profile brings
    // it: the window applies what changed at once.
    static void changeProfile(const std::function<void(ProfileBean &)> &change)
    {
        ProfileBean profile = DataCenter::instance().profile().get();
        change(profile);
        DataCenter::instance().profile().set(profile);
        drainEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
    }

    static void useLanguage(const QString &language)
    {
        changeProfile([&language](ProfileBean &profile) { profile.app_setting.language = language; });
    }

    // The text scale and the figures' own font, as the personalization page
    // saves them.
    static void useTextLook(double scale, bool numberFont)
    {
        changeProfile([scale, numberFont](ProfileBean &profile) {
            PcSetting desktop = profile.ext_setting.pcSetting.value_or(PcSetting());
            desktop.fontScale = scale;
            profile.ext_setting.pcSetting = desktop;
            profile.app_setting.numFont = numberFont;
        });
    }

    // The page open while `change` runs against the page built afresh after
    // it.
    void expectFollows(const LivePage &page, const QString &what, const std::function<void()> &change)
    {
        SCOPED_TRACE(page.name.toStdString());
        QWidget *view = page.open();
        ASSERT_NE(view, nullptr);
        settledGrab(view);
        change();
        // A shell page is found again where it was; a rebuilt window shows it anew.
        view = page.open();
        ASSERT_NE(view, nullptr);
        const QImage live = settledGrab(view);
        page.close(view);
        view = page.open();
        ASSERT_NE(view, nullptr);
        const QImage fresh = settledGrab(view);
        EXPECT_LT(compare(live, fresh, page.name + QLatin1Char('-') + what), 0.002);
        page.close(view);
    }

    // Clicks the title bar's light/dark switch, as a person does.
    void toggleTheme() { clickThemeSwitch(app.get()); }

    // The share of pixels in which `live` and `fresh` differ; both kept when
    // they differ (or PIMO_KEEP_SCREENS is set) to look at.
    static double compare(const QImage &live, const QImage &fresh, const QString &what)
    {
        if (live.size() != fresh.size()) {
            keepPicture(live, what + QStringLiteral("-live"));
            keepPicture(fresh, what + QStringLiteral("-fresh"));
            return 1;
        }
        const double share = differingShare(live, fresh, live.rect());
        if (share >= 0.002 || qEnvironmentVariableIsSet("PIMO_KEEP_SCREENS")) {
            keepPicture(live, what + QStringLiteral("-live"));
            keepPicture(fresh, what + QStringLiteral("-fresh"));
        }
        return share;
    }

    // Light, dark, light: every state of the live page against a fresh one.
    void expectFollowsTheTheme(const LivePage &page)
    {
        SCOPED_TRACE(page.name.toStdString());
        QWidget *view = page.open();
        ASSERT_NE(view, nullptr);
        const QImage freshLight = settledGrab(view);

        toggleTheme();
        const QImage liveDark = settledGrab(view);
        toggleTheme();
        const QImage liveLight = settledGrab(view);
        EXPECT_LT(compare(liveLight, freshLight, page.name + QStringLiteral("-light-again")), 0.002);

        toggleTheme();
        page.close(view);
        view = page.open();
        ASSERT_NE(view, nullptr);
        const QImage freshDark = settledGrab(view);
        EXPECT_LT(compare(liveDark, freshDark, page.name + QStringLiteral("-dark")), 0.002);

        // Built dark, switched to light.
        toggleTheme();
        const QImage liveFromDark = settledGrab(view);
        EXPECT_LT(compare(liveFromDark, freshLight, page.name + QStringLiteral("-light-from-dark")), 0.002);
        page.close(view);
    }

    // A page of the shell: the window's content below the title bar.
    LivePage shellPage(const QString &name, std::function<void()> go)
    {
        return {name,
                [this, go] {
                    go();
                    drainEvents();
                    return static_cast<QWidget *>(app.get());
                },
                [this](QWidget *) {
                    // The fresh build: the window built again.
                    app.reset();
                    drainEvents();
                    openMainWindow();
                }};
    }

    // A page the window opens over itself, found by its type once shown.
    template<class Page> LivePage windowPage(const QString &name, std::function<void(QWidget *)> show)
    {
        return {name,
                [this, show]() -> QWidget * {
                    // Opened again while it shows, it is the page that shows.
                    for (Page *shown : app->findChildren<Page *>()) {
                        if (shown->isVisible())
                            return shown;
                    }
                    show(app.get());
                    return visibleChild<Page>(app.get());
                },
                [](QWidget *view) {
                    const QPointer<QWidget> closing(view);
                    QTest::keyClick(view, Qt::Key_Escape);
                    processEventsUntil([closing] { return !closing || !closing->isVisible(); });
                    drainEvents();
                }};
    }

    // A page built on its own, as a window of its own.
    LivePage ownPage(const QString &name, std::function<QWidget *()> build)
    {
        // Opened again while it stands, it is the page that stands.
        auto held = std::make_shared<std::unique_ptr<QWidget>>();
        return {name,
                [held, build] {
                    if (*held)
                        return held->get();
                    held->reset(build());
                    (*held)->resize(560, 900);
                    (*held)->show();
                    processEventsUntil([&] { return (*held)->isVisible(); });
                    drainEvents();
                    return held->get();
                },
                [held](QWidget *) {
                    held->reset();
                    drainEvents();
                }};
    }
    // Records for the pages that show one, and every page: the routes' tabs,
    // the More entries, and the detail pages that were found to keep colours.
    QList<LivePage> seedAndListPages()
    {
        // Records for the pages that show one.
        SqlConnection &sql = DB::instance().sql();
        sql.execute(QStringLiteral("INSERT INTO common_group (cmgid, type, name) VALUES (3, 2, '张三')"));
        LoanBean loan;
        loan.name = QStringLiteral("3");
        loan.loanType = 2;
        loan.amount = 1000;
        loan.bid = 1;
        loan.date = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
        loan.remark = QStringLiteral("房租押金");
        loan = CashManager::instance().updateLoan(loan);
        for (const auto &[tid, amount] : QList<std::pair<qint64, double>> {{501, 1000}, {509, 400}}) {
            BillBean bill;
            bill.income = 4;
            bill.tid = tid;
            bill.amount = amount;
            bill.bid = 1;
            bill.billTime = loan.date;
            bill.extend3 = QString::number(*loan.lid);
            BillController::instance().createOrUpdateBill(bill);
        }
        RecycleController &engine = RecycleController::instance();
        InstallmentBean plan = InstallmentCalculator::from(0, 6000.0, std::nullopt, 496);
        plan.name = QStringLiteral("手机分期");
        plan.interest = 360.0;
        plan.periods = 12;
        plan.date = QDateTime::currentDateTime().addMonths(-3);
        plan = engine.updateInstallment(plan);
        awaitTask(engine.excuteInstallment(plan));
        plan = *engine.installmentNow(*plan.insId);
        SavingBankBean saving;
        saving.name = QStringLiteral("trip");
        saving.image = QStringLiteral("assets/images/saving_unlock.png");
        saving.type = 2;
        saving.intervalMoney = 5000;
        saving.startMoney = 300;
        saving.startDate = QDateTime(QDate(2026, 3, 15), QTime(0, 0));
        saving = SavingBankManager::instance().update(saving);

        QList<LivePage> pages;
        for (const Shell::AppPage tab : Shell::kAllPages) {
            pages.append(
                shellPage(QStringLiteral("tab-%1").arg(int(tab)), [tab] { HomeShellController::goToTab(tab); }));
        }
        for (const MoreEntry entry : MoreEntries::all()) {
            pages.append(shellPage(QStringLiteral("more-") + MoreEntries::name(entry), [entry] {
                QCoro::Task<> going = HomeShellController::goToMore(entry);
                Q_UNUSED(going);
            }));
        }
        pages.append(windowPage<LoanDetailPage>(QStringLiteral("loan-detail"), [loan](QWidget *over) {
            QCoro::Task<bool> opening = LoanDetailPage::show(over, loan);
            Q_UNUSED(opening);
        }));
        pages.append(windowPage<InstallmentDetailPage>(QStringLiteral("installment-detail"), [plan](QWidget *over) {
            QCoro::Task<> opening = InstallmentDetailPage::show(over, plan);
            Q_UNUSED(opening);
        }));
        pages.append(
            windowPage<InstallmentRepaymentPage>(QStringLiteral("installment-repayments"), [plan](QWidget *over) {
                QCoro::Task<> opening = InstallmentRepaymentPage::show(over, plan, false);
                Q_UNUSED(opening);
            }));
        pages.append(
            ownPage(QStringLiteral("saving-plan-detail"), [saving] { return new SavingBankDetailPage(saving); }));
        pages.append(ownPage(QStringLiteral("backup"), [] { return new BackupPage; }));
        return pages;
    }

    QFont baseFont_ = QApplication::font();
};

TEST_F(LiveThemeScreenTest, EveryPageLooksAsIfBuiltInTheAppearanceItWasSwitchedTo)
{
    const QList<LivePage> pages = seedAndListPages();
    openMainWindow();
    for (const LivePage &page : pages) {
        expectFollowsTheTheme(page);
        if (HasFatalFailure())
            return;
    }
}

} // namespace

// A page of each kind (tabs whose figures and rows are sized by the scale, a
// More entry, a page over the window and one of its own) with the text scale
// and the figures' font changed while it is open.
TEST_F(LiveThemeScreenTest, PagesOpenWhileTheTextScaleOrFontChangesLookAsIfBuiltWithIt)
{
    const QList<LivePage> pages = seedAndListPages();
    openMainWindow();
    const QStringList chosen {QStringLiteral("tab-%1").arg(int(Shell::AppPage::overview)),
                              QStringLiteral("tab-%1").arg(int(Shell::AppPage::cash)),
                              QStringLiteral("tab-%1").arg(int(Shell::AppPage::statistics)),
                              QStringLiteral("tab-%1").arg(int(Shell::AppPage::chart)),
                              QStringLiteral("more-budgetManager"),
                              QStringLiteral("more-savingBank"),
                              QStringLiteral("loan-detail"),
                              QStringLiteral("backup")};
    double scale = 1.0;
    for (const LivePage &page : pages) {
        if (!chosen.contains(page.name))
            continue;
        scale = scale == 1.3 ? 0.8 : 1.3;
        const bool numberFont = scale > 1;
        expectFollows(page, QStringLiteral("scale"), [scale, numberFont] { useTextLook(scale, numberFont); });
        if (HasFatalFailure())
            return;
    }
}

// Switched from Chinese to English with a page open, the page reads as the
// page built in English.
TEST_F(LiveThemeScreenTest, PagesOpenWhileTheLanguageChangesLookAsIfBuiltInIt)
{
    const QList<LivePage> pages = seedAndListPages();
    const QStringList chosen {QStringLiteral("tab-%1").arg(int(Shell::AppPage::overview)),
                              QStringLiteral("tab-%1").arg(int(Shell::AppPage::cash)),
                              QStringLiteral("tab-%1").arg(int(Shell::AppPage::statistics)),
                              QStringLiteral("tab-%1").arg(int(Shell::AppPage::chart)),
                              QStringLiteral("tab-%1").arg(int(Shell::AppPage::setting)),
                              QStringLiteral("more-itemManager"),
                              QStringLiteral("more-goldPrice"),
                              QStringLiteral("more-subscriptionManager"),
                              QStringLiteral("more-fixedDeposit"),
                              QStringLiteral("loan-detail"),
                              QStringLiteral("backup")};
    for (const LivePage &page : pages) {
        if (!chosen.contains(page.name))
            continue;
        app.reset();
        drainEvents();
        useLanguage(QStringLiteral("zh_CN"));
        openMainWindow();
        if (HasFatalFailure())
            return;
        expectFollows(page, QStringLiteral("en_US"), [] { useLanguage(QStringLiteral("en_US")); });
        if (HasFatalFailure())
            return;
    }
}
