/*
 * Describes the desktop's menus as plain data, turns that data into Qt menus and keeps them
 * current. buildPlatformMenus lists labels, shortcuts and actions, toQMenu draws one menu from
 * them, and DesktopMenuScope puts the result in a menu bar above the root view. The scope rebuilds
 * everything when the profile or the locale changes, because labels are translated only while the
 * menus are built. Edit items find their target when they run, not when they are built.
 */
#include "features/desktop/desktop_application_menus.h"

#include "platform/window_manager.h"

#include "app/data_center.h"
#include "common/file_logger.h"
#include "common/translation_service.h"
#include "widgets/channel_plugin.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The focused text field's own editing, as its context menu would run it.
void editFocused(const std::function<void(QLineEdit &)> &line, const std::function<void(QTextEdit &)> &rich,
                 const std::function<void(QPlainTextEdit &)> &plain)
{
    // With no focused widget all three casts give null and nothing happens. The three classes need
    // separate casts because they share no base class with these editing calls.
    QWidget *focused = QApplication::focusWidget();
    if (auto *edit = qobject_cast<QLineEdit *>(focused))
        line(*edit);
    else if (auto *edit = qobject_cast<QTextEdit *>(focused))
        rich(*edit);
    else if (auto *edit = qobject_cast<QPlainTextEdit *>(focused))
        plain(*edit);
}

// The same operation on every kind of text field.
template<class Run> std::function<void()> onFocusedText(Run run)
{
    // run is copied into the result, which outlives this call. The inner lambdas may refer to it
    // because editFocused calls them before it returns.
    return [run] {
        editFocused([&](QLineEdit &edit) { run(edit); }, [&](QTextEdit &edit) { run(edit); },
                    [&](QPlainTextEdit &edit) { run(edit); });
    };
}

// For a QLineEdit this plain overload is preferred to the template below, which needs a text
// cursor that a line edit does not have.
void deleteBackward(QLineEdit &edit)
{
    if (!edit.isReadOnly())
        edit.backspace();
}

template<class Edit> void deleteBackward(Edit &edit)
{
    // Editing through a QTextCursor ignores the widget's read-only state, so it has to be tested
    // here.
    if (edit.isReadOnly())
        return;
    // textCursor() returns a copy. The deletion changes the document through it, and setTextCursor
    // then moves the visible cursor along. With a selection, the selection is what gets deleted.
    QTextCursor cursor = edit.textCursor();
    cursor.deletePreviousChar();
    edit.setTextCursor(cursor);
}

// A host that cannot hide or show applications has no visible effect.
std::function<void()> channelCall(void (*call)(), const char *what)
{
    // Only the pointer in what is kept, so pass a string literal or other text that lives as long
    // as the menu.
    return [call, what] {
        try {
            call();
        } catch (const std::exception &error) {
            logError(QString::fromLatin1(what), error);
        }
    };
}

} // namespace

bool DesktopApplicationMenus::isDesktop()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

QKeySequence DesktopApplicationMenus::metaOrControl(Qt::Key key, bool shift)
{
    // Qt's Control is the Command key on macOS and Control elsewhere.
    return QKeySequence(QKeyCombination(shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier, key));
}

void DesktopApplicationMenus::showAbout(QWidget *context)
{
    if (!context || !context->window())
        return;
    // The about box of QMessageBox::about, opened without a nested event loop.
    auto *box = new QMessageBox(context->window());
    // Nothing keeps the box after open() returns; it deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("AboutBox"));
    const QString name = translate(QStringLiteral("栗朵记账"));
    box->setWindowTitle(translate(QStringLiteral("关于")) + QLatin1Char(' ') + name);
    box->setTextFormat(Qt::PlainText);
    box->setText(name + QLatin1Char(' ') + QApplication::applicationVersion());
    box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    box->setStandardButtons(QMessageBox::Ok);
    box->open();
}

