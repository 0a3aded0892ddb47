/*
 * Lets the user browse, add, reorder and remove the budgets of one book, kind and period. The
 * BudgetController holds those three values; the tabs, book menu and period arrows only change it,
 * and its observables then run one shared handler that updates the controls and calls subscribe.
 * Subscribe watches the book's own budget, shown in the panel, and the category budgets, which
 * rebuildList turns into cards. Edits made on the cards go to a BudgetManager and are not applied
 * to the widgets directly; the list is rebuilt when the watch reports new rows. At the end, the
 * budget pages are registered with the home screen's hooks.
 */
#include "features/functions/budget/budget_manager_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/choose_type.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/budget/budget_batch_edit_page.h"
#include "features/functions/budget/budget_controller.h"
#include "features/functions/budget/budget_detail_page.h"
#include "features/functions/budget/budget_page_parts.h"
#include "features/functions/budget/budget_sheets.h"
#include "features/home/app_page.h"
#include "features/home/cards/card_hooks.h"
#include "features/home/more/overview_more.h"
#include "platform/key_value_store.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/book_menu.h"
#include "widgets/budget_statistics_tip.h"
#include "widgets/budget_widget.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/progress_ring.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/tip_view.h"
#include "widgets/type_list_parts.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_tap_surface.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kStorageBudgetMangerListType = QStringLiteral("kStorageBudgetMangerListType");

// A card whose content keeps clear of its rounded corners (the holders'
// margins, the heading's and the list's bottom margin see to it), so the card
// paints it without clipping. A clipped child is painted through an
// offscreen picture of the whole of it, so one card's changed figure would
// repaint the whole list; unclipped, a card whose figures moved repaints
// alone.
ZyCard *unclippedBudgetCard(QWidget *child)
{
    auto *card = new ZyCard(child);
    // Passing null deletes the effect the child carries at this moment, so the line has to follow
    // the card's construction.
    child->setGraphicsEffect(nullptr);
    return card;
}

} // namespace

// ---- BudgetManagerPage ----

QList<BudgetManagerPage::Entry> BudgetManagerPage::group(const QList<BudgetBean> &budgets)
{
    // All category ids are gathered first, because a sub-category may come before its parent in
    // the incoming list.
    QSet<qint64> tids;
    for (const BudgetBean &budget : budgets) {
        if (budget.tid)
            tids.insert(*budget.tid);
    }
    QList<Entry> entries;
    QHash<qint64, QList<BudgetBean>> subs;
    for (const BudgetBean &budget : budgets) {
        // The budget of the whole book has no category and is left to the panel. This also
        // guarantees that each entry has a tid, which later code dereferences unchecked.
        if (!budget.tid)
            continue;
        const std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(*budget.tid);
        // A category that cannot be found counts as having no parent and is listed at the top
        // level.
        const qint64 father = type ? type->fatherTid.value_or(0) : 0;
        // A sub-category nests only under a parent that has a budget too.
        if (father < 1 || !tids.contains(father))
            entries.append({budget, {}});
        else
            subs[father].append(budget);
    }
    // Sub-budgets are attached in a second pass, once each list is complete. They are ordered by
    // their sort value, ties keeping the incoming order; the top entries keep the order they
    // arrived in.
    for (Entry &entry : entries) {
        QList<BudgetBean> own = subs.value(*entry.budget.tid);
        std::stable_sort(own.begin(), own.end(),
                         [](const BudgetBean &a, const BudgetBean &b) { return a.sort < b.sort; });
        entry.subs = own;
    }
    return entries;
}

