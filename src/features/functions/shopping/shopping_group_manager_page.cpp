/*
 * Builds the pages that manage shopping lists: the lists in use, the archived ones, and a single
 * list with its entries. The two list pages keep a snapshot in shown_ whose order matches the
 * rows, so a tapped or swiped row index leads back to its list. Actions go to
 * ShoppingGroupController, and the change comes back through followGroups(), which calls rebuild()
 * to take a new snapshot. The detail page instead follows one record for its title and badge, and
 * replaces its viewer when the view or sort choice changes. Callbacks start coroutines without
 * awaiting them, so they hold the page through a QPointer.
 */
#include "features/functions/shopping/shopping_group_manager_page.h"
#include "widgets/page_kit/text_role.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/contact/contact_manager_page.h"
#include "features/functions/shopping/shopping_controller.h"
#include "features/functions/shopping/shopping_edit_sheet.h"
#include "features/functions/shopping/shopping_group_controller.h"
#include "features/functions/shopping/shopping_selection_overlay.h"
#include "features/functions/shopping/shopping_viewer.h"
#include "widgets/app_icons.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/group_az_list.h"
#include "widgets/tip_view.h"
#include "widgets/zy_icon_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The values are positions in the setActions() list of ShoppingGroupManagerPage: delete, archive,
// edit. Reordering that list without these would run the wrong action.
enum ShoppingRowAction { kRowDelete = 0, kRowArchive = 1, kRowEdit = 2 };

// Keeps one row per list in the same order, which lets the pages use a row index directly on
// shown_.
QList<GroupAzRow> shoppingGroupRows(const QList<ShoppingGroup> &groups)
{
    QList<GroupAzRow> rows;
    for (const ShoppingGroup &group : groups) {
        GroupAzRow row = GroupManagerParts::groupRow(group.group(), QString());
        // A list without an id gets row id 0; the pages find the list by position, not by this id.
        row.id = group.group().cmgid.value_or(0);
        rows.append(row);
    }
    return rows;
}

// Makes one choice of the detail page's menu, with a check mark at its end when it is the current
// one. The caller decides what is marked; the entry does not change its own mark after a tap,
// because the menu closes.
QWidget *shoppingDetailChoice(PullDownMenu *menu, const QString &title, bool marked, std::function<void()> onTap)
{
    PullDownMenuCustomItem::Options item;
    item.title = title;
    if (marked) {
        auto *check = new QLabel(AppIcons::glyph(AppIcon::check));
        check->setFont(AppIcons::font(18));
        item.trailing = check;
    }
    // The menu closes before the choice is applied, so the viewer is replaced after the menu has
    // been told to go.
    item.onTap = [menu, onTap = std::move(onTap)] {
        menu->close();
        onTap();
    };
    return new PullDownMenuCustomItem(item);
}

} // namespace

