// A language picked in the open settings: the window is built again in the new
// language, and the pages that were open stay open.
#include "app/app_calendar_controller.h"
#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/pimo_app.h"
#include "common/app_locale.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "core/managers/book_manager.h"
#include "features/app_routes.h"
#include "features/home/chart/bill_analyse_chart_controller.h"
#include "features/home/home_shell_controller.h"
#include "features/home/more/personalization_more_page.h"
#include "features/home/statistics/statistics_controller.h"
#include "features/settings/setting_entry.h"

#include "support/await_task.h"
#include "support/manager_test_support.h"
#include "support/test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The locale and the translator are process-wide, so a language picked in one test would carry
// over into the next; this fixture takes both back after every test.
class LanguageSwitchTest : public ManagerDatabaseTest
{
protected:
    void TearDown() override
    {
        // The tests end in Korean or English, and the reset runs even when one of them stopped at
        // a failed assertion.
        applyLocale(AppLocale::fromLanguage(QStringLiteral("zh_CN")));
        TranslationService::instance().uninstall();
        ManagerDatabaseTest::TearDown();
    }
};

// Brings a rebuild to its end. The first drain runs the queued work, the middle call destroys the
// widgets handed to deleteLater(), which plain event processing outside a running event loop can
// leave waiting, and the last drain handles what those deletions posted. Without the middle step a
// search through the window could still meet widgets of the old page.
void settle()
{
    drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    drainEvents();
}

// Several widgets can bear one object name, for instance on a hidden page, so this looks through
// all of them and takes the first that is visible relative to root. The result is null when the
// name is missing or is only on hidden widgets.
QWidget *shown(const QWidget &root, const QString &name)
{
    for (QWidget *widget : root.findChildren<QWidget *>(name)) {
        if (widget->isVisibleTo(&root))
            return widget;
    }
    return nullptr;
}

// The texts of the labels and buttons on screen that are still Chinese.
QStringList chineseTexts(const QWidget &root, const QStringList &allowed)
{
    // One character in this range marks a text as Chinese. Hangul syllables start at U+AC00, above
    // the range, so Korean texts pass. An allowed text is excused only as a whole: a longer label
    // that contains the book's name is still reported.
    static const QRegularExpression han(QStringLiteral("[\\x{3400}-\\x{9fff}]"));
    QStringList found;
    const auto take = [&](const QString &text) {
        if (han.match(text).hasMatch() && !allowed.contains(text))
            found.append(text);
    };
    for (QLabel *label : root.findChildren<QLabel *>()) {
        if (label->isVisibleTo(&root))
            take(label->text());
    }
    for (QAbstractButton *button : root.findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(&root))
            take(button->text());
    }
    return found;
}

// Picks `language` in the language menu of the settings, as a person does.
void pickLanguage(const QWidget &root, const QString &language)
{
    // The menu key is set before the navigation, so it is already waiting when the billMore entry
    // opens.
    HomeShellController::find()->pendingPersonalizationMenuKey.set(QStringLiteral("language"));
    awaitTask(HomeShellController::goToSettingEntry(SettingEntry::billMore));
    settle();
    QWidget *row = shown(root, QStringLiteral("languageRow_") + language);
    // A failed ASSERT returns from this helper only, not from the test that called it, which is
    // why the caller asks HasFatalFailure() afterwards.
    ASSERT_NE(row, nullptr) << "the language menu is open";
    QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    settle();
}