QList<DesktopMenu> DesktopApplicationMenus::buildPlatformMenus(QWidget *context)
{
    // The actions may run long after this call, so they look up the window at that moment and get
    // null once the context is gone.
    QPointer<QWidget> guard(context);
    const auto window = [guard]() -> QWidget * { return guard ? guard->window() : nullptr; };

    DesktopMenu application {translate(QStringLiteral("栗朵记账")), {}};
    application.groups.append({{translate(QStringLiteral("关于")), std::nullopt, [guard] { showAbout(guard); }}});
    application.groups.append({
        {translate(QStringLiteral("隐藏")), metaOrControl(Qt::Key_H),
         [window] {
             // Linux has no hidden application state: the window goes to the task bar.
             minimizeWindow(window());
         }},
        {translate(QStringLiteral("隐藏其他")), std::nullopt,
         channelCall(&ChannelPlugin::hideOtherApplications, "hideOtherApplications")},
        {translate(QStringLiteral("显示全部")), std::nullopt,
         channelCall(&ChannelPlugin::unhideAllApplications, "unhideAllApplications")},
    });
    application.groups.append({{translate(QStringLiteral("退出应用")), metaOrControl(Qt::Key_Q), [window] {
                                    // A close request, so that the window's close handling decides.
                                    if (QWidget *shown = window())
                                        shown->close();
                                }}});

    DesktopMenu edit {translate(QStringLiteral("编辑")), {}};
    // The trailing true marks a text intent, which toQMenu gives the narrow shortcut context. Redo
    // is Ctrl+Shift+Z, from the shift argument of metaOrControl.
    edit.groups.append({
        {translate(QStringLiteral("撤销")), metaOrControl(Qt::Key_Z), onFocusedText([](auto &text) { text.undo(); }),
         true},
        {translate(QStringLiteral("重做")), metaOrControl(Qt::Key_Z, true),
         onFocusedText([](auto &text) { text.redo(); }), true},
    });
    edit.groups.append({
        {translate(QStringLiteral("剪切")), metaOrControl(Qt::Key_X), onFocusedText([](auto &text) { text.cut(); }),
         true},
        {translate(QStringLiteral("复制")), metaOrControl(Qt::Key_C), onFocusedText([](auto &text) { text.copy(); }),
         true},
        {translate(QStringLiteral("粘贴")), metaOrControl(Qt::Key_V), onFocusedText([](auto &text) { text.paste(); }),
         true},
        {translate(QStringLiteral("删除")), std::nullopt, onFocusedText([](auto &text) { deleteBackward(text); }),
         true},
        {translate(QStringLiteral("全选")), metaOrControl(Qt::Key_A),
         onFocusedText([](auto &text) { text.selectAll(); }), true},
    });
    return {application, edit};
}

QMenu *DesktopApplicationMenus::toQMenu(const DesktopMenu &menu, QWidget *parent)
{
    auto *drawn = new QMenu(menu.label, parent);
    for (qsizetype group = 0; group < menu.groups.size(); ++group) {
        // Separators go only between groups: the application menu's three groups get two, the edit
        // menu's two get one.
        if (group > 0)
            drawn->addSeparator();
        for (const DesktopMenuItem &item : menu.groups.at(group)) {
            QAction *action = drawn->addAction(item.label);
            if (item.shortcut)
                action->setShortcut(*item.shortcut);
            action->setShortcutContext(item.isTextIntent ? Qt::WidgetShortcut : Qt::WindowShortcut);
            // The menu is the receiver, so the connection ends with it and a deleted menu runs no
            // action.
            QObject::connect(action, &QAction::triggered, drawn, item.action);
        }
    }
    return drawn;
}

DesktopMenuScope::DesktopMenuScope(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , child_(child)
{
    setObjectName(QStringLiteral("DesktopMenuScope"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // On this path menuBar_ stays null and rebuild() is neither called nor connected, which
    // matters because rebuild() uses the bar without testing it.
    if (!DesktopApplicationMenus::usePlatformMenuBar()) {
        column->addWidget(child_);
        return;
    }
    menuBar_ = new QMenuBar(this);
    menuBar_->setNativeMenuBar(true);
    column->setMenuBar(menuBar_);
    column->addWidget(child_);
    rebuild();
    // A new language arrives through the profile; the locale change follows it.
    DataCenter::instance().profile().listen(this, [this](const auto &) { rebuild(); });
    connect(&TranslationService::instance(), &TranslationService::localeChanged, this, &DesktopMenuScope::rebuild);
}

void DesktopMenuScope::rebuild()
{
    // The actions leave this widget before their menus are dropped, so old and new shortcuts are
    // not registered side by side. The list also holds text intents that were never added here;
    // removing those changes nothing.
    for (QAction *action : std::as_const(actions_))
        removeAction(action);
    actions_.clear();
    menuBar_->clear();
    // The menus own their actions, which go with them; later, in case one
    // of them is what asked for the rebuild.
    for (QMenu *menu : std::as_const(menus_))
        menu->deleteLater();
    menus_.clear();
    for (const DesktopMenu &menu : DesktopApplicationMenus::buildPlatformMenus(this)) {
        QMenu *drawn = DesktopApplicationMenus::toQMenu(menu, menuBar_);
        menus_.append(drawn);
        menuBar_->addMenu(drawn);
        // QMenu lists its separators as actions too, so they are skipped. Of the twelve real
        // actions, the application menu's five are added to this widget and the edit menu's seven
        // are only recorded in actions_.
        for (QAction *action : drawn->actions()) {
            if (action->isSeparator())
                continue;
            // The window keeps the application keys, drawn menu or not.
            if (action->shortcutContext() == Qt::WindowShortcut)
                addAction(action);
            actions_.append(action);
        }
    }
    // Without a global menu on this desktop the bar is not drawn in the window.
    menuBar_->setVisible(menuBar_->isNativeMenuBar());
}
