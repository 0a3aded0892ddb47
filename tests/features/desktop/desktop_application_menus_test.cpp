// The desktop's application and edit menus: their items, their labels under
// a language switch, and what their keys reach.
#include "features/desktop/desktop_application_menus.h"

#include "common/app_locale.h"
#include "common/translation_service.h"
#include "platform/native_channel.h"
#include "platform/window_manager.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A control with a Ctrl+A of its own, as the bill list has.
class SelectAllKeeper : public QWidget
{
public:
    // A plain QWidget has no focus policy; this one can take focus by Tab and click, as a real
    // control would.
    SelectAllKeeper() { setFocusPolicy(Qt::StrongFocus); }
    int selectAllPresses = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Counts the key and still passes it to the base class, which ignores it, so it travels on
        // to the parents like any unhandled key.
        if (event->matches(QKeySequence::SelectAll))
            ++selectAllPresses;
        QWidget::keyPressEvent(event);
    }
};

// Finds an action by its exact label in the current language and returns null if there is none.
// The language case relies on the null to show that an old label is gone.
QAction *actionLabelled(const DesktopMenuScope &scope, const QString &label)
{
    for (QAction *action : scope.menuActions()) {
        if (action->text() == label)
            return action;
    }
    return nullptr;
}

// Puts a text field and a control with its own Ctrl+A inside the menu scope of a shown window. The
// menus act on whatever has the focus, so the cases need a window that is really exposed and
// active.
class DesktopApplicationMenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *column = new QVBoxLayout(&content);
        column->addWidget(&field);
        column->addWidget(&keeper);
        scope = new DesktopMenuScope(&content, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(scope);
        window.resize(400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Activation comes before setFocus and the event pass after it: a field in an inactive
        // window would not have the application's focus, and the text actions would find no
        // target.
        window.activateWindow();
        field.setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Handler, locale and translations outlive the fixture. The host handler also refers to a
        // local list of the case that set it, so it has to go before another case triggers an
        // item.
        NativeChannels::instance().removeHandler(kHostChannelName);
        applyLocale(AppLocale::fromLanguage(QStringLiteral("zh_CN")));
        TranslationService::instance().uninstall();
    }

    QWidget window;
    // Declared before the field and the keeper, which become its children through the layout. They
    // are therefore destroyed first and detach themselves, so the parent doesn't delete members it
    // didn't allocate.
    QWidget content;
    QLineEdit field;
    SelectAllKeeper keeper;
    DesktopMenuScope *scope = nullptr;
};

} // namespace

TEST_F(DesktopApplicationMenusTest, BuildsTheApplicationAndEditMenus)
{
    EXPECT_TRUE(DesktopApplicationMenus::isDesktop());
    EXPECT_TRUE(DesktopApplicationMenus::usePlatformMenuBar());
    const QList<DesktopMenu> menus = DesktopApplicationMenus::buildPlatformMenus(&content);
    ASSERT_EQ(menus.size(), 2);
    // Flattens a menu to one line: the title, a colon, groups split by "|" and items by ",", each
    // with its shortcut if it has one. An application menu of three groups thus reads "title:a|b
    // Ctrl+H,c,d|e Ctrl+Q", and one comparison covers labels, order, grouping and keys.
    const auto labels = [](const DesktopMenu &menu) {
        QStringList groups;
        for (const QList<DesktopMenuItem> &group : menu.groups) {
            QStringList items;
            for (const DesktopMenuItem &item : group)
                items.append(item.label + (item.shortcut ? QLatin1Char(' ') + item.shortcut->toString() : QString()));
            groups.append(items.join(QLatin1Char(',')));
        }
        return menu.label + QLatin1Char(':') + groups.join(QLatin1Char('|'));
    };
    EXPECT_EQ(labels(menus[0]), QStringLiteral("栗朵记账:关于|隐藏 Ctrl+H,隐藏其他,显示全部|退出应用 Ctrl+Q"));
    EXPECT_EQ(labels(menus[1]),
              QStringLiteral("编辑:撤销 Ctrl+Z,重做 Ctrl+Shift+Z|剪切 Ctrl+X,复制 Ctrl+C,粘贴 Ctrl+V,"
                             "删除,全选 Ctrl+A"));
    // The second argument adds Shift, which is how redo gets its key from the one for undo.
    EXPECT_EQ(DesktopApplicationMenus::metaOrControl(Qt::Key_Z, true), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));

    // Drawn only where the desktop shows a global menu bar.
    ASSERT_NE(scope->menuBar(), nullptr);
    EXPECT_EQ(scope->menuBar()->isVisible(), scope->menuBar()->isNativeMenuBar());
    EXPECT_EQ(scope->menuBar()->actions().size(), 2);
}