// Widgets and the controller come first, then the listeners, and the first subscribe last, since
// it writes into the period bar, the tip and the two boxes built here.
BudgetManagerPage::BudgetManagerPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BudgetManagerPage"));
    figures_ = new BudgetFiguresFeed(true, this);
    controller_ = new BudgetController(true, DataCenter::instance().currentLocalBookOrAll(),
                                       BudgetController::storedType(), std::nullopt, this);
    const KeyValueStore::Json style = KeyValueStore::instance().read(kStorageBudgetMangerListType);
    // A missing value, or one that is not a boolean, falls back to true.
    listStyle_.set(style.is_boolean() ? style.get<bool>() : true);

    auto *column = bareColumn(this);
    QPointer<BudgetManagerPage> self(this);
    ZySlidingControlOptions segment;
    segment.fixedWidth = 50;
    segment.height = 34;
    // The values 0 to 3 are the budget kinds used throughout: total, year, month and week.
    // keyPressEvent clamps to the same range.
    tabs_ = ZySlidingControl::create<qint64>(
        controller_->type.get(),
        [self](const qint64 &type) {
            if (self)
                self->controller_->onBudgetTypeChanged(type);
        },
        {{0, translate(QStringLiteral("总"))},
         {1, translate(QStringLiteral("年"))},
         {2, translate(QStringLiteral("月"))},
         {3, translate(QStringLiteral("周"))}},
        segment);
    tabs_->setObjectName(QStringLiteral("budgetKindTabs"));
    BookMenuOptions menu;
    menu.book = controller_->book();
    menu.showName = true;
    menu.chooseType = ChooseType::allAll;
    menu.onChoose = [self](const BillBookBean &book) {
        if (self)
            self->controller_->onBookChanged(book.bid.value_or(1));
    };
    bookMenu_ = new BookMenu(menu);
    bookMenu_->setObjectName(QStringLiteral("budgetBookMenu"));
    CustomCupertinoPageBar::Options bar;
    bar.middle = tabs_;
    bar.trailing = bookMenu_;
    bar.height = 56;
    column->addWidget(new CustomCupertinoPageBar(bar));

    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 16);
    rows->setSpacing(8);

    // The settings button is handed to the period bar, so it disappears together with the bar for
    // the total kind.
    auto *settings = new ZyIconButton(AppIcon::settings, [self] {
        if (self)
            self->openSettings();
    });
    settings->setObjectName(QStringLiteral("budgetSettings"));
    settings->setAccessibleName(translate(QStringLiteral("设置")));
    period_ = budgetPeriodBar(
        [self](bool forward) {
            if (self)
                self->controller_->onNextDate(forward);
        },
        settings, QStringLiteral("budget"), this);
    rows->addWidget(period_.bar);

    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("budget_manage_page_1");
    sharedTip_ = new TipView(
        translate(QStringLiteral(
            "共享账本的预算为个人设置，不会跟账本成员共享；\n首页中的预算组件需要在首页布局中配置，不会联动。")),
        tip);
    sharedTip_->setObjectName(QStringLiteral("budgetSharedTip"));
    rows->addWidget(sharedTip_);

    // This holder stays empty until the book budget's listener first runs and creates the panel in
    // it.
    auto *panelHolder = new QWidget;
    panelBox_ = new QVBoxLayout(panelHolder);
    panelBox_->setContentsMargins(12, 12, 12, 12);
    rows->addWidget(unclippedBudgetCard(panelHolder));

    auto *listHolder = new QWidget;
    listBox_ = new QVBoxLayout(listHolder);
    listBox_->setContentsMargins(0, 0, 0, 0);
    listBox_->setSpacing(0);
    rows->addWidget(unclippedBudgetCard(listHolder));
    rows->addStretch(1);

    auto *scroll = PageKit::scrollingBody(body);
    // Keeps the viewport's width constant while cards expand, collapse or are rebuilt.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll, 1);

    // One handler serves kind, book and date. It writes the values back into the tabs and the menu
    // because a change can also come from the keyboard or from code, not just from those controls.
    const auto periodChanged = [self] {
        if (!self)
            return;
        // The value is wrapped as a qint64, the type the control was created with.
        self->tabs_->setValue(QVariant::fromValue(self->controller_->type.get()));
        self->bookMenu_->setBook(self->controller_->book());
        self->subscribe();
    };
    controller_->type.listen(this, [periodChanged](const qint64 &) { periodChanged(); });
    controller_->bid.listen(this, [periodChanged](const qint64 &) { periodChanged(); });
    controller_->date.listen(this, [periodChanged](const QDateTime &) { periodChanged(); });
    // Removal mode belongs to this page object alone; unlike the list style below, it is not
    // stored.
    removalMode_.listen(this, [self](const bool &) {
        if (self)
            self->rebuildList();
    });
    listStyle_.listen(this, [self](const bool &style) {
        if (!self)
            return;
        // Stored on each change, so a page opened later starts in the same style.
        KeyValueStore::instance().write(kStorageBudgetMangerListType, style);
        self->rebuildList();
    });
    // The page opens on the book shown in the window, a shared one included.
    controller_->onBookChanged(DataCenter::instance().currentBookId().get());
    // Called directly as well, so the page is filled even if the book change above notified no
    // listener.
    subscribe();
}