// Goes through two switches in one window, first to English and then from English to Korean. The
// second starts on the "more" page, where the first round ended, so pickLanguage has to find its
// way back to the settings.
TEST_F(LanguageSwitchTest, ALanguagePickedInTheSettingsReachesEveryOpenPage)
{
    registerAppRoutes();
    homeShellServices().registerHomeCards();
    // The book list and the current book are in place before the window is made, so its pages find
    // book 1 from their first build.
    BookManager::instance().setBookListForTest({BookManager::instance().bookOf(1)});
    DataCenter::instance().currentBookId().set(1);
    ProfileBean profile = DataCenter::instance().profile().get();
    // A known stored language, so that the check further down can tell the unsaved pick from the
    // saved value.
    profile.app_setting.language = QStringLiteral("zh_CN");
    DataCenter::instance().profile().set(profile);

    PimoApp root(QStringLiteral("/home"));
    root.resize(1237, 800);
    root.show();
    settle();
    // Looked up once and used in both rounds, so the shell controller has to outlive each rebuild
    // of the window.
    HomeShellController *shell = HomeShellController::find();
    ASSERT_NE(shell, nullptr);
    // The languages' own names and the seeded book's name (stored in the
    // language of its day) are no texts of the window.
    const QStringList allowed {QStringLiteral("简体中文"), QStringLiteral("繁體中文"),
                               BookManager::instance().bookOf(1).name};
    for (const QString &language : {QStringLiteral("en_US"), QStringLiteral("ko_KR")}) {
        SCOPED_TRACE(language.toStdString());
        pickLanguage(root, language);
        if (HasFatalFailure())
            return;

        // The pick takes effect at once: the service already runs in the new language although the
        // stored profile still says zh_CN.
        EXPECT_EQ(TranslationService::instance().currentLocale(), AppLocale::fromLanguage(language));
        EXPECT_EQ(shell->currentPage.get(), Shell::AppPage::setting);
        EXPECT_NE(shown(root, QStringLiteral("languageRow_") + language), nullptr) << "the language menu stays open";
        const auto *editor = qobject_cast<PersonalizationMorePage *>(shown(root, QStringLiteral("billSettingEditor")));
        ASSERT_NE(editor, nullptr);
        // The choice is still the page's unsaved edit: saving stores it.
        EXPECT_EQ(editor->appSettingDraft().language, language);
        EXPECT_EQ(DataCenter::instance().profile().get().app_setting.language, QStringLiteral("zh_CN"));
        EXPECT_EQ(chineseTexts(root, allowed), QStringList());
        // chineseTexts skips hidden widgets, so every page has to be brought on screen and settled
        // before its texts count.
        for (const Shell::AppPage page : Shell::kAllPages) {
            shell->currentPage.set(page);
            settle();
            EXPECT_EQ(chineseTexts(root, allowed), QStringList()) << Shell::pageTitle(page).toStdString();
        }
        // billMore is not in this list because pickLanguage left it open, and its texts were
        // scanned before the pages were.
        for (const SettingEntry entry :
             {SettingEntry::account, SettingEntry::backup, SettingEntry::exportBills, SettingEntry::security,
              SettingEntry::other, SettingEntry::contact, SettingEntry::about}) {
            shell->currentPage.set(Shell::AppPage::setting);
            shell->currentSettingEntry.set(entry);
            settle();
            EXPECT_EQ(chineseTexts(root, allowed), QStringList()) << "setting entry " << int(entry);
        }
        // The entries of the "more" page are on screen only while that page is the current one.
        shell->currentPage.set(Shell::AppPage::more);
        for (const MoreEntry entry : MoreEntries::all()) {
            shell->currentMoreEntry.set(entry);
            settle();
            EXPECT_EQ(chineseTexts(root, allowed), QStringList()) << MoreEntries::name(entry).toStdString();
        }
    }
}

// The page that shows while a new language arrives with the profile (a
// sign-in, a fetched profile) is built anew before the old one goes: the old
// page, going, leaves the new one its controller (the charts, the
// dashboard's calendar, the bills table), and the new page answers a click.
TEST_F(LanguageSwitchTest, APageShownWhileTheLanguageArrivesKeepsItsController)
{
    registerAppRoutes();
    homeShellServices().registerHomeCards();
    BookManager::instance().setBookListForTest({BookManager::instance().bookOf(1)});
    DataCenter::instance().currentBookId().set(1);
    PimoApp root(QStringLiteral("/home"));
    root.resize(1237, 800);
    root.show();
    settle();
    // The registry is asked directly, since a page could look right on screen while its controller
    // is already gone.
    const PageControllerRegistry &registry = PageControllerRegistry::instance();
    const struct
    {
        Shell::AppPage page;
        QString language;
        // The controller type is a template argument and cannot be a table value, so each row
        // wraps its question in a closure that is asked both before and after the switch.
        std::function<bool()> registered;
    } cases[] = {
        {Shell::AppPage::overview, QStringLiteral("en_US"),
         [&] { return registry.isRegistered<AppCalendarController>(); }},
        {Shell::AppPage::statistics, QStringLiteral("ko_KR"),
         [&] { return registry.isRegistered<StatisticsController>(); }},
        {Shell::AppPage::chart, QStringLiteral("en_US"),
         [&] { return registry.isRegistered<BillAnalyseChartController>(); }},
    };
    // Neighbouring rows name different languages, so each later profile brings a real change; the
    // same language twice would give no reason to rebuild.
    for (const auto &entry : cases) {
        SCOPED_TRACE(int(entry.page));
        HomeShellController::find()->currentPage.set(entry.page);
        settle();
        // If the controller were missing before the switch, finding it afterwards would say
        // nothing about the handover between the pages.
        ASSERT_TRUE(entry.registered());

        ProfileBean profile = DataCenter::instance().profile().get();
        profile.app_setting.language = entry.language;
        DataCenter::instance().profile().set(profile);
        settle();

        EXPECT_EQ(TranslationService::instance().currentLocale(), AppLocale::fromLanguage(entry.language));
        ASSERT_EQ(HomeShellController::find()->currentPage.get(), entry.page);
        EXPECT_TRUE(entry.registered());
    }
    // The loop ended on the chart page, so its blocks are on screen. The click has to reach the
    // very controller the registry holds: a page still tied to another one would leave
    // selectedBlock here unchanged.
    QWidget *tags = shown(root, QStringLiteral("AnalyseBlock_2"));
    ASSERT_NE(tags, nullptr);
    QTest::mouseClick(tags, Qt::LeftButton, {}, tags->rect().center());
    settle();
    EXPECT_EQ(registry.find<BillAnalyseChartController>()->selectedBlock.get(), 2);
    EXPECT_NE(shown(root, QStringLiteral("AnalyseRootPage_2")), nullptr);
}

} // namespace
