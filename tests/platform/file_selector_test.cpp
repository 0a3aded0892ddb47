/*
 * Checks how extension filters become dialog name filters, then drives a real folder dialog by
 * keyboard. The second test opens the dialog from a window with a focused button, answers it with
 * a key and awaits the task for the result. It then looks at where the focus landed. Both rounds
 * share one window and one shortcut counter, so each must leave the focus on the opener for the
 * next.
 */
#include "platform/file_selector.h"

#include "support/await_task.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

TEST(FileSelectorTest, NameFiltersAdmitOnlyTheGivenExtensions)
{
    struct Case
    {
        QList<FileTypeFilter> filters;
        QStringList expected;
    };
    // A leading dot is optional, so csv gives *.csv and .xlsx gives *.xlsx. A filter without a
    // name is labelled with its own patterns, and one without extensions admits all files. If
    // every extension given is unusable the filter is dropped, as turning it into (*) would admit
    // everything.
    const Case cases[] = {
        {{{QStringLiteral("表格"), {QStringLiteral("csv"), QStringLiteral(".xlsx"), QStringLiteral("xls")}}},
         {QStringLiteral("表格 (*.csv *.xlsx *.xls)")}},
        {{{QString(), {QStringLiteral("pdf")}}}, {QStringLiteral("*.pdf (*.pdf)")}},
        {{{QStringLiteral("All"), {}}}, {QStringLiteral("All (*)")}},
        // Wildcards, separators and parentheses cannot widen a filter.
        {{{QStringLiteral("Bad (x)"), {QStringLiteral("*"), QStringLiteral("png) (*"), QStringLiteral("j p;g")}}},
         {QStringLiteral("Bad x (*.png *.jpg)")}},
        {{{QStringLiteral("Nothing safe"), {QStringLiteral("*"), QStringLiteral("..")}}}, {}},
        {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileDialogNameFilters(c.filters), c.expected);
}

TEST(FileSelectorTest, TheKeyboardGoesBackToTheOpenerWhenTheDialogCloses)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *first = new QPushButton(QStringLiteral("first"));
    auto *opener = new QPushButton(QStringLiteral("open"));
    column->addWidget(first);
    column->addWidget(opener);
    int shortcuts = 0;
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &window);
    QObject::connect(shortcut, &QShortcut::activated, [&shortcuts] { ++shortcuts; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    opener->setFocus(Qt::TabFocusReason);

    for (const int answer : {0, 1}) {
        // The task is held while the dialog is open. Awaiting it here would block before any key
        // could answer the dialog.
        QCoro::Task<std::optional<QStringList>> choosing = runFileDialog(FileDialogMode::directory, {});
        QFileDialog *dialog = nullptr;
        // Being visible is not enough: the keys go to the focus widget, which exists only once the
        // dialog is the active window.
        ASSERT_TRUE(processEventsUntil([&dialog] {
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return dialog && dialog->isVisible() && QApplication::activeWindow() == dialog;
        }));
        QWidget *inDialog = QApplication::focusWidget();
        ASSERT_NE(inDialog, nullptr);
        ASSERT_EQ(inDialog->window(), dialog);
        // Escape cancels; Enter takes the folder the dialog shows.
        QTest::keyClick(inDialog, answer == 0 ? Qt::Key_Escape : Qt::Key_Return);
        const std::optional<QStringList> chosen = awaitTask(std::move(choosing));
        EXPECT_EQ(chosen.has_value(), answer == 1);
        // Events still queued after the task's result must run before the focus is checked.
        drainEvents();

        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_EQ(QApplication::focusWidget(), opener);
        // The window's shortcut answers at once, and Tab goes on from the
        // opener, with no click on the window first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
        // The counter runs across both rounds: 1 after Escape, 2 after Enter.
        EXPECT_EQ(shortcuts, answer + 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), first);
        // The Backtab left the focus on the first button, so the opener needs it back before the
        // next dialog.
        opener->setFocus(Qt::TabFocusReason);
    }
}
