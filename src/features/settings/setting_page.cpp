/*
 * Shows a list of rows beside one content widget and keeps the two in step. A tap or a change of
 * the shell's current entry ends in select(), which stores the choice, redraws the marks and, if
 * the choice differs, has showContent() replace the content widget. The selection is a pair: an
 * entry that is always set, and an optional function that covers it while present. The rows are
 * also one keyboard group, with a single Tab stop that moves with focus and selection. The page
 * works without a shell too, but then has no update dot and follows no outside navigation.
 */
#include "features/settings/setting_page.h"

#include "features/settings/account/user_profile_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "common/translation_service.h"
#include "core/controllers/user_controller.h"
#include "features/functions/bill/bill_type_category_pages.h"
#include "features/functions/bill/bill_type_manager_page.h"
#include "features/functions/currency/currency_manager_page.h"
#include "features/functions/template_bill/template_bill_manager_page.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/backup_page.h"
#include "features/settings/bill_default_params_page.h"
#include "features/settings/bill_setting_edit_menu_page.h"
#include "features/settings/bill_setting_page.h"
#include "features/settings/contact_us_page.h"
#include "features/settings/export_manager_page.h"
#include "features/settings/setting_about_panel.h"
#include "features/settings/setting_other_panel.h"
#include "features/settings/setting_security_panel.h"
#include "widgets/my_list_tile.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_card.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

AppIcon entryIcon(SettingEntry entry)
{
    switch (entry) {
    case SettingEntry::account:
        return AppIcon::person;
    case SettingEntry::backup:
        return AppIcon::backup;
    case SettingEntry::exportBills:
        return AppIcon::importExport;
    case SettingEntry::security:
        return AppIcon::security;
    case SettingEntry::other:
        return AppIcon::moreHoriz;
    case SettingEntry::contact:
        return AppIcon::chat;
    case SettingEntry::about:
        return AppIcon::info;
    case SettingEntry::billMore:
        return AppIcon::settings;
    }
    return AppIcon::settings;
}

AppIcon funcIcon(FuncInfo func)
{
    switch (func) {
    case FuncInfo::currency:
        return AppIcon::attachMoney;
    case FuncInfo::templates:
        return AppIcon::libraryBooks;
    case FuncInfo::book_type:
        return AppIcon::book;
    case FuncInfo::type:
        return AppIcon::category;
    case FuncInfo::menus:
        return AppIcon::tune;
    case FuncInfo::def_params:
        return AppIcon::build;
    }
    return AppIcon::settings;
}

// The order of the function card.
const QList<FuncInfo> &functionOrder()
{
    static const QList<FuncInfo> order {FuncInfo::templates, FuncInfo::type,  FuncInfo::book_type,
                                        FuncInfo::currency,  FuncInfo::menus, FuncInfo::def_params};
    return order;
}

// The name is for lookup only; the title doubles as the accessible name, so it must arrive already
// translated.
MyListTile *settingRow(const QString &title, AppIcon icon, QWidget *trailing, std::function<void()> onTap,
                       const QString &name)
{
    MyListTileOptions options;
    options.title = title;
    options.icon = icon;
    options.trailing = trailing;
    options.showArrow = true;
    options.margin = QMargins();
    options.onTap = std::move(onTap);
    auto *tile = new MyListTile(options);
    tile->setObjectName(name);
    tile->setAccessibleName(title);
    return tile;
}

} // namespace