BudgetManagerPage::~BudgetManagerPage() = default;

// An unsaved budget for the current book, kind and period, with no date for the total kind. It is
// shown when the book has no stored budget, and it seeds the pages that add category budgets.
BudgetBean BudgetManagerPage::templateBudget() const
{
    BudgetBean budget {.type = controller_->type.get(), .bid = controller_->bid.get()};
    budget.date = controller_->periodOrNone();
    return budget;
}

QList<TopTypeBudgetCard *> BudgetManagerPage::cards() const
{
    // There is no list before the first rebuild. Searching below list_ alone also leaves out the
    // cards of a replaced list that is still waiting to be deleted.
    return list_ ? list_->findChildren<TopTypeBudgetCard *>() : QList<TopTypeBudgetCard *>();
}

// Points the page at the controller's current values. It must run again after each change of book,
// kind or date, since a watch stays with the manager values it was made from.
void BudgetManagerPage::subscribe()
{
    // The title, the bar and the tip depend on the controller alone, so they are brought up to
    // date before the queries, which may throw.
    rebuildPeriod();
    QPointer<BudgetManagerPage> self(this);
    const BudgetManager rows = controller_->rows();
    try {
        // The assignment replaces the watch of the previous period, so its rows no longer feed the
        // panel.
        bookBudget_ = rows.bookBudget();
        bookBudget_->listen(this, [self](const std::optional<BudgetBean> &row) {
            if (!self)
                return;
            const BudgetBean shown = row.value_or(self->templateBudget());
            // The panel is created once and then given new budgets, so it keeps its place in the
            // layout when the period changes or the amount is edited.
            if (self->bookPanel_) {
                self->bookPanel_->setBudget(shown);
                return;
            }
            BudgetOptions options;
            options.budget = shown;
            options.onTap = [self] {
                // The tap reads the panel's present budget instead of capturing the one shown
                // first, which setBudget may have replaced since.
                if (self && self->bookPanel_)
                    self->openDetail(self->bookPanel_->options().budget);
            };
            self->bookPanel_ = new Budget(options);
            self->bookPanel_->setObjectName(QStringLiteral("budgetBookPanel"));
            self->panelBox_->addWidget(self->bookPanel_);
        });
        typeBudgets_ = rows.typeBudgets();
        typeBudgets_->listen(this, [self](const QList<BudgetBean> &budgets) {
            if (!self)
                return;
            // The rows are kept because a change of style, removal mode or settings rebuilds the
            // list without a new query.
            self->budgets_ = budgets;
            self->rebuildList();
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("budgets page"), error);
    }
}

void BudgetManagerPage::rebuildPeriod()
{
    const qint64 type = controller_->type.get();
    // The total kind has no period to step through, so the whole bar is hidden.
    period_.bar->setVisible(type != 0);
    showBudgetPeriod(period_, type, controller_->dateDescription(), controller_->date.get().date());
    // The tip is about shared books and appears only for those, and only while the tip itself is
    // enabled.
    sharedTip_->setVisible(controller_->book().isShare() && sharedTip_->isEnabled());
}

// Replaces the heading and the cards as a whole from budgets_ and the page's current modes. What
// must outlast a rebuild, such as which cards are open, is held in the page and not in the
// widgets.
void BudgetManagerPage::rebuildList()
{
    entries_ = group(budgets_);
    // Taken out at once, deleted once the tap that may have asked for the
    // rebuild has returned: the old list never shows beside the new one.
    for (QWidget *old : {static_cast<QWidget *>(heading_), static_cast<QWidget *>(list_)}) {
        // Both are null on the first run.
        if (!old)
            continue;
        old->hide();
        listBox_->removeWidget(old);
        old->deleteLater();
    }
    QPointer<BudgetManagerPage> self(this);

    heading_ = new QWidget;
    heading_->setObjectName(QStringLiteral("budgetCategoryHeading"));
    auto *heading = new QHBoxLayout(heading_);
    heading->setContentsMargins(10, 4, 4, 4);
    auto *styleToggle = new TapBox;
    styleToggle->setObjectName(QStringLiteral("budgetListStyleToggle"));
    styleToggle->setFocusPolicy(Qt::StrongFocus);
    auto *toggleRow = new QHBoxLayout(styleToggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    auto *glyph = PageKit::text(
        AppIcons::glyph(listStyle_.get() ? AppIcon::viewList : AppIcon::viewModule),
        PageKit::TextLook {
            .size = 18, .weight = QFont::Normal, .color = ZyContextExtensions::color87, .inPoints = true});
    glyph->setFont(AppIcons::font(18));
    toggleRow->addWidget(glyph);
    toggleRow->addWidget(PageKit::text(
        translate(QStringLiteral("分类预算")),
        PageKit::TextLook {
            .size = 15, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87, .inPoints = true}));
    styleToggle->setOnTap([self] {
        if (self)
            self->listStyle_.set(!self->listStyle_.get());
    });
    heading->addWidget(styleToggle);
    heading->addStretch(1);
    // In removal mode the heading offers only the way out of it; otherwise it offers batch editing
    // (mode 1), the switch to removal, and adding a single budget (mode 2).
    if (removalMode_.get()) {
        auto *close = new ZyIconButton(AppIcon::close, [self] {
            if (self)
                self->removalMode_.set(false);
        });
        close->setObjectName(QStringLiteral("budgetRemovalOff"));
        close->setAccessibleName(translate(QStringLiteral("完成")));
        heading->addWidget(close);
    } else {
        auto *batch = new ZyIconButton(AppIcon::edit, [self] {
            if (self)
                self->onAddBudgetType(1);
        });
        batch->setObjectName(QStringLiteral("budgetBatchEdit"));
        batch->setAccessibleName(translate(QStringLiteral("批量编辑")));
        auto *removal = new ZyIconButton(AppIcon::deleteOutline, [self] {
            if (self)
                self->removalMode_.set(true);
        });
        removal->setObjectName(QStringLiteral("budgetRemovalOn"));
        removal->setAccessibleName(translate(QStringLiteral("删除")));
        auto *add = new ZyIconButton(AppIcon::add, [self] {
            if (self)
                self->onAddBudgetType(2);
        });
        add->setObjectName(QStringLiteral("budgetAddOne"));
        add->setAccessibleName(translate(QStringLiteral("添加分类预算")));
        heading->addWidget(batch);
        heading->addWidget(removal);
        heading->addWidget(add);
    }
    listBox_->addWidget(heading_);

    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("budgetCategoryList"));
    auto *cards = new QVBoxLayout(list_);
    cards->setContentsMargins(0, 0, 0, 8);
    cards->setSpacing(4);
    if (entries_.isEmpty()) {
        // With nothing listed, the button passes mode 0, which first asks whether to add one
        // budget or edit many.
        auto *addButton = new ZyConfirmButton(translate(QStringLiteral("添加分类预算")), [self] {
            if (self)
                self->onAddBudgetType(0);
        });
        addButton->setObjectName(QStringLiteral("budgetEmptyAdd"));
        // The empty view gives the button its own width: room round the
        // label, which otherwise ran to the fill's edges.
        addButton->button()->setFixedWidth(addButton->label()->sizeHint().width() + 40);
        addButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        EmptyView::Options empty;
        empty.title = translate(QStringLiteral("没有找到分类预算，点击按钮添加试试吧~"));
        empty.bottom = addButton;
        empty.padding = QMargins(0, 20, 0, 20);
        cards->addWidget(new EmptyView(empty));
    }
    // Read once per rebuild and handed to each card, so all cards of one list follow the same
    // settings.
    const BudgetSetting setting = BudgetSetting::stored(controller_->type.get());
    // The drag reports positions in the order its items were added. The loop below adds one header
    // per entry, so those positions match the indexes of entries_ that moveEntry expects.
    auto *drag = new ReorderDrag(list_, [self](int from, int to) {
        if (self)
            self->moveEntry(from, to);
    });
    for (int index = 0; index < entries_.size(); ++index) {
        const Entry &entry = entries_.at(index);
        const qint64 tid = *entry.budget.tid;
        // A category seen for the first time starts expanded. Later rebuilds find its state here,
        // so a collapsed card stays collapsed when figures, style or period change.
        if (!expanded_.contains(tid))
            expanded_.insert(tid, true);
        TopTypeBudgetCard::Inputs inputs;
        inputs.budget = entry.budget;
        inputs.subBudgets = entry.subs;
        inputs.expanded = expanded_.value(tid);
        inputs.removalMode = removalMode_.get();
        inputs.listStyle = listStyle_.get();
        inputs.setting = setting;
        // The callbacks hold a guarded pointer to the page and are given the budget by the card,
        // so they do not depend on entries_, which a rebuild replaces.
        inputs.open = [self](const BudgetBean &budget) {
            if (self)
                self->openDetail(budget);
        };
        inputs.remove = [self](const BudgetBean &budget) {
            if (self)
                self->removeBudget(budget);
        };
        // This only records the state for the next rebuild and does not ask for one. The category
        // id is captured by value because the entry is gone once the list is grouped again.
        inputs.onExpandedChanged = [self, tid](bool expanded) {
            if (self)
                self->expanded_.insert(tid, expanded);
        };
        // Writes the order chosen inside a card. The manager is taken from the controller at the
        // moment of the call, so it belongs to the current period.
        inputs.reorder = [self](const QList<BudgetBean> &reordered) {
            if (self)
                self->controller_->rows().updateBudgets(reordered);
        };
        // One feed, owned by the page, is shared by all cards and outlasts each rebuild.
        inputs.figures = figures_;
        auto *card = new TopTypeBudgetCard(inputs);
        // keyPressEvent reads this index to learn which entry the focused card stands for.
        card->setProperty("budgetEntryIndex", index);
        cards->addWidget(card);
        // The header alone is the drag handle, so the sub-budgets below it do not start a move of
        // the whole card.
        drag->addItem(card->findChild<QWidget *>(QStringLiteral("budgetCardHeader")));
    }
    listBox_->addWidget(list_);
}

// Inside a responsive layout the detail opens as one of its pages; elsewhere it opens as a dialog.
void BudgetManagerPage::openDetail(const BudgetBean &budget)
{
    if (ResponsiveNavigator::maybeOf(this)) {
        ResponsivePushOptions<QVariant> options;
        options.dialogTitle = budget.tid ? budgetTypeOrUnknown(*budget.tid).fullname() : controller_->book().name;
        ResponsiveLayoutPush::pushOrShow<QVariant>(
            this,
            [budget](int, bool, std::function<void()>) -> QWidget * {
                auto *page = new BudgetDetailPage(budget, std::nullopt, false);
                page->setProperty("pageKey", BudgetDetailPage::pageKey(budget));
                return page;
            },
            options);
        return;
    }
    BudgetDetailPage::show(this, budget, false);
}

// Deletes the row and reports the outcome, but leaves the card alone; it goes when the watched
// rows come back without it. A budget with no category is reported with an empty name.
void BudgetManagerPage::removeBudget(const BudgetBean &budget)
{
    try {
        controller_->rows().deleteBudget(budget);
        const QString name = budget.tid ? budgetTypeOrUnknown(*budget.tid).fullname() : QString();
        showToast(translateArgs(QStringLiteral("%s预算已删除"), {name}));
    } catch (const std::exception &error) {
        logError(QStringLiteral("remove budget"), error);
        showToast(translate(QStringLiteral("删除失败")));
    }
}

void BudgetManagerPage::moveEntry(int from, int to)
{
    // A drop on the same place, or a start outside the list, ends here before any sound or write.
    if (from == to || from < 0 || from >= entries_.size())
        return;
    SoundManager::instance().play();
    // Only the top-level budgets take part. Sub-budgets are ordered through their own card's
    // reorder callback.
    QList<BudgetBean> tops;
    for (const Entry &entry : entries_)
        tops.append(entry.budget);
    controller_->rows().updateBudgets(BudgetCardProgress::moved(tops, from, to));
}

// Mode 1 opens the batch page and mode 2 the sheet for a single budget. Mode 0 asks first, then
// continues as whichever of the two was picked.
QCoro::Task<> BudgetManagerPage::onAddBudgetType(int mode)
{
    QPointer<BudgetManagerPage> self(this);
    if (mode == 0) {
        const std::optional<QVariant> chosen = co_await showActionSheetDialog(
            this, translate(QStringLiteral("添加分类预算")),
            {QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("批量编辑"))},
                          {QStringLiteral("value"), 1}},
             QVariantMap {{QStringLiteral("title"), translate(QStringLiteral("添加单个"))},
                          {QStringLiteral("value"), 2}}});
        // The page may be gone, or the sheet closed without a choice; either way nothing is
        // opened.
        if (!self || !chosen)
            co_return;
        mode = chosen->toInt();
    }
    if (mode == 1) {
        // The batch page works on this page's controller, and the watches are set up anew once it
        // closes.
        co_await BudgetBatchEditPage::show(this, templateBudget(), controller_);
        if (self)
            self->subscribe();
        co_return;
    }
    if (mode == 2)
        co_await BudgetTypeSheet::show(this, templateBudget());
}

