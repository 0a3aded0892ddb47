/*
 * Shows personal and shared books as cards on two tabs and starts the actions on them. The book
 * manager is the source: its list change calls reloadBooks, which refreshes both lists and lets
 * rebuild create the cards of the current tab anew. Deleting, sorting and syncing therefore do not
 * touch the cards themselves but wait for that change. Switching tabs rebuilds the cards and the
 * bottom bar from sharedTab_. Callbacks and code after a wait go through guarded pointers, as the
 * page can close meanwhile.
 */
#include "features/functions/book/book_manager_page.h"

#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "core/managers/share_book_manager.h"
#include "core/managers/sound_manager.h"
#include "features/functions/book/all_book_setting_page.h"
#include "features/functions/book/book_bill_move_sheet.h"
#include "features/functions/book/book_edit_page.h"
#include "features/functions/book/book_hide_page.h"
#include "features/functions/book/book_page_parts.h"
#include "features/functions/book/book_share_hooks.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/reorder_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pin_code_confirm.h"
#include "widgets/pull_down_button.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/pull_to_refresh_area.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/response_layouts/responsive_layout_scope.h"
#include "widgets/responsive_navigator.h"
#include "widgets/styled_font.h"
#include "widgets/swipe_action_cell.h"
#include "widgets/tip_view.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_sliding_control.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The cards of one tab: a grid of equal columns in a wide list, one column
// in a narrow one; each row as high as its highest card.
class BookGridLayout : public QLayout
{
public:
    // The margins only inform Qt; arrange does not read them and adds the same vertical padding
    // itself.
    explicit BookGridLayout(QWidget *parent)
        : QLayout(parent)
    {
        setContentsMargins(0, int(BookManagerPage::kVerticalPadding), 0, int(BookManagerPage::kVerticalPadding));
    }
    ~BookGridLayout() override
    {
        // A layout owns its items but not the widgets in them, which belong to the parent widget
        // and are left to it.
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem *item) override { items_.append(item); }
    int count() const override { return int(items_.size()); }
    // value() yields null for an index out of range, which is how Qt's layout code finds the end
    // when it walks the items.
    QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Measures through the same code that places the cards, so the announced height and the real
    // one follow the same rules.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return QSize(360, heightForWidth(360)); }
    QSize minimumSize() const override { return QSize(0, 0); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Walks the cards row by row and returns the total height; only with `place` does it move
    // them. Three cards of heights 100, 120 and 90 in two columns give rows of 120 and 90, so the
    // result is 210 plus one gap and the padding above and below.
    int arrange(const QRect &rect, bool place) const
    {
        const double width = rect.width();
        const int columns = BookManagerPage::columnsFor(width);
        const double cardWidth = BookManagerPage::cardWidthFor(width);
        double top = rect.top() + BookManagerPage::kVerticalPadding;
        QList<QLayoutItem *> shown;
        for (QLayoutItem *item : items_) {
            // An item with a hidden widget counts as empty. Leaving it out here keeps it from
            // taking up a place in the grid.
            if (!item->isEmpty())
                shown.append(item);
        }
        for (qsizetype start = 0; start < shown.size(); start += columns) {
            // The row needs two passes: its height is known only after all its cards are measured,
            // and each card is then stretched to it.
            int rowHeight = 0;
            for (qsizetype index = start; index < std::min(shown.size(), start + columns); ++index) {
                QLayoutItem *item = shown.at(index);
                const int height
                    = item->hasHeightForWidth() ? item->heightForWidth(int(cardWidth)) : item->sizeHint().height();
                rowHeight = std::max(rowHeight, height);
            }
            for (qsizetype index = start; index < std::min(shown.size(), start + columns); ++index) {
                const double left = rect.left() + (index - start) * (cardWidth + BookManagerPage::kGap);
                // Both edges are rounded and the width is their difference, so rounding errors do
                // not add up along the row. A left edge of 108.4 and a card width of 100.4 give
                // edges 108 and 209, a card 101 wide.
                if (place)
                    shown.at(index)->setGeometry(QRect(int(std::lround(left)), int(top),
                                                       int(std::lround(left + cardWidth) - std::lround(left)),
                                                       rowHeight));
            }
            top += rowHeight + BookManagerPage::kGap;
        }
        // Each row adds a gap below itself, and the last one has no row to be separated from.
        // Without cards no gap was added, so none is taken back.
        if (!shown.isEmpty())
            top -= BookManagerPage::kGap;
        return int(std::ceil(top + BookManagerPage::kVerticalPadding - rect.top()));
    }

    QList<QLayoutItem *> items_;
};

namespace {

// A book's card: Enter opens the book like a click, Ctrl with an arrow
// moves it one place within its tab.
class BookSwipeCell : public SwipeActionCell
{
public:
    // The base gets a copy of onTap before the member takes the original over. The order matters,
    // as moving it first would leave the base with an empty callback.
    BookSwipeCell(QWidget *content, QList<SwipeCellAction> actions, std::function<void()> onTap,
                  std::function<void(int)> onMove)
        : SwipeActionCell(content, std::move(actions), onTap, Keys {0, -1})
        , tap_(std::move(onTap))
        , move_(std::move(onMove))
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Ctrl with a key other than an arrow gives step 0 and falls through to the checks below.
        if (event->modifiers() & Qt::ControlModifier) {
            const int key = event->key();
            const int step = key == Qt::Key_Up || key == Qt::Key_Left ? -1
                : key == Qt::Key_Down || key == Qt::Key_Right         ? 1
                                                                      : 0;
            if (step != 0) {
                move_(step);
                event->accept();
                return;
            }
        }
        // Without a tap callback the key is left to the base class.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && tap_) {
            tap_();
            event->accept();
            return;
        }
        SwipeActionCell::keyPressEvent(event);
    }

private:
    std::function<void()> tap_;
    std::function<void(int)> move_;
};