SettingPage::SettingPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("settingPage"));
    // The shell may be absent, so its uses in this class are guarded. When it exists, the page
    // opens at the entry the shell already holds instead of the account default.
    shell_ = HomeShellController::find();
    if (shell_)
        selectedEntry_ = shell_->currentSettingEntry.get();

    const auto item = [](SettingEntry entry, const char *title, std::function<QWidget *()> builder) {
        return SettingItem {entry, QString::fromUtf8(title), std::move(builder)};
    };
    // The builders run only when their entry is shown, and again at each later showing, so a pane
    // starts afresh every time. The about builder captures `this` and reads versionCheck_ at that
    // moment, which is why the member may still be null here.
    groups_ = {
        {item(SettingEntry::account, "帐号", &SettingPage::buildAccountPane)},
        {item(SettingEntry::backup, "备份与恢复", [] { return new BackupPage; }),
         item(SettingEntry::exportBills, "导入导出账单", [] { return new ExportManagerPage; }),
         item(SettingEntry::security, "安全", [] { return new SettingSecurityPanel; })},
        {item(SettingEntry::other, "其他", [] { return new SettingOtherPanel; }),
         item(SettingEntry::contact, "联系我们", [] { return new ContactUsPage(true); }),
         item(SettingEntry::about, "关于", [this] { return new SettingAboutPanel(versionCheck_); })},
    };
    // Appending a group adds its items one by one, giving showContent() a flat list to search.
    // "更多" belongs to no group and must stay the last item, because buildList() takes
    // items_.last() for the end of the function card.
    for (const SettingGroup &group : std::as_const(groups_))
        items_.append(group);
    items_.append(item(SettingEntry::billMore, "更多", [] { return new BillSettingPage; }));

    // Has to exist before showContent() below: if the shell's entry is about, that call already
    // hands the pointer to the panel.
    versionCheck_ = new VersionMenuCheck(this);

    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    row_->addWidget(buildList());
    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("settingPageDivider"));
    divider->setFixedWidth(1);
    // The line's colour is the theme's, read again at each switch.
    ThemeFollow::setColor(divider, QPalette::Window, [](const QWidget *) { return ZyCard::themeAt(nullptr).dividerLine; });
    divider->setAutoFillBackground(true);
    row_->addWidget(divider);
    contentHolder_ = new QWidget;
    auto *holder = new QVBoxLayout(contentHolder_);
    holder->setContentsMargins(0, 8, 0, 0);
    holder->setSpacing(0);
    row_->addWidget(contentHolder_);

    versionCheck_->start();
    if (shell_) {
        // select() stores the entry before tapEntry() tells the shell, so the echo of the page's
        // own tap finds nothing to do. The second test lets another page name the entry already
        // selected and still close a function that covers it.
        shell_->currentSettingEntry.listen(this, [this](SettingEntry entry) {
            if (entry != selectedEntry_ || selectedFunc_)
                select(entry, std::nullopt);
        });
        shell_->personalizationEditorOpen.listen(this, [this](bool) { applyShares(); });
        shell_->hasUpdate.listen(this, [this](bool) { refreshHighlight(); });
        shell_->aboutUpdateDotRead.listen(this, [this](bool) { refreshHighlight(); });
    }
    showContent();
    // Draws the marks and the dot for the first time, without relying on a listener to fire.
    refreshHighlight();
}

SettingPage::~SettingPage() = default;