ShoppingGroupManagerPage::ShoppingGroupManagerPage(std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_unique<ShoppingGroupController>(this))
{
    setObjectName(QStringLiteral("ShoppingGroupManagerPage"));
    controller_->init();
    // Used by the callbacks below in place of a bare this, as they test whether the page still
    // exists before touching it.
    QPointer<ShoppingGroupManagerPage> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 0, 8, 8);
    column->setSpacing(8);
    // Page 0 holds the list and page 1 the empty box. rebuild() and isEmptyShown() rely on this
    // order of the addWidget() calls.
    stack_ = new QStackedWidget;
    auto *listBox = new QWidget;
    auto *listColumn = new QVBoxLayout(listBox);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(new TipView(translate(QStringLiteral("侧滑列表项可编辑、归档、删除")),
                                      TipViewOptions {QStringLiteral("shopping_group_manager")}));
    list_ = new GroupAzList;
    list_->setObjectName(QStringLiteral("ShoppingGroupList"));
    // The position of an entry here is the action number that onAction passes on to runAction().
    list_->setActions({{AppIcon::deleteIcon, QColor(0xF44336), translate(QStringLiteral("删除"))},
                       {AppIcon::folder, QColor(0x2196F3), translate(QStringLiteral("归档"))},
                       {AppIcon::edit, QColor(0xFF9800), translate(QStringLiteral("编辑"))}});
    list_->onTap = [self](int row) {
        // The index is checked against the current shown_, since a rebuild may have left fewer
        // lists than the row suggests.
        if (self && row >= 0 && row < self->shown_.size()) {
            QCoro::Task<> sound = SoundManager::instance().play();
            Q_UNUSED(sound);
            QCoro::Task<> opening = self->openGroup(self->shown_.at(row));
            Q_UNUSED(opening);
        }
    };
    list_->onAction = [self](int row, int action) {
        if (self) {
            QCoro::Task<> running = self->runAction(row, action);
            Q_UNUSED(running);
        }
    };
    // Rows can be dragged, but the order of the lists is set on the tabs.
    list_->setReorderable(true);
    list_->onReorder = [](int, int) {};
    listColumn->addWidget(list_, 1);
    stack_->addWidget(listBox);
    stack_->addWidget(GroupManagerParts::emptyBox(translate(QStringLiteral("还没有购物清单~")),
                                                  translate(QStringLiteral("创建清单")),
                                                  QStringLiteral("ShoppingGroupCreate"), [self] {
                                                      if (self) {
                                                          QCoro::Task<> adding = self->controller_->onAdd();
                                                          Q_UNUSED(adding);
                                                      }
                                                  }));
    column->addWidget(stack_, 1);
    archiveLink_ = GroupManagerParts::archiveLink(translate(QStringLiteral("查看已归档清单 >")), [self] {
        if (self) {
            QCoro::Task<> opening = self->openArchived();
            Q_UNUSED(opening);
        }
    });
    archiveLink_->setObjectName(QStringLiteral("ShoppingGroupArchived"));
    column->addWidget(archiveLink_, 0, Qt::AlignHCenter);

    ZyIconButtonOptions addOptions;
    addOptions.key = QStringLiteral("ShoppingGroupAdd");
    auto *add = new ZyIconButton(AppIcon::add, [self] {
        if (self) {
            QCoro::Task<> adding = self->controller_->onAdd();
            Q_UNUSED(adding);
        }
    }, addOptions);
    add->setAccessibleName(translate(QStringLiteral("创建清单")));
    AdaptiveScaffoldOptions scaffold;
    scaffold.title = PageKit::text(translate(QStringLiteral("清单管理")), PageKit::TextRole::BarTitle);
    scaffold.actions = {add};
    // close is copied into the button. Calling an empty std::function throws, so a page built
    // without a callback has to skip the call.
    scaffold.leading = new ZyIconButton(AppIcon::close, [close] {
        if (close)
            close();
    });
    scaffold.leading->setAccessibleName(translate(QStringLiteral("关闭")));
    GroupManagerParts::scaffold(this, body, scaffold);
    // Comes after the stack, list and archive link are created, because rebuild() uses all three
    // without null checks. The direct call below it fills the page for the first time.
    GroupManagerParts::followGroups(this, [this] { rebuild(); });
    rebuild();
}

// Defaulted here, where ShoppingGroupController is a complete type, as the unique_ptr needs in
// order to delete it.
ShoppingGroupManagerPage::~ShoppingGroupManagerPage() = default;

bool ShoppingGroupManagerPage::isEmptyShown() const
{
    return stack_->currentIndex() == 1;
}

// Takes a new snapshot and derives the whole page state from it. With two lists in use and one
// archived, the list and the archive link show; once all three are archived, the empty box shows
// and the link stays, so the archive can still be reached.
void ShoppingGroupManagerPage::rebuild()
{
    shown_ = ShoppingGroupController::usefulGroups();
    list_->setRows(shoppingGroupRows(shown_), false);
    stack_->setCurrentIndex(shown_.isEmpty() ? 1 : 0);
    archiveLink_->setVisible(!ShoppingGroupController::archivedGroups().isEmpty());
}

// Runs a swipe action on the list behind a row. A row outside the snapshot is dropped before the
// sound, while an unknown action number plays the sound and does nothing else.
QCoro::Task<> ShoppingGroupManagerPage::runAction(int row, int action)
{
    if (row < 0 || row >= shown_.size())
        co_return;
    // A copy, not a reference into shown_: rebuild() may replace the snapshot while the dialogs of
    // the action are awaited.
    const ShoppingGroup group = shown_.at(row);
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    if (action == kRowDelete)
        co_await controller_->onDelete(group);
    else if (action == kRowArchive)
        co_await controller_->switchArchive(group);
    else if (action == kRowEdit)
        co_await controller_->onEdit(group);
}