QCoro::Task<> BudgetManagerPage::openSettings()
{
    // Settings are kept per kind, and the total kind has none to edit.
    if (controller_->type.get() < 1)
        co_return;
    QPointer<BudgetManagerPage> self(this);
    co_await BudgetSettingSheet::show(this, controller_);
    // The sheet's result arrives through no listener here, so the list is rebuilt by hand, which
    // reads the stored settings again.
    if (self)
        self->rebuildList();
}

void BudgetManagerPage::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Up and Ctrl+Down move the category card holding the keyboard;
    // Delete removes it in removal mode.
    const bool move
        = (event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down);
    const bool remove = removalMode_.get() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace);
    if (move || remove) {
        // The focus is often on a button or header inside a card, so the search climbs from there
        // to the enclosing card. If there is none, the key goes on to the handling below.
        for (QWidget *focused = focusWidget(); focused; focused = focused->parentWidget()) {
            if (auto *card = qobject_cast<TopTypeBudgetCard *>(focused)) {
                const int index = card->property("budgetEntryIndex").toInt();
                // Ctrl+Down on the card at index 1 asks for a move from 1 to 2; Ctrl+Up asks for a
                // move from 1 to 0.
                if (move)
                    moveEntry(index, index + (event->key() == Qt::Key_Up ? -1 : 1));
                else
                    removeBudget(card->inputs().budget);
                return;
            }
        }
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // The arrows change the kind only while the tabs hold the focus. The clamp stops at the
        // ends: Right on month (2) gives week (3), and Right again stays at 3.
        if (tabs_->hasFocus()) {
            const qint64 type
                = std::clamp<qint64>(controller_->type.get() + (event->key() == Qt::Key_Left ? -1 : 1), 0, 3);
            controller_->onBudgetTypeChanged(type);
            return;
        }
    }
    // Keys not used above go to the base class, which ignores them so that a parent widget can
    // handle them.
    QWidget::keyPressEvent(event);
}

// Makes both pages reachable from code that does not include them: the manager page through the
// More entries, the detail page through the card hook.
void installBudgetPages()
{
    MorePages::setPageBuilder(MoreEntry::budgetManager,
                              [](QWidget *, const QVariant &) -> QWidget * { return new BudgetManagerPage; });
    cardHooks().openBudgetDetail
        = [](QWidget *context, const BudgetBean &budget, bool isShare, std::optional<qint64> memberId) {
              // A detail opened from a card is read-only when the budget is shared or when the
              // view is limited to one member; only an unshared budget with no member can be
              // edited there.
              BudgetDetailPage::show(context, budget, isShare || memberId.has_value(), memberId);
          };
}