QWidget *SettingPage::buildList()
{
    auto *scroll = SettingSheetRows::scrollArea();
    scroll->setObjectName(QStringLiteral("settingPageList"));
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);

    // Builds one entry row and registers it twice: by entry for the highlight, and in rowOrder_
    // for the arrow keys. The calls must therefore follow the order on screen.
    const auto entryRow = [this](const SettingItem &item) {
        QWidget *trailing = nullptr;
        if (item.entry == SettingEntry::about) {
            aboutDot_ = new QLabel;
            aboutDot_->setObjectName(QStringLiteral("settingAboutDot"));
            aboutDot_->setFixedSize(8, 8);
            aboutDot_->setStyleSheet(QStringLiteral("background: #f44336; border-radius: 4px;"));
            trailing = aboutDot_;
        }
        const SettingEntry entry = item.entry;
        MyListTile *tile = settingRow(translate(item.title), entryIcon(entry), trailing, [this, entry] {
            // The handle may be dropped: the coroutine runs on by itself, even while it waits for
            // a sign-in.
            QCoro::Task<> tapping = tapEntry(entry);
            Q_UNUSED(tapping);
        }, QStringLiteral("settingEntry_%1").arg(int(entry)));
        entryTiles_.insert(entry, tile);
        rowOrder_.append(tile);
        return tile;
    };

    // With three groups the cards come out as groups 0 and 1, the functions, then group 2. The
    // resulting rowOrder_ has account at 0, backup to security at 1 to 3, the functions at 4 to 9,
    // "更多" at 10 and other to about at 11 to 13.
    for (int index = 0; index < groups_.size(); ++index) {
        // The function card stands third, between the first two cards of entries and the last.
        if (index == 2) {
            QList<QWidget *> rows;
            for (const FuncInfo func : functionOrder()) {
                MyListTile *tile = settingRow(SettingEntries::title(func), funcIcon(func), nullptr,
                                              [this, func] { tapFunc(func); },
                                              QStringLiteral("settingFunc_%1").arg(int(func)));
                funcTiles_.insert(func, tile);
                rowOrder_.append(tile);
                rows.append(tile);
            }
            rows.append(entryRow(items_.last()));
            column->addWidget(SettingSheetRows::card(rows));
        }
        QList<QWidget *> rows;
        for (const SettingItem &item : std::as_const(groups_[index]))
            rows.append(entryRow(item));
        column->addWidget(SettingSheetRows::card(rows));
    }
    column->addStretch(1);
    // Installed once all rows exist; eventFilter() then sees their keys and focus changes before
    // the tiles do.
    for (MyListTile *tile : std::as_const(rowOrder_))
        tile->installEventFilter(this);
    scroll->setWidget(list);
    return scroll;
}