// Pushes the detail page for one list. Without fromArchive the page is told it is not a dialog
// even when it is shown in one, so it keeps its own title row and menu button; with fromArchive
// the frame gets the name as its title instead.
QCoro::Task<> ShoppingGroupManagerPage::openGroup(ShoppingGroup group, bool fromArchive)
{
    ResponsivePushOptions<bool> options;
    options.barrierDismissible = true;
    if (fromArchive)
        options.dialogTitle = group.group().name;
    co_await ResponsiveLayoutPush::pushOrShow<bool>(
        this,
        [group, fromArchive](int, bool isDialog, std::function<void()> close) -> QWidget * {
            // Only the dialog opened from the archive carries the list's name as its title.
            return new ShoppingGroupDetailPage(group, isDialog && fromArchive, close);
        },
        options);
}

QCoro::Task<> ShoppingGroupManagerPage::openArchived()
{
    ResponsivePushOptions<bool> options;
    options.barrierDismissible = true;
    // This is the title seen in a dialog; ShoppingArchivedGroupPage sets its own title in the
    // other case, so the two texts have to stay the same.
    options.dialogTitle = translate(QStringLiteral("已归档清单"));
    co_await ResponsiveLayoutPush::pushOrShow<bool>(
        this,
        [](int, bool isDialog, std::function<void()> close) -> QWidget * {
            return new ShoppingArchivedGroupPage(isDialog, close);
        },
        options);
}

// Hands the close callback of the push to the page, whose leading button calls it. The coroutine
// ends when the pushed page has been left.
QCoro::Task<> ShoppingGroupManagerPage::open(QWidget *context)
{
    ResponsivePushOptions<bool> options;
    co_await ResponsiveLayoutPush::pushOrShow<bool>(
        context,
        [](int, bool, std::function<void()> close) -> QWidget * { return new ShoppingGroupManagerPage(close); },
        options);
}

// Lays out the archived lists much like the manager page, but without adding, dragging or
// renaming. In a dialog the title is left to the frame, and elsewhere the page supplies it.
ShoppingArchivedGroupPage::ShoppingArchivedGroupPage(bool isDialog, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_unique<ShoppingGroupController>(this))
{
    setObjectName(QStringLiteral("ShoppingArchivedGroupPage"));
    QPointer<ShoppingArchivedGroupPage> self(this);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 0, 8, 8);
    column->addWidget(new TipView(translate(QStringLiteral("侧滑列表项可编辑、删除")),
                                  TipViewOptions {QStringLiteral("archived_shopping_group_manager")}));
    stack_ = new QStackedWidget;
    list_ = new GroupAzList;
    list_->setObjectName(QStringLiteral("ShoppingArchivedList"));
    // Delete is position 0 and restore is position 1. These numbers differ in meaning from
    // ShoppingRowAction, so runAction() of this page has its own mapping.
    list_->setActions({{AppIcon::deleteIcon, QColor(0xF44336), translate(QStringLiteral("删除"))},
                       {AppIcon::restore, QColor(0x2196F3), translate(QStringLiteral("取消归档"))}});
    list_->onTap = [self](int row) {
        if (!self || row < 0 || row >= self->shown_.size())
            return;
        QCoro::Task<> sound = SoundManager::instance().play();
        Q_UNUSED(sound);
        // Copied so that the page factory below can capture the list by value and does not depend
        // on shown_ keeping its content.
        const ShoppingGroup group = self->shown_.at(row);
        ResponsivePushOptions<bool> options;
        options.barrierDismissible = true;
        options.dialogTitle = group.group().name;
        QCoro::Task<std::optional<bool>> opening = ResponsiveLayoutPush::pushOrShow<bool>(
            self,
            [group](int, bool inDialog, std::function<void()> closing) -> QWidget * {
                // Passes inDialog through unchanged: the dialog title was set to the list's name
                // above, so the detail page can leave out its own title row.
                return new ShoppingGroupDetailPage(group, inDialog, closing);
            },
            options);
        Q_UNUSED(opening);
    };
    list_->onAction = [self](int row, int action) {
        if (self) {
            QCoro::Task<> running = self->runAction(row, action);
            Q_UNUSED(running);
        }
    };
    // The list must be page 0 and the empty box page 1, as rebuild() selects them by index.
    stack_->addWidget(list_);
    stack_->addWidget(GroupManagerParts::emptyBox(QString(), QString(), QString(), {}));
    column->addWidget(stack_, 1);
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog;
    scaffold.usesOuterTitleBar = isDialog;
    if (!isDialog)
        scaffold.title = PageKit::text(translate(QStringLiteral("已归档清单")), PageKit::TextRole::BarTitle);
    scaffold.onBack = [close] {
        if (close)
            close();
    };
    GroupManagerParts::scaffold(this, body, scaffold);
    GroupManagerParts::followGroups(this, [this] { rebuild(); });
    rebuild();
}