// The sound plays on its own: a QCoro task starts at once and goes on after its handle is dropped,
// so the action need not wait for it.
void playEntrySound()
{
    QCoro::Task<> playing = SoundManager::instance().play();
    Q_UNUSED(playing);
}

// Builds one row of the sort dialog, a small cover beside the name. The parent and index the
// dialog passes are not needed here.
QWidget *bookReorderRow(QWidget *, const BillBookBean &book, int)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 8, 8);
    line->setSpacing(8);
    BookCoverOptions look;
    look.book = book;
    look.radius = 4;
    look.width = 24;
    look.height = 30;
    line->addWidget(new BookCover(look));
    line->addWidget(
        PageKit::text(
            book.name,
            PageKit::TextLook {.size = 15, .weight = QFont::DemiBold, .color = ZyContextExtensions::color87(row)}),
        1);
    return row;
}

} // namespace

int BookManagerPage::columnsFor(double width)
{
    if (width < kGridWidth)
        return 1;
    // One gap is added to the width because the last column needs none after it. The quotient is
    // rounded down and kept within 1 to 4: 3.9 gives three columns, 6.2 gives four and 0.8 gives
    // one.
    return std::clamp(int(std::floor((width + kGap) / kColumnPitch)), 1, 4);
}

double BookManagerPage::cardWidthFor(double width)
{
    const int columns = columnsFor(width);
    // Three columns share the width less two gaps. The lower bound keeps a list that has no width
    // yet from producing a negative card width.
    return std::max(0.0, (width - (columns - 1) * kGap) / columns);
}