bool SettingPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A watched object that is not a tile casts to null, which is not in the list, so `at`
        // becomes -1 and the key passes through.
        const int at = rowOrder_.indexOf(qobject_cast<MyListTile *>(watched));
        if (at >= 0 && key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // Neighbours are taken across card borders: Up from "其他" at 11 reaches "更多" at 10. At
            // the ends `next` is -1 or 14, so focus stays, yet the key is still consumed and does
            // not travel on to the scroll area.
            const int next = key->key() == Qt::Key_Up ? at - 1 : at + 1;
            if (next >= 0 && next < rowOrder_.size())
                rowOrder_[next]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // The list is one Tab stop, at the row last reached, so Tab and
    // Shift+Tab pass it the same way in both directions.
    if (event->type() == QEvent::FocusIn) {
        if (auto *tile = qobject_cast<MyListTile *>(watched); tile && rowOrder_.contains(tile))
            setRowTabStop(tile);
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> SettingPage::tapEntry(SettingEntry entry)
{
    // The sign-in can outlast the page, so `self` is tested after the wait, before any member is
    // touched.
    QPointer<SettingPage> self(this);
    // The account entry asks for a sign-in first. If none follows, or no login service is set, the
    // coroutine ends here and the earlier selection stays.
    if (entry == SettingEntry::account && !UserController::instance().logined()) {
        if (const auto open = homeShellServices().openLoginAndWait) {
            QCoro::Task<> login = open();
            co_await login;
        }
        if (!self || !UserController::instance().logined())
            co_return;
    }
    HomeShellController *shell = shell_;
    if (entry == SettingEntry::about && shell)
        shell->markAboutUpdateDotRead();
    // Leaving for another entry closes the personalization editor, which also returns the columns
    // to their usual widths; "更多" is exempt because the editor belongs to its content.
    if (entry != SettingEntry::billMore && shell)
        shell->personalizationEditorOpen.set(false);
    // Must come before the shell is told, as the listener in the constructor compares against
    // selectedEntry_.
    select(entry, std::nullopt);
    if (shell) {
        // The shell may already hold this entry, for instance when a function was covering it;
        // refresh() is used then in place of setting an equal value.
        if (shell->currentSettingEntry.get() == entry)
            shell->currentSettingEntry.refresh();
        else
            shell->currentSettingEntry.set(entry);
    }
}

void SettingPage::tapFunc(FuncInfo func)
{
    if (shell_)
        shell_->personalizationEditorOpen.set(false);
    // The entry is kept underneath and the shell is not told, so its current entry stays what it
    // was while the function shows.
    select(selectedEntry_, func);
}

void SettingPage::select(SettingEntry entry, std::optional<FuncInfo> func)
{
    // Compared before the members are overwritten. A repeated tap keeps the present widget and
    // whatever was typed in it; a content widget that has been destroyed makes content_ null and
    // forces a rebuild.
    const bool same = entry == selectedEntry_ && func == selectedFunc_ && content_;
    selectedEntry_ = entry;
    selectedFunc_ = func;
    refreshHighlight();
    if (!same)
        showContent();
}

QWidget *SettingPage::buildFunc(FuncInfo func) const
{
    switch (func) {
    case FuncInfo::currency:
        return new CurrencyManagerPage;
    case FuncInfo::templates:
        return new TemplateBillManagerPage(true);
    case FuncInfo::book_type: {
        BillTypeBookManagerPage::Inputs inputs;
        inputs.hideBack = true;
        inputs.hideTitleBar = true;
        return new BillTypeBookManagerPage(inputs);
    }
    case FuncInfo::type: {
        BillTypeManagerPage::Inputs inputs;
        inputs.embedded = true;
        return new BillTypeManagerPage(inputs);
    }
    case FuncInfo::menus:
        return new BillSettingEditMenuPage(true);
    case FuncInfo::def_params:
        return new BillDefaultParamsPage(true);
    }
    return nullptr;
}

void SettingPage::showContent()
{
    // Read before the old content goes, since its focused child goes with it. Focus is handed to
    // the new content only if it was inside the old one, so a tap or arrow key in the list keeps
    // its place there.
    const bool hadFocus = content_ && content_->isAncestorOf(QApplication::focusWidget());
    if (content_) {
        contentHolder_->layout()->removeWidget(content_);
        SettingSheetRows::discard(content_);
    }
    QWidget *made = nullptr;
    if (selectedFunc_) {
        made = buildFunc(*selectedFunc_);
    } else {
        auto found = std::find_if(items_.cbegin(), items_.cend(),
                                  [this](const SettingItem &item) { return item.entry == selectedEntry_; });
        // An entry without an item falls back to the first one, the account pane.
        made = (found != items_.cend() ? *found : items_.first()).builder();
    }
    content_ = made;
    const bool rightMargin = selectedFunc_ || selectedEntry_ == SettingEntry::billMore;
    contentHolder_->layout()->setContentsMargins(0, 8, rightMargin ? 8 : 0, 0);
    contentHolder_->layout()->addWidget(made);
    if (hadFocus)
        made->setFocus(Qt::OtherFocusReason);
    // The new selection may call for other column widths, so they are set again after each swap.
    applyShares();
}

// Walks the focus chain from the content widget and stops as soon as it leaves that subtree, so
// null means the content has nothing to tab to. The content widget itself is not considered.
// Visibility is asked relative to content_, so the answer holds even while the page is not on
// screen.
QWidget *SettingPage::firstContentStop() const
{
    if (!content_)
        return nullptr;
    for (QWidget *widget = content_->nextInFocusChain(); widget && content_->isAncestorOf(widget);
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(content_) && widget->isEnabled())
            return widget;
    }
    return nullptr;
}

bool SettingPage::focusNextPrevChild(bool next)
{
    // The content is built after the list, so in the window's order it comes
    // last; the keyboard goes from the list's stop into the content and
    // back, in both directions alike.
    QWidget *focused = QApplication::focusWidget();
    QWidget *first = firstContentStop();
    auto *row = qobject_cast<MyListTile *>(focused);
    // Forward from any row goes straight to the content, and backward from its first control to
    // the row holding the Tab stop. All other moves, including those within the content, are left
    // to Qt.
    if (next && first && row && rowOrder_.contains(row)) {
        first->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (!next && first && focused == first) {
        for (MyListTile *tile : std::as_const(rowOrder_)) {
            if (tile->focusPolicy() & Qt::TabFocus) {
                tile->setFocus(Qt::BacktabFocusReason);
                return true;
            }
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// The other rows keep ClickFocus, so the mouse and setFocus() still reach them while Tab passes
// over. At most one row may have TabFocus, because focusNextPrevChild() returns to the first it
// finds. A null `row` leaves the list without a stop.
void SettingPage::setRowTabStop(MyListTile *row)
{
    for (MyListTile *tile : std::as_const(rowOrder_))
        tile->setFocusPolicy(tile == row ? Qt::StrongFocus : Qt::ClickFocus);
}

void SettingPage::refreshHighlight()
{
    MyListTile *selected = selectedFunc_ ? funcTiles_.value(*selectedFunc_) : entryTiles_.value(selectedEntry_);
    // The Tab stop follows the selection only while focus is outside the rows. Otherwise a refresh
    // from a listener, such as one for the update dot, would move it away from the row the user is
    // on.
    if (!rowOrder_.contains(qobject_cast<MyListTile *>(QApplication::focusWidget())))
        setRowTabStop(selected ? selected : rowOrder_.value(0));
    for (auto it = entryTiles_.cbegin(); it != entryTiles_.cend(); ++it)
        it.value()->setSelected(!selectedFunc_ && it.key() == selectedEntry_);
    // An empty optional equals no function, so without a chosen function all of these rows are
    // cleared.
    for (auto it = funcTiles_.cbegin(); it != funcTiles_.cend(); ++it)
        it.value()->setSelected(selectedFunc_ == it.key());
    if (aboutDot_)
        aboutDot_->setVisible(showsAboutDot());
}

bool SettingPage::showsAboutDot() const
{
    return shell_ && shell_->showAboutUpdateDot();
}

std::pair<int, int> SettingPage::shares() const
{
    // The list narrows only while "更多" itself is showing with its editor open. With 900 pixels for
    // both columns, 1:2 gives 300 and 600, and the usual 2:3 gives 360 and 540, as far as the
    // minimum sizes allow.
    if (!selectedFunc_ && selectedEntry_ == SettingEntry::billMore && shell_ && shell_->personalizationEditorOpen.get())
        return {1, 2};
    return {2, 3};
}

void SettingPage::applyShares()
{
    const auto [list, content] = shares();
    row_->setStretch(0, list);
    // Index 2 is the content holder; the divider sits at 1 and keeps its fixed width. Inserting a
    // widget into row_ would shift these numbers.
    row_->setStretch(2, content);
}

QWidget *SettingPage::buildAccountPane()
{
    auto *pane = new QWidget;
    pane->setObjectName(QStringLiteral("settingAccountPane"));
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(12);
    const UserController &users = UserController::instance();
    // The sign-in state is read once, when the pane is built; nothing here listens for a later
    // change.
    if (!users.logined()) {
        auto *prompt = new QLabel(translate(QStringLiteral("登录后可同步数据与管理帐号")));
        prompt->setObjectName(QStringLiteral("accountSignInPrompt"));
        prompt->setWordWrap(true);
        auto *signIn = new QPushButton(translate(QStringLiteral("登录")));
        signIn->setObjectName(QStringLiteral("accountSignIn"));
        // The pane is the connection's context, so the handler goes away with it. The lambda
        // captures nothing and the login task may outlive the pane.
        QObject::connect(signIn, &QPushButton::clicked, pane, [] {
            if (const auto open = homeShellServices().openLoginAndWait) {
                QCoro::Task<> login = open();
                Q_UNUSED(login);
            }
        });
        column->addWidget(prompt);
        column->addWidget(signIn, 0, Qt::AlignLeft);
        column->addStretch(1);
        return pane;
    }
    // Signed in: the profile page in its settings-pane form, which scrolls
    // itself.
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new UserProfilePage(UserProfilePage::Mode::pane));
    return pane;
}