ShoppingArchivedGroupPage::~ShoppingArchivedGroupPage() = default;

// Restoring or deleting the last archived list leaves shown_ empty, which switches the stack to
// index 1.
void ShoppingArchivedGroupPage::rebuild()
{
    shown_ = ShoppingGroupController::archivedGroups();
    list_->setRows(shoppingGroupRows(shown_), false);
    stack_->setCurrentIndex(shown_.isEmpty() ? 1 : 0);
}

QCoro::Task<> ShoppingArchivedGroupPage::runAction(int row, int action)
{
    if (row < 0 || row >= shown_.size())
        co_return;
    const ShoppingGroup group = shown_.at(row);
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    // Anything other than 0 goes to switchArchive(). The lists shown here have del equal to 1, so
    // that call clears the mark and the list returns to the manager page.
    if (action == 0)
        co_await controller_->onDelete(group);
    else
        co_await controller_->switchArchive(group);
}

// Builds the page around a fixed list id, with a title that follows the database record. isDialog
// decides who carries the title and the menu: the scaffold of the page, or the frame around it.
ShoppingGroupDetailPage::ShoppingGroupDetailPage(ShoppingGroup group, bool isDialog, std::function<void()> close,
                                                 QWidget *parent)
    : QWidget(parent)
    , group_(std::move(group))
    , controller_(std::make_unique<ShoppingGroupController>(this))
{
    setObjectName(QStringLiteral("ShoppingGroupDetailPage"));
    RecordPresenceWatch::attach(
        this, {QStringLiteral("common_group"), QStringLiteral("cmgid"), cmgid(), {}, {QStringLiteral("del")}});
    // Loads the stored choices before the listeners further down are attached, so the first viewer
    // is built with them by the closing rebuildViewer() call.
    controller_->init();
    QPointer<ShoppingGroupDetailPage> self(this);
    auto *titleBox = new QWidget;
    auto *titleRow = new QHBoxLayout(titleBox);
    titleRow->setContentsMargins(0, 0, 0, 0);
    title_ = new QLabel;
    PageKit::style(title_, PageKit::look(PageKit::TextRole::BarTitle));
    title_->setObjectName(QStringLiteral("ShoppingGroupTitle"));
    titleRow->addWidget(title_);
    badge_ = new QLabel(translate(QStringLiteral("已归档")));
    badge_->setObjectName(QStringLiteral("ShoppingArchivedBadge"));
    // Both places marked %1 are filled by the one arg() call. HexArgb keeps the alpha of the
    // colour, which the default form of name() leaves out.
    ThemeFollow::setStyleSheet(badge_, [=](const QWidget *place) {
        return QStringLiteral(
                   "QLabel { border: 1px solid %1; border-radius: 4px; padding: 0 4px; color: %1; font-size: 11px; }")
            .arg(ZyContextExtensions::color54(place).name(QColor::HexArgb));
    });
    // Stays hidden until the record has been read, so a list in use does not show the badge for a
    // moment.
    badge_->setVisible(false);
    titleRow->addWidget(badge_);
    groupQuery_ = ShoppingGroupController::groupStream(cmgid());
    // A missing record gives an empty title and no badge instead of keeping the last known text.
    groupQuery_->listen(this, [this](const std::optional<CommonGroupBean> &row) {
        title_->setText(row ? row->name : QString());
        badge_->setVisible(row && row->del == 1);
    });

    ZyIconButtonOptions menuOptions;
    menuOptions.key = QStringLiteral("ShoppingGroupMenu");
    auto *menu = new ZyIconButton(AppIcon::moreHoriz, [self] {
        if (self)
            self->openMenu();
    }, menuOptions);
    menu->setAccessibleName(translate(QStringLiteral("菜单")));
    menuButton_ = menu;
    auto *fab = new ZyFloatingActionButton(AppIcon::add, [self] {
        if (!self)
            return;
        // The new entry starts out with the id of this list, so the edit sheet opens with the list
        // already set.
        ShoppingBean entry;
        entry.cmgid = self->cmgid();
        QCoro::Task<> editing = ShoppingEditSheet::show(self, entry);
        Q_UNUSED(editing);
    });
    fab->setObjectName(QStringLiteral("ShoppingGroupAddEntry"));
    fab->setAccessibleName(translate(QStringLiteral("添加待办")));
    fab_ = fab;

    auto *body = new QWidget;
    viewerBox_ = new QVBoxLayout(body);
    viewerBox_->setContentsMargins(0, 0, 0, 0);
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog;
    scaffold.usesOuterTitleBar = isDialog;
    // titleBox is needed in both cases, because title_ and badge_ inside it also answer
    // titleText() and showsArchivedBadge().
    scaffold.title = isDialog ? nullptr : titleBox;
    if (isDialog) {
        // The dialog's title bar stands for it; the live name is still kept.
        titleBox->setParent(this);
        titleBox->hide();
    } else {
        // Outside a dialog the scaffold takes the menu button. In a dialog the button has no
        // parent at this point, and showEvent() uses exactly that to tell the cases apart.
        scaffold.actions = {menuButton_};
    }
    scaffold.floatingButton = fab;
    scaffold.onBack = [close] {
        if (close)
            close();
    };
    GroupManagerParts::scaffold(this, body, scaffold);
    // Either choice replaces the whole viewer, since both values are handed to its constructor.
    controller_->viewType.listen(this, [this](int) { rebuildViewer(); });
    controller_->sortType.listen(this, [this](int) { rebuildViewer(); });
    selectionBars_ = new ShoppingSelectionBars(this);
    ShoppingSelectionOverlay::instance().visible.listen(this, [this](bool) { followSelection(); });
    // Needs viewerBox_ and the loaded choices, both of which are ready by now.
    rebuildViewer();
}

