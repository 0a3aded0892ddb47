#include "features/functions/shopping/shopping_manager_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/sound_manager.h"
#include "features/functions/contact/contact_manager_page.h"
#include "features/functions/ledger_frame/ledger_frame.h"
#include "features/functions/shopping/shopping_controller.h"
#include "features/functions/shopping/shopping_edit_sheet.h"
#include "features/functions/shopping/shopping_group_manager_page.h"
#include "features/functions/shopping/shopping_selection_overlay.h"
#include "features/functions/shopping/shopping_viewer.h"
#include "widgets/app_icons.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/paged_view.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/tip_view.h"
#include "widgets/zy_icon_button.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kTabStripHeight = 36;

// The pull-down entry of a choice, with its check mark when chosen.
QWidget *shoppingMenuChoice(PullDownMenu *menu, const QString &title, bool marked, const QString &name,
                            std::function<void()> onTap)
{
    PullDownMenuCustomItem::Options item;
    item.title = title;
    if (marked) {
        auto *check = new QLabel(AppIcons::glyph(AppIcon::check));
        check->setFont(AppIcons::font(18));
        item.trailing = check;
        PullDownMenuItemTheme theme;
        DialogTextStyle style;
        style.color = ZyContextExtensions::color87(nullptr);
        theme.textStyle = style;
        item.itemTheme = theme;
    }
    item.onTap = [menu, onTap = std::move(onTap)] {
        menu->close();
        onTap();
    };
    auto *row = new PullDownMenuCustomItem(item);
    row->setObjectName(name);
    return row;
}

QWidget *shoppingMenuHeading(const QString &title)
{
    PullDownMenuCustomItem::Options heading;
    heading.title = title;
    heading.tappable = false;
    return new PullDownMenuCustomItem(heading);
}

} // namespace

ShoppingTab::ShoppingTab(const QString &name, int index, QWidget *parent)
    : QWidget(parent)
    , index_(index)
{
    setObjectName(QStringLiteral("ShoppingTab"));
    setAccessibleName(name);
    setProperty("tabName", name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kTabStripHeight - 6);
}

QSize ShoppingTab::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    return QSize(QFontMetrics(bold).horizontalAdvance(accessibleName()) + 28, kTabStripHeight - 6);
}

void ShoppingTab::setCurrent(bool current)
{
    current_ = current;
    update();
}

void ShoppingTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = ZyContextExtensions::color87(this);
    const bool pill = current_ || dragging_;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1, height() / 2.0 - 1);
    if (pill) {
        QColor fill = text;
        fill.setAlphaF(0.15);
        painter.fillPath(path, fill);
    }
    if (hasFocus()) {
        painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
        painter.drawPath(path);
    }
    QFont font = this->font();
    font.setBold(pill);
    painter.setFont(font);
    painter.setPen(pill ? text : ZyContextExtensions::color54(this));
    painter.drawText(rect(), Qt::AlignCenter, accessibleName());
}

void ShoppingTab::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        pressAt_ = event->position().toPoint();
        dragging_ = false;
    }
}

void ShoppingTab::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (!dragging_ && (event->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        raise();
        update();
    }
}

int ShoppingTab::dropIndexAt(int stripX) const
{
    QWidget *row = parentWidget();
    if (!row)
        return index_;
    int target = 0;
    for (ShoppingTab *tab : row->findChildren<ShoppingTab *>(Qt::FindDirectChildrenOnly)) {
        if (tab->geometry().center().x() < stripX)
            target = std::max(target, tab->index() + 1);
    }
    return target;
}

void ShoppingTab::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (dragging_) {
        dragging_ = false;
        update();
        const int to = dropIndexAt(mapToParent(event->position().toPoint()).x());
        if (to != index_ && to != index_ + 1)
            Q_EMIT dropped(index_, to);
        return;
    }
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped(index_);
}

void ShoppingTab::keyPressEvent(QKeyEvent *event)
{
    QWidget *row = parentWidget();
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step != 0 && row) {
        for (ShoppingTab *tab : row->findChildren<ShoppingTab *>(Qt::FindDirectChildrenOnly)) {
            if (tab->index() == index_ + step) {
                tab->setFocus(Qt::TabFocusReason);
                return;
            }
        }
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped(index_);
        return;
    }
    QWidget::keyPressEvent(event);
}