BookManagerPage::BookManagerPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BookManagerPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QPointer<BookManagerPage> self(this);

    ZySlidingControlOptions segments;
    segments.fixedWidth = 100;
    // The control only reports the choice; setSharedTab does the switching, so a switch from code
    // takes the same path.
    tabs_ = ZySlidingControl::create<bool>(
        false,
        [self](const bool &shared) {
            if (self)
                self->setSharedTab(shared);
        },
        {{false, translate(QStringLiteral("个人账本"))}, {true, translate(QStringLiteral("共享账本"))}}, segments);
    tabs_->setObjectName(QStringLiteral("BookManagerTabs"));
    PullDownButton::Options menuOptions;
    menuOptions.routeTheme.width = 150;
    menuOptions.routeTheme.borderRadius = 8;
    auto *menu = new PullDownButton([self](PullDownMenu *) { return self ? self->menuEntries() : QList<QWidget *>(); },
                                    [](QWidget *, std::function<void()> showMenu) -> QWidget * {
                                        auto *button = new ZyIconButton(AppIcon::moreHoriz, std::move(showMenu));
                                        button->setObjectName(QStringLiteral("BookManagerMenu"));
                                        button->setToolTip(translate(QStringLiteral("更多")));
                                        return button;
                                    },
                                    menuOptions);
    CustomCupertinoPageBarOptions bar;
    bar.middle = tabs_;
    bar.trailing = menu;
    outer->addWidget(new CustomCupertinoPageBar(bar));

    TipViewOptions tip;
    tip.dismissKey = QString::fromLatin1(kTipKey);
    auto *tipHolder = new QWidget;
    auto *tipColumn = new QVBoxLayout(tipHolder);
    tipColumn->setContentsMargins(8, 0, 8, 0);
    tipColumn->addWidget(new TipView(translate(QStringLiteral("侧滑可排序、删除。")), tip));
    outer->addWidget(tipHolder);

    // The call also sets column_, which is why the lines below can fill it.
    scroll_ = BookPageParts::scrolledColumn(column_, QMargins(8, 0, 8, 0), 0);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridBox_ = new QWidget;
    gridBox_->setObjectName(QStringLiteral("BookManagerList"));
    grid_ = new BookGridLayout(gridBox_);
    column_->addWidget(gridBox_);
    // Takes up the spare height, so a short list stays at the top.
    column_->addStretch(1);
    refresh_ = new PullToRefreshArea(scroll_, scroll_, [self]() -> QCoro::Task<> {
        // Only the shared books come from the server.
        if (self && self->sharedTab_)
            co_await self->onRefresh(true);
    });
    outer->addWidget(refresh_, 1);

    // The holder stays for the life of the page, while the bar inside it is replaced on each tab
    // switch.
    bottomHolder_ = new QWidget;
    auto *bottomColumn = new QVBoxLayout(bottomHolder_);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(bottomHolder_);

    BookManager::instance().observableBooks().listen(this, [self](const auto &) {
        if (self)
            self->reloadBooks();
    });
    // The books already on the device are shown before the sync starts, so the page does not stay
    // empty while it waits for the server.
    reloadBooks();
    rebuildBottom();
    // The constructor cannot wait. The task goes on without its handle, and its result comes in
    // through the listener above.
    QCoro::Task<> first = onRefresh(false);
    Q_UNUSED(first);
}

BookManagerPage::~BookManagerPage() = default;

QWidget *BookManagerPage::listArea() const
{
    return gridBox_;
}

// Searches the cards of the current tab only; a book on the other tab gives null.
SwipeActionCell *BookManagerPage::cellOf(qint64 bid) const
{
    for (SwipeActionCell *cell : cells_) {
        if (cell->property("bid").toLongLong() == bid)
            return cell;
    }
    return nullptr;
}

void BookManagerPage::setSharedTab(bool shared)
{
    // Also ends the round trip with the control: sharedTab_ is set before setValue, so if that
    // reports the change back here, the second call returns at once.
    if (sharedTab_ == shared)
        return;
    sharedTab_ = shared;
    if (tabs_->value().toBool() != shared)
        tabs_->setValue(shared);
    rebuild();
    rebuildBottom();
}

