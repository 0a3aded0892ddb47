/*
 * Lets the user pick a book from a pop-up grid of covers, and provides two buttons that open it:
 * one for a general list of books, one for the books that cash accounts or loans refer to. Both
 * gather their entries when opened and go through showPopup, whose builder calls
 * BookMenuGrid::build. A tap closes the pop-up and hands the chosen bean to the caller's callback;
 * the buttons don't change their own book then, so the caller passes the choice back through
 * setBook or setBid. For the cash button a bid of 0 means all books and an unset bid the rest.
 */
#include "widgets/book_menu.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "widgets/app_icons.h"
#include "widgets/auto_size_label.h"
#include "widgets/book_cover.h"
#include "widgets/image_loader.h"
#include "widgets/place_theme.h"
#include "widgets/popup_widget.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/styled_font.h"
#include "widgets/theme_follow.h"
#include "widgets/title_bar_colors.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kCellMinWidth = 80;
// With the row spacing of 8 set in build this makes the 100 a row that geometryFor and popupSize
// count with, so a change here has to reach those two as well.
constexpr double kCellHeight = 92;
constexpr double kNameGap = 4;
// The legs of the triangle that marks the current book in the cover's bottom right corner.
constexpr double kMarkWidth = 36;
constexpr double kMarkHeight = 30;

QFont cellNameFont()
{
    QFont font;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

// Keeps the pop-up of one anchor alive while it shows; the next pop-up or
// the anchor's end takes it down.
class BookPopupHolder : public QObject
{
public:
    BookPopupHolder(QObject *anchor, std::unique_ptr<PopupWidget> popup)
        : QObject(anchor)
        , popup_(std::move(popup))
    {
        // The class has no Q_OBJECT, so findChildren can't look for it by type; showPopup finds
        // earlier holders by this name instead.
        setObjectName(QStringLiteral("BookPopupHolder"));
    }
    PopupWidget *popup() const { return popup_.get(); }

private:
    // Owned here, so deleting the holder, directly or through its parent anchor, ends the pop-up
    // too.
    std::unique_ptr<PopupWidget> popup_;
};

// The context only supplies the window the pop-up is made for, while the anchor is what it shows
// at and what owns it. If either is null nothing opens and the caller isn't told.
void showPopup(QWidget *context, QWidget *anchor, QSizeF size, PopupWidget::Builder builder, double elevation,
               std::optional<QColor> shadow)
{
    if (!context || !anchor)
        return;
    // One pop-up per anchor: opening again replaces the one before.
    for (QObject *earlier : anchor->findChildren<QObject *>(QStringLiteral("BookPopupHolder"), Qt::FindDirectChildrenOnly))
        delete earlier;
    auto *holder = new BookPopupHolder(anchor, std::make_unique<PopupWidget>(context->window(), size,
                                                                              std::move(builder), elevation, shadow));
    holder->popup()->show(anchor);
}

// Fills the cell from the top with the cover, then the gap, then one line of name. The name's font
// height is taken off first: in a cell 92 high with a name 18 high the cover gets 92 - 4 - 18 =
// 70, and a width of 70 * 0.8 = 56. In a narrow cell the width stops at 8 less than the cell's,
// and the cover then becomes slimmer than 0.8 because its height stays.
void paintBookCell(QPainter &painter, const QRectF &cell, const BillBookBean &book, bool current, const QWidget *place)
{
    const QFont font = cellNameFont();
    const double nameHeight = QFontMetricsF(font).height();
    // The floor of 0 keeps a very low cell from giving the cover a negative height.
    const double coverHeight = std::max(0.0, cell.height() - kNameGap - nameHeight);
    const double coverWidth = std::min(cell.width() - 8, coverHeight * 0.8);
    const QRectF cover(cell.center().x() - coverWidth / 2, cell.top(), coverWidth, coverHeight);
    BookCover::paintCover(painter, cover, book, 8, place);
    if (current) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // The triangle has a sharp corner, so the cover's own outline clips it to the rounded one.
        // The radius has to be the 8 the cover was painted with.
        painter.setClipPath(BookCover::coverPath(cover, 8));
        QPainterPath mark;
        mark.moveTo(cover.right(), cover.bottom() - kMarkHeight);
        mark.lineTo(cover.right(), cover.bottom());
        mark.lineTo(cover.right() - kMarkWidth, cover.bottom());
        mark.closeSubpath();
        painter.fillPath(mark, ZyContextExtensions::foregroundColor(place));
        AppIcons::paint(painter, QRectF(cover.right() - 15, cover.bottom() - 15, 13, 13), AppIcon::checkCircle,
                        Qt::white, 12);
        // Has to come before the name, which lies below the cover and would be cut away by the
        // clip.
        painter.restore();
    }
    painter.setFont(font);
    painter.setPen(current ? standardThemeAt(place).schemePrimary : ZyContextExtensions::color54(place));
    const QRectF name(cell.left(), cover.bottom() + kNameGap, cell.width(), nameHeight);
    painter.drawText(name, Qt::AlignHCenter | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(book.name, Qt::ElideRight, cell.width()));
}

} // namespace