ShoppingManagerPage::ShoppingManagerPage(QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_unique<ShoppingController>())
{
    setObjectName(QStringLiteral("ShoppingManagerPage"));
    QPointer<ShoppingManagerPage> self(this);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto *tabBox = new QWidget;
    tabRow_ = new QHBoxLayout(tabBox);
    tabRow_->setContentsMargins(12, 3, 12, 3);
    tabRow_->setSpacing(4);
    strip_ = PageKit::scrollingStrip(tabBox);
    strip_->setObjectName(QStringLiteral("ShoppingTabStrip"));
    strip_->setFixedHeight(kTabStripHeight);
    column->addWidget(strip_);

    auto *tip = new TipView(translate(QStringLiteral("长按列表项可批量编辑")),
                            TipViewOptions {QStringLiteral("shopping_manager_tip")});
    auto *tipBox = new QWidget;
    auto *tipRow = new QVBoxLayout(tipBox);
    tipRow->setContentsMargins(12, 0, 12, 0);
    tipRow->addWidget(tip);
    column->addWidget(tipBox);

    pager_ = new PagedView;
    pager_->setObjectName(QStringLiteral("ShoppingPager"));
    column->addWidget(pager_, 1);
    // A drag or a sideways scroll settles on another list: it becomes the
    // current one, as a tap on its tab would make it.
    connect(pager_, &PagedView::pageChanged, this, [this](int index) {
        const QList<ShoppingGroup> &tabs = controller_->groups.get();
        if (index >= 0 && index < tabs.size())
            controller_->onPageChanged(tabs.at(index).group().cmgid);
    });

    menuButton_ = LedgerFrame::menuButton(this, QStringLiteral("ShoppingMenu"), translate(QStringLiteral("菜单")),
                                          [this] { openMenu(); });
    auto *fab = new ZyFloatingActionButton(AppIcon::add, [self] {
        if (self)
            self->addEntry();
    });
    fab->setObjectName(QStringLiteral("ShoppingAdd"));
    fab->setAccessibleName(translate(QStringLiteral("添加待办")));
    fab_ = fab;

    AdaptiveScaffoldOptions scaffold;
    scaffold.title = PageKit::text(translate(QStringLiteral("购物清单")), PageKit::TextRole::BarTitle);
    scaffold.centerTitle = true;
    scaffold.actions = {menuButton_};
    scaffold.floatingButton = fab;
    scaffold.showBack = DataCenter::instance().profile().get().app_setting.userDrawer();
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new AdaptiveScaffold(body, scaffold));

    controller_->groups.listen(this, [this](const QList<ShoppingGroup> &) {
        rebuildTabs();
        rebuildPages();
    });
    controller_->currentGroupId.listen(this, [this](const std::optional<qint64> &) { rebuildTabs(); });
    controller_->sortType.listen(this, [this](int) { rebuildPages(); });
    controller_->viewType.listen(this, [this](int) { rebuildPages(); });
    controller_->pageIndex.listen(this, [this](int index) {
        if (index < 0 || index >= pager_->count())
            return;
        pager_->setCurrentIndex(index, controller_->pageAnimated.get());
        // The tab's list becomes the current one at once, also when the pager
        // already shows its page.
        const QList<ShoppingGroup> &tabs = controller_->groups.get();
        if (index < tabs.size())
            controller_->onPageChanged(tabs.at(index).group().cmgid);
    });
    selectionBars_ = new ShoppingSelectionBars(this);
    ShoppingSelectionOverlay::instance().visible.listen(this, [this](bool) { followSelection(); });
    controller_->init();
    rebuildTabs();
    rebuildPages();
}

ShoppingManagerPage::~ShoppingManagerPage()
{
    qApp->removeEventFilter(this);
    // The selection is one for the application: leaving ends it.
    QCoro::Task<> hiding = ShoppingSelectionOverlay::instance().hide();
    Q_UNUSED(hiding);
    controller_->dispose();
}

QList<ShoppingTab *> ShoppingManagerPage::tabs() const
{
    return strip_->widget()->findChildren<ShoppingTab *>(Qt::FindDirectChildrenOnly);
}

ShoppingViewer *ShoppingManagerPage::currentViewer() const
{
    return qobject_cast<ShoppingViewer *>(pager_->pages().value(pager_->currentIndex()));
}

void ShoppingManagerPage::rebuildTabs()
{
    QWidget *focused = QApplication::focusWidget();
    const int focusedIndex = qobject_cast<ShoppingTab *>(focused) && strip_->isAncestorOf(focused)
        ? static_cast<ShoppingTab *>(focused)->index()
        : -1;
    PageKit::clearLayout(tabRow_);
    QList<QPointer<QWidget>> keys;
    const QList<ShoppingGroup> &groups = controller_->groups.get();
    for (int index = 0; index < groups.size(); ++index) {
        auto *tab = new ShoppingTab(groups.at(index).group().name, index);
        tab->setCurrent(groups.at(index).group().cmgid == controller_->currentGroupId.get());
        connect(tab, &ShoppingTab::tapped, this, &ShoppingManagerPage::tapTab);
        connect(tab, &ShoppingTab::dropped, this, &ShoppingManagerPage::dropTab);
        tabRow_->addWidget(tab);
        keys.append(tab);
        if (index == focusedIndex)
            tab->setFocus();
    }
    QPointer<ShoppingManagerPage> self(this);
    ZyIconButtonOptions addOptions;
    addOptions.key = QStringLiteral("ShoppingAddList");
    auto *add = new ZyIconButton(
        AppIcon::add,
        [self] {
            if (self) {
                QCoro::Task<> creating = self->controller_->createShoppingGroup();
                Q_UNUSED(creating);
            }
        },
        addOptions);
    add->setObjectName(QStringLiteral("ShoppingAddList"));
    add->setAccessibleName(translate(QStringLiteral("创建清单")));
    addTab_ = add;
    tabRow_->addWidget(add);
    tabRow_->addStretch();
    controller_->setTabStrip(strip_, keys);
}