// Moves the menu button into the frame's toolbar once the page is shown, as the frame around it is
// not there yet in the constructor.
void ShoppingGroupDetailPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Inside a dialog frame with a title bar the menu goes into its toolbar.
    if (!title_->window() || toolbar_ || !menuButton_ || menuButton_->parentWidget())
        return;
    if (ResponsiveFallbackDialogChrome::ToolbarActions *toolbar = ResponsiveFallbackDialogChrome::toolbarNotifier(this)) {
        toolbar_ = toolbar;
        toolbar->set({menuButton_});
    }
}

// Withdraws what the page has put elsewhere. The toolbar is emptied first so that it no longer
// lists the button when the button may be deleted.
ShoppingGroupDetailPage::~ShoppingGroupDetailPage()
{
    // The frame may be going first; the pointer then reads null.
    if (toolbar_)
        static_cast<Observable<QList<QWidget *>> *>(toolbar_.data())->set({});
    // A button without a parent has no other owner in Qt's object tree, for instance when no
    // toolbar was ever found, so it is deleted here.
    if (menuButton_ && !menuButton_->parentWidget())
        delete menuButton_;
    qApp->removeEventFilter(this);
    QCoro::Task<> hiding = ShoppingSelectionOverlay::instance().hide();
    Q_UNUSED(hiding);
}

QString ShoppingGroupDetailPage::titleText() const
{
    return title_->text();
}

// Asks for the badge's own hidden state. isVisible() would also depend on the parents and would be
// false in a dialog, where the box around the badge is hidden.
bool ShoppingGroupDetailPage::showsArchivedBadge() const
{
    return !badge_->isHidden();
}

// Replaces the viewer with one built from the current sort and view choices. The first call
// deletes a null pointer, which does nothing; later the destroyed widget leaves the layout by
// itself before the new one is added.
void ShoppingGroupDetailPage::rebuildViewer()
{
    delete viewer_;
    viewer_ = new ShoppingViewer(group_, this, controller_->sortType.get(), controller_->viewType.get());
    viewerBox_->addWidget(viewer_);
}

