// The main pages laid out in English and Korean, in the window's starting
// size: a label's text must fit the room the layout gave it, or the word is
// cut where there was space for it.
#include "features/home/home_shell.h"

#include "support/manager_test_support.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "common/app_locale.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "features/app_routes.h"
#include "features/home/app_page.h"
#include "features/home/home_shell_controller.h"
#include "features/home/overview/calendar/app_calendar_page.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

class TranslatedLabelsTest : public ManagerDatabaseTest
{
protected:
    void TearDown() override
    {
        applyLocale(AppLocale::fromLanguage(QStringLiteral("zh_CN")));
        TranslationService::instance().uninstall();
        ManagerDatabaseTest::TearDown();
    }
};

// Whether a label cuts its own text: every line must fit its width. Labels
// that wrap, elide by themselves or show pictures are left out.
QStringList cutLabels(QWidget *page)
{
    QStringList cut;
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(page) || label->wordWrap() || label->text().isEmpty()
            || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
            continue;
        // A word glued to a figure ("Income2,300.00") reads as one word.
        static const QRegularExpression glued(QStringLiteral("[A-Za-z]{3,}[0-9]"));
        if (glued.match(label->text()).hasMatch())
            cut.append(QStringLiteral("\"%1\" glues a word to a figure").arg(label->text()));
        const QFontMetrics metrics(label->font());
        const int room = label->contentsRect().width() - 2 * label->margin() - 2 * label->indent();
        for (const QString &line : label->text().split(QLatin1Char('\n'))) {
            const int needed = metrics.horizontalAdvance(line);
            if (needed > room + 1)
                cut.append(QStringLiteral("%1 \"%2\" needs %3, has %4")
                               .arg(label->objectName().isEmpty()
                                        ? QString::fromLatin1(label->parent()->metaObject()->className())
                                        : label->objectName(),
                                    line)
                               .arg(needed)
                               .arg(room));
        }
    }
    return cut;
}

TEST_F(TranslatedLabelsTest, NoLabelOfTheMainPagesIsCutInEnglishOrKorean)
{
    AppNavigator navigator({{QStringLiteral("/home"), [] { return new QWidget; },
                             [] {
                                 AppNavigator::global()->lazyPut<HomeShellController>(
                                     [] { return std::make_unique<HomeShellController>(false); });
                             }}});
    AppNavigator::setGlobal(&navigator);
    navigator.offAllNamed(QStringLiteral("/home"));
    // The seeded book with its default dashboard cards.
    BookManager::instance().setBookListForTest({BookManager::instance().bookOf(1)});
    DataCenter::instance().currentBookId().set(1);
    // A case that ran before may have emptied the shell's services.
    if (!homeShellServices().registerHomeCards)
        registerAppRoutes();
    homeShellServices().registerHomeCards();
    for (const char *language : {"en_US", "ko_KR"}) {
        SCOPED_TRACE(language);
        const AppLocale locale = AppLocale::fromLanguage(QString::fromLatin1(language));
        TranslationService::instance().installTranslations(locale);
        applyLocale(locale);
        auto shell = std::make_unique<HomeShell>();
        shell->resize(1237, 800);
        shell->show();
        QApplication::processEvents();
        HomeShellController &controller = *shell->controller();
        for (const Shell::AppPage page : Shell::kAllPages) {
            controller.currentPage.set(page);
            QApplication::processEvents();
            for (const QString &each : cutLabels(shell.get()))
                ADD_FAILURE() << Shell::pageTitle(page).toStdString() << ": " << each.toStdString();
        }
        {
            // The calendar's title names the month: never a bare number after a word ("This Year 12").
            const AppCalendarPage calendar;
            static const QRegularExpression bareMonth(QStringLiteral("[A-Za-z] +\\d+$"));
            EXPECT_FALSE(bareMonth.match(calendar.monthTitle()).hasMatch()) << calendar.monthTitle().toStdString();
        }
        controller.currentPage.set(Shell::AppPage::more);
        for (const MoreEntry entry : MoreEntries::all()) {
            controller.currentMoreEntry.set(entry);
            QApplication::processEvents();
            for (const QString &each : cutLabels(shell.get()))
                ADD_FAILURE() << MoreEntries::name(entry).toStdString() << ": " << each.toStdString();
        }
    }
    AppNavigator::setGlobal(nullptr);
}

} // namespace