void ShoppingManagerPage::rebuildPages()
{
    if (pagesQueued_)
        return;
    pagesQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        pagesQueued_ = false;
        QList<QWidget *> pages;
        for (const ShoppingGroup &group : controller_->groups.get())
            pages.append(new ShoppingViewer(group, this, controller_->sortType.get(), controller_->viewType.get()));
        pager_->setPages(pages);
        const int index = controller_->indexOfGroup(controller_->currentGroupId.get());
        if (index >= 0)
            pager_->setCurrentIndex(index, false);
    });
}

void ShoppingManagerPage::tapTab(int index)
{
    const QList<ShoppingGroup> &groups = controller_->groups.get();
    if (ShoppingSelectionOverlay::instance().isVisibleFor(this) || index < 0 || index >= groups.size())
        return;
    controller_->switchPage(groups.at(index).group().cmgid, true);
}

void ShoppingManagerPage::dropTab(int from, int to)
{
    QCoro::Task<> sound = SoundManager::instance().play();
    Q_UNUSED(sound);
    controller_->onReorder(from, to);
}

void ShoppingManagerPage::addEntry()
{
    ShoppingBean entry;
    entry.cmgid = controller_->currentGroupId.get();
    QCoro::Task<> editing = ShoppingEditSheet::show(this, entry, translate(QStringLiteral("添加待办")));
    Q_UNUSED(editing);
}

void ShoppingManagerPage::openMenu()
{
    QPointer<ShoppingManagerPage> self(this);
    PullDownMenu::open(menuButton_, [self](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> entries;
        if (!self)
            return entries;
        ShoppingController &controller = *self->controller_;
        entries.append(shoppingMenuChoice(menu, translate(QStringLiteral("清单管理")), false,
                                          QStringLiteral("ShoppingMenuGroups"), [self] {
                                              if (self) {
                                                  QCoro::Task<> opening = ShoppingGroupManagerPage::open(self);
                                                  Q_UNUSED(opening);
                                              }
                                          }));
        entries.append(shoppingMenuChoice(
            menu, translate(QStringLiteral("事项排序")), false, QStringLiteral("ShoppingMenuOrder"), [self] {
                if (self) {
                    QCoro::Task<> sorting
                        = ShoppingController::sortShoppingsOfGroup(self, self->controller_->currentGroupId.get());
                    Q_UNUSED(sorting);
                }
            }));
        entries.append(shoppingMenuHeading(translate(QStringLiteral("视图"))));
        const int view = controller.viewType.get();
        const int sort = controller.sortType.get();
        const auto viewChoice = [self](int type) {
            return [self, type] {
                if (self)
                    self->controller_->onChangeViewType(type);
            };
        };
        const auto sortChoice = [self](int type) {
            return [self, type] {
                if (self)
                    self->controller_->onChangeSortType(type);
            };
        };
        entries.append(shoppingMenuChoice(menu, translate(QStringLiteral("列表")), view == 1,
                                          QStringLiteral("ShoppingMenuList"), viewChoice(1)));
        entries.append(shoppingMenuChoice(menu, translate(QStringLiteral("四象限")), view == 2,
                                          QStringLiteral("ShoppingMenuQuadrants"), viewChoice(2)));
        entries.append(shoppingMenuHeading(translate(QStringLiteral("排序"))));
        entries.append(shoppingMenuChoice(menu, translate(QStringLiteral("优先级")), sort == 1,
                                          QStringLiteral("ShoppingMenuPriority"), sortChoice(1)));
        entries.append(shoppingMenuChoice(menu, translate(QStringLiteral("添加时间")), sort == 0,
                                          QStringLiteral("ShoppingMenuTime"), sortChoice(0)));
        entries.append(shoppingMenuChoice(menu, translate(QStringLiteral("自定义")), sort == 2,
                                          QStringLiteral("ShoppingMenuCustom"), sortChoice(2)));
        return entries;
    });
}

QWidget *ShoppingManagerPage::selectionTopBar() const
{
    return selectionBars_->topBar();
}

QWidget *ShoppingManagerPage::selectionBottomBar() const
{
    return selectionBars_->bottomBar();
}

void ShoppingManagerPage::followSelection()
{
    const bool shown = ShoppingSelectionOverlay::instance().isVisibleFor(this);
    fab_->setVisible(!shown);
    // A selection belongs to the list it was made on: as the tabs refuse a
    // tap while it shows, the pager refuses a swipe.
    pager_->setSwipeEnabled(!shown);
    selectionBars_->follow(shown);
}

void ShoppingManagerPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && ShoppingSelectionOverlay::instance().isVisibleFor(this)) {
        QCoro::Task<> hiding = ShoppingSelectionOverlay::instance().hide();
        Q_UNUSED(hiding);
        return;
    }
    QWidget::keyPressEvent(event);
}