// Up to 10 books stand in 3 columns; from 11 on the window's width decides, with at least one
// column. Rows round up, and the height stops at 60% of the window's, beyond which the grid
// scrolls. 5 books give 2 rows and 240 x 220 at most; 12 books in a window 420 wide give 4
// columns, 3 rows and 320 x 320 at most. No books give an empty geometry.
BookMenuGrid::Geometry BookMenuGrid::geometryFor(int count, const QSizeF &window)
{
    if (count <= 0)
        return {};
    const int columns = count >= 11 ? std::max(1, int(std::floor(window.width() / 100))) : 3;
    const int rows = (count + columns - 1) / columns;
    return {columns, rows, 80.0 * std::min(count, columns), std::min(0.6 * window.height(), 100.0 * rows + 20)};
}

// The books, the items and the indices the grid hands back share one order, which is how a tap or
// a cell finds its book. The returned widget is the scrolling frame around the grid, and the
// caller gives it its size.
QWidget *BookMenuGrid::build(QList<BillBookBean> books, std::optional<qint64> currentBid, int columns,
                             std::function<void()> dismiss, BookChosen onChoose)
{
    QList<ChooserGrid::Item> items;
    for (const BillBookBean &book : books)
        items.append({book.name, QString()});
    ChooserGridLayout layout;
    layout.minCellWidth = kCellMinWidth;
    layout.fixedColumns = std::max(1, columns);
    // Rows of the height the pop-up is sized for (100 a row with the gaps),
    // so that it shows them all without scrolling; the covers keep their
    // own 0.8 inside.
    layout.cellHeight = kCellHeight;
    layout.mainSpacing = 8;
    layout.padding = QMargins(4, 8, 4, 8);
    // Moved only after the items have been filled from it. Both lambdas hold the list, so it lives
    // as long as either of them does.
    auto shared = std::make_shared<QList<BillBookBean>>(std::move(books));
    auto *grid = new ChooserGrid(
        items, layout, {},
        [shared, dismiss, onChoose](int index) {
            // Copies first: dismissing takes the grid down.
            const BillBookBean book = shared->at(index);
            // The callback is copied as well, since the captures may go with the grid that holds
            // this lambda. The callback runs last, so it is free to call setBook, which deletes
            // the button the pop-up is anchored to.
            const BookChosen chosen = onChoose;
            if (dismiss)
                dismiss();
            if (chosen)
                chosen(book);
        });
    grid->setObjectName(QStringLiteral("BookMenuGrid"));
    grid->setAutoFillBackground(false);
    grid->setPainter([shared, currentBid, grid](QPainter &painter, const QRectF &cell, int index,
                                                ChooserGrid::CellState) {
        const BillBookBean &book = shared->at(index);
        // Two unset bids compare equal, so an entry without a bid is marked when the current book
        // has none either.
        paintBookCell(painter, cell, book, book.bid == currentBid, grid);
    });
    // A cover may be painted before its picture has loaded, so each picture that arrives repaints
    // the grid. With the grid as context the connection ends when the grid does.
    QObject::connect(&ImageLoader::instance(), &ImageLoader::imageReady, grid, [grid] { grid->refresh(); });
    QWidget *frame = grid->inScrollArea();
    QScrollArea *scroll = grid->scrollArea();
    scroll->setObjectName(QStringLiteral("BookMenuScroll"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    return frame;
}

// Opens nothing when there are no books. The current book only decides which cell gets the mark;
// it need not be in the list.
void showBookMenu(QWidget *context, QWidget *anchor, QList<BillBookBean> books, BookChosen onChoose,
                  const BillBookBean &current)
{
    if (books.isEmpty() || !context || !anchor)
        return;
    const QSizeF window = context->window()->size();
    const BookMenuGrid::Geometry shape = BookMenuGrid::geometryFor(int(books.size()), window);
    const std::optional<qint64> currentBid = current.bid;
    // A copy of the theme's colour, so the lower alpha (36 of 255, about 14%) stays with this
    // pop-up.
    QColor shadow = AppTheme::instance().installed().shadow;
    shadow.setAlpha(36);
    showPopup(
        context, anchor, QSizeF(shape.width, shape.height),
        [books, currentBid, onChoose, shape](QWidget *, std::function<void()> dismiss) -> QWidget * {
            QWidget *content = BookMenuGrid::build(books, currentBid, shape.columns, dismiss, onChoose);
            content->setFixedSize(int(shape.width), int(shape.height));
            return content;
        },
        6, shadow);
}

BookMenu::BookMenu(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The layout has to exist before rebuild, which puts the button into it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void BookMenu::setBook(const BillBookBean &book)
{
    options_.book = book;
    rebuild();
}

// Makes the button anew from the options instead of updating it, as its content differs between
// the name and the cover look. Pointers to the old button are dangling after this.
void BookMenu::rebuild()
{
    if (button_) {
        layout()->removeWidget(button_);
        // A menu still open from this button closes here, because its holder is a child of the
        // button.
        delete button_;
        button_ = nullptr;
        name_ = nullptr;
    }
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    if (options_.showName) {
        row->setContentsMargins(8, 0, 8, 0);
        row->setSpacing(8);
        // The name and arrow take the bar's title colour again after every
        // change of the theme, read where the menu stands.
        const ThemeColor foreground = [this](const QWidget *) { return TitleBarColors::titleColor(this); };
        auto *name = new AutoSizeLabel(options_.book.name, styledFont(font(), 18, QFont::DemiBold), 18, 14);
        name->setObjectName(QStringLiteral("BookMenuName"));
        name->setColor(foreground);
        row->addWidget(name, 1);
        auto *arrow = new ZyIconView(AppIcon::arrowForwardIos, 18);
        ThemeFollow::setColor(arrow, QPalette::WindowText, foreground);
        row->addWidget(arrow);
    } else {
        row->setContentsMargins(0, 10, 0, 10);
        BookCover::Options look;
        look.book = options_.book;
        look.radius = 4;
        look.width = 26;
        look.height = 28;
        auto *cover = new BookCover(look);
        cover->setObjectName(QStringLiteral("BookMenuCover"));
        row->addWidget(cover);
    }
    ZyTextButton::Options look;
    look.height = kHeight;
    button_ = new ZyTextButton(content, [this] { open(); }, look);
    button_->setObjectName(QStringLiteral("BookMenuButton"));
    button_->setFixedHeight(int(kHeight));
    static_cast<QHBoxLayout *>(layout())->addWidget(button_, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

// Asks for the books at each opening, so the menu shows the list as it is now and not as it was
// when the button was built.
void BookMenu::open()
{
    showBookMenu(window(), button_, ChooseTypeExt::books(options_.chooseType), options_.onChoose, options_.book);
}

BillBookBean CashBookMenu::allEntry()
{
    BillBookBean entry = BookManager::instance().bookOf(0);
    // Set explicitly, because buttonBook and the filter in popupEntries recognise this entry by
    // the bid 0.
    entry.bid = 0;
    entry.name = translate(QStringLiteral("全部"));
    entry.customIcon = DataCenter::instance().profile().get().ext_setting.allBookImage;
    return entry;
}

// The bid stays unset, so a caller that gets this entry as the choice sees no bid. The picture is
// the one of the cash background setting, or none without that setting.
BillBookBean CashBookMenu::otherBooksEntry()
{
    BillBookBean entry;
    entry.name = translate(QStringLiteral("其他账本"));
    const std::optional<BackgroundConfig> &background = DataCenter::instance().profile().get().ext_setting.cashBackgroudConfig;
    entry.customIcon = background ? background->bg : std::nullopt;
    return entry;
}

BillBookBean CashBookMenu::otherEntry()
{
    BillBookBean entry = otherBooksEntry();
    entry.name = translate(QStringLiteral("其他"));
    return entry;
}

// Collects each bid once, in the order the accounts or loans first name it, then sorts the books
// by their sort value. Entries without a bid are passed over, and so are shared cash accounts.
// Bids 3, 1, 3, 2 become 3, 1, 2; with sort values 5, none and 0 the result is 1, 2, 3.
QList<BillBookBean> CashBookMenu::bookList(bool isLoan)
{
    QList<qint64> bids;
    QSet<qint64> seen;
    const auto note = [&bids, &seen](const std::optional<qint64> &bid) {
        if (bid && !seen.contains(*bid)) {
            seen.insert(*bid);
            bids.append(*bid);
        }
    };
    const CashManager &cashes = CashManager::instance();
    if (isLoan) {
        for (const LoanBean &loan : cashes.loans())
            note(loan.bid);
    } else {
        for (const CashBean &cash : cashes.cashes()) {
            if (!cash.isShare())
                note(cash.bid);
        }
    }
    QList<BillBookBean> books;
    for (const qint64 bid : bids)
        books.append(BookManager::instance().bookOf(bid));
    // A missing sort value counts as 0. The sort is stable, so books with equal values keep the
    // order in which they were first met.
    std::stable_sort(books.begin(), books.end(), [](const BillBookBean &a, const BillBookBean &b) {
        return a.sort.value_or(0) < b.sort.value_or(0);
    });
    return books;
}

// The menu needs the multi-book setting of its kind, at least one book in use, and a number of
// local books other than one.
bool CashBookMenu::isShownFor(bool isLoan)
{
    const CashManager &cashes = CashManager::instance();
    if (!(isLoan ? cashes.isMultiLoan() : cashes.isMultiAssets()))
        return false;
    return !bookList(isLoan).isEmpty() && BookManager::instance().localBooks().size() != 1;
}

// Finds the entry the button stands for. An unset bid and a bid that no account or loan refers to
// both end at the entry without a bid: if nothing uses book 7, asking for 7 gives that one.
BillBookBean CashBookMenu::buttonBook(std::optional<qint64> bid, bool isLoan)
{
    if (bid == 0)
        return allEntry();
    if (bid) {
        for (const BillBookBean &book : bookList(isLoan)) {
            if (book.bid == bid)
                return book;
        }
    }
    return otherEntry();
}

// The entry for all books comes first, then the one for accounts or loans without a book if there
// are such, then the books in their sorted order.
QList<BillBookBean> CashBookMenu::popupEntries(bool isLoan)
{
    QList<BillBookBean> entries {allEntry()};
    const CashManager &cashes = CashManager::instance();
    const bool anyWithoutBook = isLoan
        ? std::any_of(cashes.loans().begin(), cashes.loans().end(), [](const LoanBean &loan) { return !loan.bid; })
        : std::any_of(cashes.cashes().begin(), cashes.cashes().end(), [](const CashBean &cash) { return !cash.bid; });
    if (anyWithoutBook)
        entries.append(otherBooksEntry());
    entries.append(bookList(isLoan));
    entries.removeIf([](const BillBookBean &entry) {
        // Drops books the manager no longer knows, which bookList leaves in. Entries with bid 0 or
        // no bid aren't real books and must pass, hence the test for a positive bid.
        return entry.bid && *entry.bid > 0 && !BookManager::instance().bookOfOrNull(*entry.bid);
    });
    return entries;
}

// One or two entries take 80 each, more take the full 240 of three columns. Unlike geometryFor
// this sets no limit from the window. 4 entries give 240 x 220: the division by 3.0 keeps the
// fraction, where a whole-number 4 / 3 would lose the second row.
QSizeF CashBookMenu::popupSize(int count)
{
    const double width = count > 2 ? 240 : 80.0 * count;
    return QSizeF(width, 100.0 * std::ceil(count / 3.0) + 20);
}

CashBookMenu::CashBookMenu(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *inner = new QHBoxLayout(content);
    inner->setContentsMargins(0, 10, 0, 10);
    BookCover::Options look;
    look.radius = 4;
    look.width = 26;
    look.height = 28;
    cover_ = new BookCover(look);
    cover_->setObjectName(QStringLiteral("CashBookMenuCover"));
    inner->addWidget(cover_);
    ZyTextButton::Options buttonLook;
    buttonLook.height = BookMenu::kHeight;
    button_ = new ZyTextButton(content, [this] { open(); }, buttonLook);
    button_->setObjectName(QStringLiteral("CashBookMenuButton"));
    button_->setFixedHeight(int(BookMenu::kHeight));
    row->addWidget(button_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    CashManager &cashes = CashManager::instance();
    // Accounts, loans and books all decide whether the menu shows and which cover it has, so a
    // change in any of them works both out again.
    connect(&cashes.observableCashes(), &ObservableBase::changed, this, &CashBookMenu::rebuild);
    connect(&cashes.observableLoans(), &ObservableBase::changed, this, &CashBookMenu::rebuild);
    connect(&BookManager::instance().observableBooks(), &ObservableBase::changed, this, &CashBookMenu::rebuild);
    rebuild();
}

void CashBookMenu::setBid(std::optional<qint64> bid)
{
    options_.bid = bid;
    rebuild();
}

// Only the cover is replaced and the button stays, so a pop-up open at it survives a change of
// data. The cover is set even while the menu is hidden, and is therefore right when it comes back.
void CashBookMenu::rebuild()
{
    const bool shown = isShownFor(options_.isLoan);
    cover_->setBook(buttonBook(options_.bid, options_.isLoan));
    setVisible(shown);
}

void CashBookMenu::open()
{
    const QList<BillBookBean> entries = popupEntries(options_.isLoan);
    if (entries.isEmpty())
        return;
    // Taken from the entry the button shows and not from the option itself: a bid that isn't
    // listed becomes unset here, so the mark falls on the entry for other books if the pop-up has
    // one.
    const std::optional<qint64> currentBid = buttonBook(options_.bid, options_.isLoan).bid;
    // Has to agree with popupSize, whose width is 80 for each of these columns.
    const int columns = std::min(int(entries.size()), 3);
    const QSizeF size = popupSize(int(entries.size()));
    const BookChosen onChoose = options_.onChoose;
    showPopup(
        window(), button_, size,
        [entries, currentBid, columns, size, onChoose](QWidget *, std::function<void()> dismiss) -> QWidget * {
            QWidget *content = BookMenuGrid::build(entries, currentBid, columns, dismiss, onChoose);
            content->setFixedSize(int(size.width()), int(size.height()));
            return content;
        },
        2, std::nullopt);
}