// Counts both tabs, whichever is shown, since moving bills and the overall settings concern them
// together.
int BookManagerPage::bookCount() const
{
    return int(personal_.size() + shared_.size());
}

void BookManagerPage::reloadBooks()
{
    const BookManager &manager = BookManager::instance();
    personal_ = manager.localBooks();
    shared_ = manager.shareBooks();
    // Looks through the manager's whole list, not the two tab lists, for at least one book with
    // del equal to 1.
    hasArchived_ = std::any_of(manager.books().cbegin(), manager.books().cend(),
                               [](const BillBookBean &book) { return book.del == 1; });
    rebuild();
}

void BookManagerPage::rebuild()
{
    // The keyboard stays on the book it was on, wherever the book moved.
    std::optional<qint64> focusedBid;
    // Has to be read before the cards are cleared, as the focus goes with them. The focus may be
    // on a child of the card, so ancestors are checked too.
    QWidget *focus = window()->focusWidget();
    for (SwipeActionCell *cell : std::as_const(cells_)) {
        if (focus && (cell == focus || cell->isAncestorOf(focus)))
            focusedBid = cell->property("bid").toLongLong();
    }
    PageKit::clearLayout(grid_);
    cells_.clear();
    // These two can be the very widget whose click led here, so they are hidden now and deleted
    // later by the event loop. Clearing the pointers keeps the next rebuild from handling them
    // again.
    for (QWidget *gone : {archivedLink_, emptyCard_}) {
        if (gone) {
            gone->hide();
            gone->deleteLater();
        }
    }
    archivedLink_ = nullptr;
    emptyCard_ = nullptr;

    const QPointer<BookManagerPage> self(this);
    const QList<BillBookBean> &books = currentList();
    if (books.isEmpty()) {
        EmptyView::Options empty;
        // Only the shared tab has a text for the empty state; the personal one shows the view
        // without a title.
        empty.title
            = sharedTab_ ? translate(QStringLiteral("还没有共享账本\n点击下方创建或者加入共享账本")) : QString();
        empty.showTitle = sharedTab_;
        empty.height = 220;
        emptyCard_ = new ZyCard(new EmptyView(empty));
        emptyCard_->setObjectName(QStringLiteral("BookManagerEmpty"));
        grid_->addWidget(emptyCard_);
    }
    // One grouped totals query feeds every card of the list; it is kept
    // while the list holds the same books.
    QList<qint64> bids;
    for (const BillBookBean &book : books)
        bids.append(book.bid.value_or(0));
    // The comparison includes the order: going from books 3, 5 to 5, 3 also makes a new feed. An
    // empty list has none.
    if (!totals_ || totals_->bids() != bids) {
        if (totals_)
            totals_->deleteLater();
        totals_ = books.isEmpty() ? nullptr : new BookTotalsFeed(bids, this);
    }
    QWidget *previous = nullptr;
    for (const BillBookBean &book : books) {
        const qint64 bid = book.bid.value_or(0);
        SwipeCellAction remove;
        remove.icon = AppIcon::deleteIcon;
        remove.color = QColor(0xFFF44336);
        remove.label = translate(QStringLiteral("删除"));
        remove.onPress = [self, book] {
            playEntrySound();
            if (self)
                self->onDelete(book);
        };
        SwipeCellAction sort;
        sort.icon = AppIcon::sort;
        sort.color = QColor(0xFF607D8B);
        sort.label = translate(QStringLiteral("排序"));
        sort.onPress = [self] {
            playEntrySound();
            if (self)
                self->onReorder();
        };
        // The move callback keeps the bid and not the position, because a sort or sync can shift
        // the card; moveBook looks the place up when the key is pressed.
        auto *cell = new BookSwipeCell(
            new BookCardInList(book, totals_), {remove, sort},
            [self, book] {
                if (self)
                    self->openBook(book);
            },
            [self, bid](int step) {
                if (self)
                    self->moveBook(bid, step);
            });
        cell->setObjectName(QStringLiteral("BookManagerCard_%1").arg(bid));
        cell->setProperty("bid", bid);
        cell->setAccessibleName(book.name);
        grid_->addWidget(cell);
        // Chains the cards so that Tab visits them in list order.
        if (previous)
            setTabOrder(previous, cell);
        previous = cell;
        cells_.append(cell);
    }
    // The link belongs to the personal tab, and the page it opens shows archived books of both
    // kinds.
    if (!sharedTab_ && hasArchived_) {
        auto *text = PageKit::text(
            translate(QStringLiteral("查看已归档的账本")),
            PageKit::TextLook {.size = 12, .weight = QFont::Normal, .color = ZyContextExtensions::color54});
        QFont underlined = text->font();
        underlined.setUnderline(true);
        text->setFont(underlined);
        auto *link = new ZyGestureDetector(text, [self] {
            if (!self)
                return;
            QCoro::Task<std::optional<QVariant>> opening
                = ResponsiveLayoutPush::pushOrShow(self, [](int, bool, std::function<void()> close) -> QWidget * {
                      return new BookHidePage(std::move(close));
                  });
            Q_UNUSED(opening);
        });
        link->setObjectName(QStringLiteral("BookManagerArchivedLink"));
        link->setFixedHeight(30);
        // Right after the last card; the stretch below keeps it there.
        column_->insertWidget(1, link, 0, Qt::AlignHCenter);
        archivedLink_ = link;
    }
    grid_->invalidate();
    // Widgets added to a visible parent start out hidden and Qt shows them only later. Showing
    // them now lets the grid count them at once and lets a card take the focus below.
    for (SwipeActionCell *cell : std::as_const(cells_))
        cell->setVisible(true);
    if (focusedBid) {
        // If the book was deleted or is on the other tab, there is no card and the focus is not
        // restored.
        if (SwipeActionCell *cell = cellOf(*focusedBid))
            cell->setFocus(Qt::OtherFocusReason);
    }
}