// Opens the menu at the menu button. The entries are made by the callback when the menu asks for
// them, so the check marks show the choices in force at that time.
void ShoppingGroupDetailPage::openMenu()
{
    QPointer<ShoppingGroupDetailPage> self(this);
    PullDownMenu::open(menuButton_, [self](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> entries;
        // Without the page there is nothing to act on, so the menu gets no entries.
        if (!self)
            return entries;
        auto *actions = new QWidget;
        actions->setObjectName(QStringLiteral("ShoppingGroupMenuActions"));
        auto *row = new QHBoxLayout(actions);
        row->setContentsMargins(8, 4, 8, 4);
        // Makes one icon button of the top row. The label also serves as key, accessible name and
        // tooltip, so changing a translation changes the key too.
        const auto action = [menu, row](AppIcon icon, const QString &label, const ThemeColor &color,
                                        std::function<void()> run) {
            ZyIconButtonOptions options;
            options.key = label;
            options.color = color;
            auto *button = new ZyIconButton(icon, [menu, run = std::move(run)] {
                // Closed first, so the menu is not left open over the dialog that the action may
                // show.
                menu->close();
                run();
            }, options);
            button->setAccessibleName(label);
            button->setToolTip(label);
            row->addWidget(button);
        };
        const ThemeColor plain = ZyContextExtensions::color87;
        action(AppIcon::edit, translate(QStringLiteral("编辑")), plain, [self] {
            if (self) {
                QCoro::Task<> editing = self->controller_->onEdit(self->group_);
                Q_UNUSED(editing);
            }
        });
        action(AppIcon::sort, translate(QStringLiteral("排序")), plain, [self] {
            if (self) {
                QCoro::Task<> sorting = ShoppingController::sortShoppingsOfGroup(self, self->group_.group().cmgid);
                Q_UNUSED(sorting);
            }
        });
        action(AppIcon::deleteOutline, translate(QStringLiteral("删除")), QColor(0xF44336), [self] {
            if (self) {
                QCoro::Task<> deleting = self->controller_->onDelete(self->group_);
                Q_UNUSED(deleting);
            }
        });
        entries.append(actions);
        PullDownMenuCustomItem::Options heading;
        heading.tappable = false;
        heading.title = translate(QStringLiteral("视图"));
        entries.append(new PullDownMenuCustomItem(heading));
        const int view = self->controller_->viewType.get();
        const int sort = self->controller_->sortType.get();
        // Returns a callback rather than setting the value now. Tapping the entry made with
        // setView(2) sets viewType to 2, and the listener from the constructor then calls
        // rebuildViewer().
        const auto setView = [self](int type) {
            return [self, type] {
                if (self)
                    self->controller_->viewType.set(type);
            };
        };
        const auto setSort = [self](int type) {
            return [self, type] {
                if (self)
                    self->controller_->sortType.set(type);
            };
        };
        // The view numbers are 1 for the list and 2 for the quadrants. They are the values
        // ShoppingViewer receives, so label and number have to be changed together.
        entries.append(shoppingDetailChoice(menu, translate(QStringLiteral("列表")), view == 1, setView(1)));
        entries.append(shoppingDetailChoice(menu, translate(QStringLiteral("四象限")), view == 2, setView(2)));
        heading.title = translate(QStringLiteral("排序"));
        entries.append(new PullDownMenuCustomItem(heading));
        // Sort 1 is by priority, 0 by time added and 2 custom, so the menu order is not the
        // numeric order. The starting value 1 marks priority; a value outside 0 to 2 would mark no
        // entry.
        entries.append(shoppingDetailChoice(menu, translate(QStringLiteral("优先级")), sort == 1, setSort(1)));
        entries.append(shoppingDetailChoice(menu, translate(QStringLiteral("添加时间")), sort == 0, setSort(0)));
        entries.append(shoppingDetailChoice(menu, translate(QStringLiteral("自定义")), sort == 2, setSort(2)));
        return entries;
    });
}

void ShoppingGroupDetailPage::followSelection()
{
    // The overlay is one shared instance, so its visible flag may belong to another page. Asking
    // for this page keeps the add button in place while a selection runs elsewhere.
    const bool shown = ShoppingSelectionOverlay::instance().isVisibleFor(this);
    // The add button and the selection bars alternate: while a selection is shown for this page
    // the button is hidden, and it returns when the selection ends.
    fab_->setVisible(!shown);
    selectionBars_->follow(shown);
}
