/*
 * Checks that the start-up error window can be read and used at the smallest window size, and that
 * its buttons do what they stand for. Each layout test shows a real window, lets pending events
 * run and then compares the geometry of the message label and the buttons with the window. Short
 * messages must be visible in full, while a very long one must scroll without pushing the buttons
 * out. The last test follows a button click through the clipboard or through the coroutine that
 * waits for the user's choice.
 */
#include "app/startup_error_view.h"

#include "app/app_main.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The reasons start-up really fails with: SQLite's words after a path as
// long as a home folder makes it.
QString databaseFailure(const QString &reason)
{
    const QString path = QStringLiteral("/home/someone-with-a-long-name/.local/share/PimoDesktop/floor_databases/"
                                        "nested/folder/for/good/measure/.kelvarin.db");
    // Both values go into one arg() call, so a percent sign followed by a digit in the path is not
    // taken for the second placeholder.
    return QStringLiteral("Cannot open the database file '%1': %2").arg(path, reason);
}

QRect rectIn(const QWidget *widget, const QWidget *ancestor)
{
    // mapTo() needs the second widget to be a parent of the first at some level; the result is the
    // widget's place in that parent's own coordinates.
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

void expectButtonsInside(const StartupErrorView &view, const QStringList &names)
{
    for (const QString &name : names) {
        const auto *button = view.findChild<QPushButton *>(name);
        // A fatal assertion leaves only this helper. The test that called it goes on, so a missing
        // button ends the check of the remaining names but not the caller's later steps.
        ASSERT_NE(button, nullptr) << qPrintable(name);
        EXPECT_TRUE(button->isVisible()) << qPrintable(name);
        EXPECT_TRUE(view.rect().contains(rectIn(button, &view))) << qPrintable(name) << " leaves the window";
        EXPECT_FALSE(button->text().isEmpty()) << qPrintable(name);
    }
}

// Set PIMO_TEST_SCREENSHOTS to a folder to look at what the layout checks
// measured.
void keepScreenshot(StartupErrorView &view, const QString &name)
{
    const QString folder = qEnvironmentVariable("PIMO_TEST_SCREENSHOTS");
    // With the variable unset or empty no picture is taken, so ordinary runs write nothing.
    if (!folder.isEmpty())
        view.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

TEST(StartupErrorViewTest, TheWholeReasonShowsAtTheMinimumWindowSize)
{
    const struct
    {
        const char *name;
        QString message;
        StartupErrorView::Kind kind;
        QStringList buttons;
    } cases[] = {
        {"not a database",
         databaseFailure(QStringLiteral("file is not a database")),
         StartupErrorView::Kind::error,
         {QStringLiteral("CopyButton"), QStringLiteral("QuitButton"), QStringLiteral("RetryButton")}},
        {"newer version",
         databaseFailure(QStringLiteral("the file has schema version 52, newer than this program's 51; "
                                        "install the newer version of the program to open it")),
         StartupErrorView::Kind::error,
         {QStringLiteral("CopyButton"), QStringLiteral("QuitButton"), QStringLiteral("RetryButton")}},
        {"notice",
         QStringLiteral("偏好设置文件无法读取，已原样保留为：\n%1\n%2\n应用将以全新的设置启动。")
             .arg(QStringLiteral("/root/.local/share/PimoDesktop/preferences.json.unreadable-20261215-100000"),
                  QStringLiteral("/root/.local/share/PimoDesktop/preferences.json.bak.unreadable-20261215-100000")),
         StartupErrorView::Kind::notice,
         {QStringLiteral("CopyButton"), QStringLiteral("ContinueButton")}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StartupErrorView view(testCase.message, testCase.kind);
        view.resize(kMinimumWindowSize);
        view.show();
        // Sizes are final only after the show and layout events have been handled, so every
        // measurement has to come after this call.
        drainEvents();
        keepScreenshot(view, QString::fromLatin1(testCase.name));

        const auto *text = view.findChild<QLabel *>(QStringLiteral("StartupErrorMessage"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), testCase.message);
        EXPECT_TRUE(text->wordWrap());
        EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        // Not cut: as tall as its wrapped lines, and all of it on screen.
        EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        // The visible region is what the parents leave uncut. It equals the whole label only when
        // no part is scrolled or clipped away.
        EXPECT_EQ(text->visibleRegion().boundingRect(), text->rect());
        expectButtonsInside(view, testCase.buttons);
    }
}

TEST(StartupErrorViewTest, AnOverlongReasonScrollsAndKeepsTheButtonsInTheWindow)
{
    QStringList lines;
    // Eighty long failures, each wrapped over several lines at this width, are far more than the
    // minimum window can hold.
    for (int i = 0; i < 80; ++i)
        lines.append(databaseFailure(QStringLiteral("attempt %1: database is locked").arg(i)));
    const QString message = lines.join(QLatin1Char('\n'));
    StartupErrorView view(message);
    view.resize(kMinimumWindowSize);
    view.show();
    drainEvents();
    keepScreenshot(view, QStringLiteral("overlong"));

    const auto *text = view.findChild<QLabel *>(QStringLiteral("StartupErrorMessage"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), message);
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the label holds every line";
    // Together with the check above this tells scrolling from cutting: the label has its full
    // height, but only a part of it shows.
    EXPECT_LT(text->visibleRegion().boundingRect().height(), text->height()) << "the rest scrolls";
    expectButtonsInside(view,
                        {QStringLiteral("CopyButton"), QStringLiteral("QuitButton"), QStringLiteral("RetryButton")});
}

TEST(StartupErrorViewTest, CopyPutsTheWholeReasonOnTheClipboardAndTheChoiceFollowsTheButton)
{
    const QString message = databaseFailure(QStringLiteral("database is locked"));
    StartupErrorView view(message);
    view.show();
    // Emptied first, so the text found afterwards can come only from the click.
    QApplication::clipboard()->clear();
    view.findChild<QPushButton *>(QStringLiteral("CopyButton"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), message);

    // Both buttons are tried on the same view, so choice() has to work again after it has already
    // given an answer.
    for (const auto &[button, retry] : {std::pair {"QuitButton", false}, std::pair {"RetryButton", true}}) {
        std::optional<bool> chosen;
        // The coroutine reaches chosen and view through this lambda object, which therefore needs
        // a name and must live until the waiting is over; calling a temporary lambda would leave
        // it with dangling captures.
        const auto wait = [&]() -> QCoro::Task<> { chosen = co_await view.choice(); };
        // A QCoro task starts running as soon as it is called, so it is already waiting for the
        // choice when the button is clicked.
        QCoro::Task<> waiting = wait();
        view.findChild<QPushButton *>(QString::fromLatin1(button))->click();
        // The answer may arrive only after events have run. The assertion also protects the next
        // line, which reads the optional without a check.
        ASSERT_TRUE(processEventsUntil([&] { return chosen.has_value(); })) << button;
        EXPECT_EQ(*chosen, retry) << button;
    }
}