void BookManagerPage::rebuildBottom()
{
    // The tap being handled may come from this bar, so it is deleted later and hidden until then.
    if (bottom_) {
        bottom_->hide();
        bottom_->deleteLater();
    }
    const QPointer<BookManagerPage> self(this);
    ZyBottomActions::Options options;
    auto *joinText = new QWidget;
    auto *joinLine = new QHBoxLayout(joinText);
    joinLine->setContentsMargins(12, 0, 12, 0);
    joinLine->setSpacing(4);
    auto *joinIcon = new QLabel;
    joinIcon->setPixmap(AppIcons::pixmap(AppIcon::link, 18, ZyContextExtensions::color87(this), devicePixelRatioF()));
    joinLine->addWidget(joinIcon);
    joinLine->addWidget(PageKit::text(translate(QStringLiteral("加入共享账本")),
                                      PageKit::look(PageKit::TextRole::Body, 15, QFont::Medium)));
    auto *join = new ZyCupertinoButton(joinText, [self] {
        if (self)
            self->onJoinBook();
    });
    join->setObjectName(QStringLiteral("BookManagerJoin"));
    join->setFixedHeight(ZyBottomActions::kButtonHeight);
    // The button is created on both tabs but stays hidden on the personal one.
    join->setVisible(sharedTab_);
    if (sharedTab_) {
        // The join button fades in with the shared tab.
        auto *fade = new QGraphicsOpacityEffect(join);
        join->setGraphicsEffect(fade);
        auto *animation = new QPropertyAnimation(fade, "opacity", join);
        animation->setDuration(200);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        // The effect is taken off after the fade, so the button is drawn directly again. Setting
        // null also deletes the effect, which the button owns.
        connect(animation, &QPropertyAnimation::finished, join, [join] { join->setGraphicsEffect(nullptr); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    options.left = join;
    join_ = join;
    // Copied for the callback below, so the button creates the kind of book its label names, even
    // if the tab has changed since.
    const bool shared = sharedTab_;
    bottom_ = new ZyBottomActions(
        translate(shared ? QStringLiteral("新建共享账本") : QStringLiteral("新建个人账本")),
        [self, shared] {
            if (self)
                self->onAddTap(shared);
        },
        options);
    bottom_->setObjectName(QStringLiteral("BookManagerBottom"));
    bottomHolder_->layout()->addWidget(bottom_);
}

QList<QWidget *> BookManagerPage::menuEntries()
{
    const QPointer<BookManagerPage> self(this);
    QList<QWidget *> entries;
    // Captures entries by reference, which holds because it is called only within this method; the
    // action itself is moved into the menu item.
    auto entry = [&entries](const QString &title, std::function<void()> action) {
        PullDownMenuCustomItem::Options options;
        options.title = translate(title);
        options.onTap = [action = std::move(action)] {
            playEntrySound();
            action();
        };
        auto *item = new PullDownMenuCustomItem(options);
        // The untranslated title identifies the entry whatever the display language is.
        item->setProperty("sourceTitle", title);
        entries.append(item);
    };
    entry(QStringLiteral("迁移账本"), [self] {
        if (self)
            self->onMoveBook();
    });
    entry(QStringLiteral("总账本设置"), [self] {
        if (self)
            self->onAllBookSetting();
    });
    return entries;
}

QCoro::Task<> BookManagerPage::onRefresh(bool pull)
{
    const QPointer<BookManagerPage> self(this);
    // Counted before the wait, so these are refreshes started, whether or not the sync succeeds.
    ++refreshes_;
    if (pull)
        ++pulledRefreshes_;
    // The books it brings arrive through the book list.
    co_await ShareBookManager::instance().syncAll(true);
    if (self)
        self->update();
}

QCoro::Task<> BookManagerPage::openBook(BillBookBean book)
{
    if (book.isShare()) {
        co_await BookShare::openEditPage(this, std::move(book));
        co_return;
    }
    ResponsivePushOptions<QVariant> options;
    // There are two ways to open the editor: this fallback shows it in its own dialog, while the
    // builder below makes a bare page that leaves through the given close callback. Both hold a
    // copy of the book, since the list may be reloaded while the page is open.
    options.fallback = [book, context = QPointer<BookManagerPage>(this)]() -> QCoro::Task<std::optional<QVariant>> {
        if (context)
            co_await BookEditPage::show(book, context);
        co_return std::nullopt;
    };
    co_await ResponsiveLayoutPush::pushOrShow<QVariant>(
        this,
        [book](int, bool, std::function<void()> close) -> QWidget * {
            return new BookEditPage(book, std::move(close));
        },
        options);
}

QCoro::Task<> BookManagerPage::onDelete(BillBookBean book)
{
    const QPointer<BookManagerPage> self(this);
    if (book.bid == 1) {
        showToast(translate(QStringLiteral("系统账本不可删除")));
        co_return;
    }
    // Set by the branch that runs, so the closing of open pages below follows one rule for shared
    // and personal books.
    bool ok = false;
    if (book.isShare()) {
        ok = co_await BookShare::deleteBook(this, book);
    } else {
        const std::optional<bool> confirmed = co_await PinCodeConfirmDialog::show(
            translate(QStringLiteral("删除")),
            translate(QStringLiteral("确定删除【%s】账本吗？删除后与之相关账单记录也将清空，且不可恢复！"))
                .replace(QStringLiteral("%s"), book.name));
        // No answer counts as a refusal, so nothing is deleted without an explicit yes.
        if (confirmed != true)
            co_return;
        ok = BookManager::instance().deleteBillBook(book);
    }
    // A page still showing the deleted book closes with every other page
    // opened beside the list.
    if (ok && self) {
        // Without a surrounding layout scope there are no pages beside the list, and nothing has
        // to be closed.
        if (ResponsiveLayoutScopeState *scope = ResponsiveNavigator::maybeOf(self))
            scope->popToRoots();
    }
}

void BookManagerPage::storeOrder(QList<BillBookBean> books)
{
    // Numbers the books by their place in the list: books 7, 3 and 9 get sort 0, 1 and 2. The
    // caller passes one tab's list, so each tab counts from 0 by itself.
    for (qsizetype index = 0; index < books.size(); ++index)
        books[index].sort = index;
    BookManager::instance().updateBillBooks(books);
}

QCoro::Task<> BookManagerPage::onReorder()
{
    const QPointer<BookManagerPage> self(this);
    if (currentList().size() < 2) {
        showToast(translate(QStringLiteral("只有一个账本，无需排序")));
        co_return;
    }
    const std::optional<QList<BillBookBean>> ordered
        = co_await ReorderDialog<BillBookBean>::show(this, currentList(), bookReorderRow);
    // The dialog can outlast the page, and no value means that there is no new order; in both
    // cases the stored order stays.
    if (!self || !ordered)
        co_return;
    self->storeOrder(*ordered);
}

void BookManagerPage::moveBook(qint64 bid, int step)
{
    // Works on a copy, so the shown list changes only through the manager. With books 7, 3 and 9,
    // a step of -1 on book 9 moves it from place 2 to 1 and stores 7, 9, 3.
    QList<BillBookBean> books = currentList();
    const auto found
        = std::find_if(books.cbegin(), books.cend(), [bid](const BillBookBean &book) { return book.bid == bid; });
    if (found == books.cend())
        return;
    const int from = int(found - books.cbegin());
    const int to = from + step;
    // A step past either end is ignored and does not wrap round. The rebuild after a stored move
    // puts the focus back on the same book, so the key can be pressed again.
    if (to < 0 || to >= books.size())
        return;
    books.move(from, to);
    storeOrder(books);
}

QCoro::Task<> BookManagerPage::onMoveBook()
{
    // The other book may be on the other tab, so one personal and one shared book are enough.
    if (bookCount() < 2) {
        showToast(translate(QStringLiteral("目前只有一个账本，无需迁移账单")));
        co_return;
    }
    co_await BookBillMoveSheet::show(this, std::nullopt, false);
}

QCoro::Task<> BookManagerPage::onAllBookSetting()
{
    if (bookCount() < 2) {
        showToast(translate(QStringLiteral("总账本只在多个账本时才生效，当前无需设置")));
        co_return;
    }
    co_await AllBookSettingPage::pushOrShow(this);
}

QCoro::Task<> BookManagerPage::onAddTap(bool shared)
{
    // Having no book is what tells both edit pages to create one.
    if (shared) {
        co_await BookShare::openEditPage(this, std::nullopt);
        co_return;
    }
    ResponsivePushOptions<QVariant> options;
    // The guarded pointer is checked when the fallback runs, as the page may have closed since the
    // tap.
    options.fallback = [context = QPointer<BookManagerPage>(this)]() -> QCoro::Task<std::optional<QVariant>> {
        if (context)
            co_await BookEditPage::show(std::nullopt, context);
        co_return std::nullopt;
    };
    co_await ResponsiveLayoutPush::pushOrShow<QVariant>(
        this,
        [](int, bool, std::function<void()> close) -> QWidget * {
            return new BookEditPage(std::nullopt, std::move(close));
        },
        options);
}

QCoro::Task<> BookManagerPage::onJoinBook()
{
    const QPointer<BookManagerPage> self(this);
    const bool joined = co_await BookShare::joinWithCode(this);
    // Only a successful join asks for the new book. The request goes through the pull area, whose
    // callback syncs while the shared tab is shown, the tab that offers the join button.
    if (self && joined)
        self->refresh_->refresh();
}