TEST_F(DesktopApplicationMenusTest, ALanguageSwitchRelabelsTheMenus)
{
    const AppLocale english = AppLocale::fromLanguage(QStringLiteral("en_US"));
    // The texts are installed before the locale is applied, so that they are there when the menus
    // ask for their new labels. The event pass then lets the relabelling happen.
    TranslationService::instance().installTranslations(english);
    applyLocale(english);
    QApplication::processEvents();
    QStringList titles;
    for (QAction *menu : scope->menuBar()->actions())
        titles.append(menu->text());
    EXPECT_EQ(titles, (QStringList {translate(QStringLiteral("栗朵记账")), QStringLiteral("Edit")}));
    EXPECT_NE(actionLabelled(*scope, QStringLiteral("Quit")), nullptr);
    EXPECT_NE(actionLabelled(*scope, QStringLiteral("Select All")), nullptr);
    // The Chinese label must be gone: finding it beside the English one would mean that items were
    // added instead of renamed.
    EXPECT_EQ(actionLabelled(*scope, QStringLiteral("退出应用")), nullptr);
}

// The key is pressed in the text field, as a user would while typing. With closing prevented,
// quitting has to turn into one close request and leave the window open.
TEST_F(DesktopApplicationMenusTest, CtrlQGoesThroughTheWindowsCloseHandling)
{
    QtWindowManager manager(&window);
    manager.setPreventClose(true);
    QSignalSpy closeRequests(&manager, &WindowManager::closeRequested);
    QTest::keyClick(&field, Qt::Key_Q, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(closeRequests.count(), 1);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(DesktopApplicationMenusTest, TextIntentsActOnTheFocusedFieldOnly)
{
    field.setText(QStringLiteral("abc"));
    // With the cursor behind the "c" there is nothing to its right, so getting "ab" shows that the
    // menu's delete removes the character before the cursor, as Backspace does.
    field.setCursorPosition(3);
    actionLabelled(*scope, QStringLiteral("删除"))->trigger();
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    actionLabelled(*scope, QStringLiteral("全选"))->trigger();
    EXPECT_EQ(field.selectedText(), QStringLiteral("ab"));
    // setText clears a QLineEdit's undo history, so the only step to undo is the deletion, and the
    // field returns to "abc" rather than to empty.
    actionLabelled(*scope, QStringLiteral("撤销"))->trigger();
    EXPECT_EQ(field.text(), QStringLiteral("abc"));

    // A control with its own Ctrl+A still gets the key.
    keeper.setFocus();
    QApplication::processEvents();
    // The menu lists the same shortcut. A count of 0 would mean that the menu swallowed the key,
    // and 2 that it was delivered twice.
    QTest::keyClick(&keeper, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(keeper.selectAllPresses, 1);
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
}

TEST_F(DesktopApplicationMenusTest, HideOthersAndShowAllAskTheHost)
{
    // Without a host answer the items have no effect and raise nothing.
    actionLabelled(*scope, QStringLiteral("隐藏其他"))->trigger();

    QStringList asked;
    NativeChannels::instance().setHandler(kHostChannelName, [&](const MethodCall &call) {
        asked.append(call.method);
        return MethodResult::success();
    });
    actionLabelled(*scope, QStringLiteral("隐藏其他"))->trigger();
    actionLabelled(*scope, QStringLiteral("显示全部"))->trigger();
    // Exactly two entries: the trigger made before the handler existed was dropped, not kept and
    // sent later.
    EXPECT_EQ(asked, (QStringList {QStringLiteral("hideOtherApplications"), QStringLiteral("unhideAllApplications")}));
}

TEST_F(DesktopApplicationMenusTest, AboutShowsTheNamedBoxOverAWindowOnly)
{
    // Without a window to stand over, the call returns without opening a box, which is checked
    // before the menu item opens a real one.
    DesktopApplicationMenus::showAbout(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(window.findChild<QMessageBox *>(), nullptr);

    actionLabelled(*scope, QStringLiteral("关于"))->trigger();
    QApplication::processEvents();
    // The lookup works because the box is a child of the window and trigger() returns while it is
    // open; a box that ran its own blocking loop would stop the case here.
    auto *box = window.findChild<QMessageBox *>(QStringLiteral("AboutBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("栗朵记账")));
    box->close();
}
