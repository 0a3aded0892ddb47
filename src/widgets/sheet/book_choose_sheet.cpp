/*
 * Lets the user pick one account book from a grid of covers. The view filters the books once into
 * books_, and from then on the grid's painting and tapping both refer to that list by index, so
 * its order must not change. choose() passes the pick either to a callback or to the enclosing
 * dialog. BookChooseSheet::show() takes the dialog way: it opens the view with an optional reset
 * button and turns the result into an optional book.
 */
#include "widgets/sheet/book_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_loader.h"
#include "widgets/place_theme.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/styled_font.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Paints one cell: the cover on top, centred, and the name on one line below. The current book
// also gets a 20 percent wash of the primary colour, a bolder name and the primary text colour.
void paintChooserCell(QPainter &painter, const QRectF &cell, const BillBookBean &book, bool current,
                      const QWidget *place)
{
    const QColor primary = standardThemeAt(place).schemePrimary;
    if (current) {
        QColor wash = primary;
        wash.setAlphaF(0.2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(cell, 8, 8);
    }
    QFont font;
    font.setPixelSize(12);
    font.setWeight(current ? QFont::DemiBold : QFont::Normal);
    const double nameHeight = QFontMetricsF(font).height();
    const QRectF inner = cell.adjusted(8, 8, -8, -6);
    // The cover takes the height left by the name and a gap of 4. In a 100 by 120 cell with a 15
    // high name, the inner area is 84 by 106, so the cover is 87 high and 69.6 wide, and the name
    // runs from 99 to 114. The lower bound keeps the height from going negative in a very low
    // cell.
    const double coverHeight = std::max(0.0, inner.height() - 4 - nameHeight);
    const double coverWidth = std::min(inner.width(), coverHeight * 0.8);
    const QRectF cover(inner.center().x() - coverWidth / 2, inner.top(), coverWidth, coverHeight);
    BookCover::paintCover(painter, cover, book, 6, place);
    painter.setFont(font);
    painter.setPen(current ? primary : ZyContextExtensions::color87(place));
    painter.drawText(QRectF(cell.left() + 2, cover.bottom() + 4, cell.width() - 4, nameHeight), Qt::AlignCenter,
                     QFontMetricsF(font).elidedText(book.name, Qt::ElideRight, cell.width() - 4));
}

} // namespace

BookChooseView::BookChooseView(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    for (const BillBookBean &book : ChooseTypeExt::books(options_.chooseType)) {
        // A book without a bid cannot be matched against the exclusions and is kept.
        if (!book.bid || !options_.excludeBids.contains(*book.bid))
            books_.append(book);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // With no book left, the view holds only the empty picture and returns early, so grid_ is not
    // created here and later code may not assume it exists.
    if (books_.isEmpty()) {
        EmptyView::Options look;
        look.height = kEmptyHeight;
        empty_ = new EmptyView(look);
        empty_->setFixedHeight(int(kEmptyHeight));
        column->addWidget(empty_);
        setMinimumHeight(int(std::max(kEmptyHeight, options_.minHeight)));
        return;
    }
    QList<ChooserGrid::Item> items;
    for (const BillBookBean &book : books_)
        items.append({book.name, QString()});
    ChooserGridLayout layout;
    layout.minCellWidth = kCellWidth;
    layout.aspectRatio = kCellRatio;
    layout.mainSpacing = 8;
    layout.crossSpacing = 4;
    layout.padding = QMargins(options_.insets.left(), 8, options_.insets.right(), 12);
    const std::optional<qint64> currentBid = options_.current ? options_.current->bid : std::nullopt;
    // Kept apart from currentBid because two empty optionals compare equal: without this flag, a
    // book lacking a bid would be marked as current when there is no current book.
    const bool hasCurrent = options_.current.has_value();
    grid_ = new ChooserGrid(
        items, layout,
        [this, currentBid, hasCurrent](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState) {
            // The index is valid because items was filled from books_ in the same order.
            const BillBookBean &book = books_.at(index);
            paintChooserCell(painter, cell, book, hasCurrent && book.bid == currentBid, this);
        },
        [this](int index) { choose(books_.at(index)); });
    grid_->setObjectName(QStringLiteral("BookChooseGrid"));
    // Covers may arrive after the first paint, so the grid is refreshed whenever an image is
    // ready. With grid_ as the context object, the connection ends when the grid is destroyed.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, grid_, [this] { grid_->refresh(); });
    QWidget *scroll = grid_->inScrollArea();
    column->addWidget(scroll);
    // Focus given to the view goes on to the grid, so its focused item can be used at once.
    setFocusProxy(grid_);
    // Puts the grid's focus on the current book. Without a current book the loop does not run at
    // all.
    for (int i = 0; hasCurrent && i < books_.size(); ++i) {
        if (books_[i].bid == currentBid)
            grid_->setFocusedItem(i);
    }
    const int wanted = grid_->heightForWidth(400);
    // The height follows the content measured at a width of 400, up to 480, but not below
    // minHeight: a wanted 600 gives 480, and a wanted 300 with a minimum of 350 gives 350. Further
    // rows are reached by scrolling.
    setMinimumHeight(int(std::max<double>(std::min(wanted, 480), options_.minHeight)));
}

void BookChooseView::choose(const BillBookBean &book)
{
    // A callback replaces the closing of the dialog, so whoever sets onResult decides what happens
    // to the view afterwards.
    if (options_.onResult) {
        options_.onResult(book);
        return;
    }
    closeZyDialog(this, QVariant::fromValue(book));
}

QCoro::Task<std::optional<BillBookBean>> BookChooseSheet::show(QWidget *context, ChooseType chooseType,
                                                               std::optional<BillBookBean> curr,
                                                               QList<qint64> excludeBids, bool reset)
{
    BookChooseView::Options body;
    body.current = std::move(curr);
    body.chooseType = chooseType;
    body.excludeBids = std::move(excludeBids);
    body.insets = QMargins(8, 0, 8, 0);
    auto *view = new BookChooseView(body);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("选择账本"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    if (reset) {
        // The button belongs to the dialog's actions, not to the view, so it holds a guarded
        // pointer and does nothing once the view is gone.
        QPointer<QWidget> guard = view;
        auto *resetButton = new ZyTextButton(new QLabel(translate(QStringLiteral("重置"))), [guard] {
            // Closes without a book, so show() returns nullopt.
            if (guard)
                closeZyDialog(guard);
        });
        resetButton->setObjectName(QStringLiteral("BookChooseReset"));
        options.actions.append(resetButton);
    }
    const std::optional<QVariant> result = co_await showZyDialog(context, view, options);
    // Asks for exactly the stored type, with no conversion; a missing result or a value of another
    // type counts as no choice.
    if (!result || result->userType() != qMetaTypeId<BillBookBean>())
        co_return std::nullopt;
    co_return result->value<BillBookBean>();
}
