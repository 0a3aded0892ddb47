#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/choose_type.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ChooserGrid;
class PopupWidget;
class QLabel;
class ZyTextButton;

using BookChosen = std::function<void(const BillBookBean &book)>;

// The grid of book covers inside the book pop-ups: a cover (radius 8) over
// each name, the current book marked by a triangle with a check in its
// bottom-right corner and its name in the primary colour. A tap or Enter on
// a cell dismisses the pop-up first and then tells the choice.
class BookMenuGrid
{
public:
    // The pop-up's size for `count` books in a window of `window`: 3 columns
    // (window width ÷ 100 from 11 books on), 80 per column, 100 per row
    // plus 20, at most 0.6 of the window's height.
    struct Geometry
    {
        int columns = 0;
        int rows = 0;
        double width = 0;
        double height = 0;

        bool operator==(const Geometry &) const = default;
    };
    static Geometry geometryFor(int count, const QSizeF &window);

    // The scrolling grid for the pop-up; `current` is compared by book id.
    static QWidget *build(QList<BillBookBean> books, std::optional<qint64> currentBid, int columns,
                          std::function<void()> dismiss, BookChosen onChoose);
};

// Shows the book pop-up under `anchor` (in the window of `context`) and
// returns at once; nothing for an empty list. The pop-up lives until a cell
// is picked, a click lands outside, Escape, or the anchor goes away.
void showBookMenu(QWidget *context, QWidget *anchor, QList<BillBookBean> books, BookChosen onChoose,
                  const BillBookBean &current);

// The parameters of a BookMenu.
struct BookMenuOptions
{
    BillBookBean book;
    // The name with an arrow (the title bar), else the book's cover.
    bool showName = false;
    ChooseType chooseType = ChooseType::local;
    BookChosen onChoose;
};

// A 40-high button showing the current book, opening the book pop-up of
// its kind of books.
class BookMenu : public QWidget
{
    Q_OBJECT
public:
    using Options = BookMenuOptions;
    explicit BookMenu(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    void setBook(const BillBookBean &book);
    ZyTextButton *button() const { return button_; }
    // Opens the pop-up as a tap does.
    void open();

    static constexpr double kHeight = 40;

private:
    void rebuild();

    Options options_;
    ZyTextButton *button_ = nullptr;
    QLabel *name_ = nullptr;
};

// The parameters of a CashBookMenu.
struct CashBookMenuOptions
{
    // The page's filter: 0 all books, a book id, none for items of no book.
    std::optional<qint64> bid = 0;
    // The books of the loans, else those of the accounts.
    bool isLoan = false;
    BookChosen onChoose;
};

// The book filter of the loan, reimbursement and deposit pages: a cover
// button opening a pop-up of "全部", "其他账本" (when items of no book exist)
// and the books the accounts or loans lie in. It hides itself when there is
// nothing to choose, and follows the account and loan lists.
class CashBookMenu : public QWidget
{
    Q_OBJECT
public:
    using Options = CashBookMenuOptions;
    explicit CashBookMenu(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    void setBid(std::optional<qint64> bid);
    ZyTextButton *button() const { return button_; }
    void open();

    // The books the items lie in, by sort value; a book that no longer
    // exists enters as the placeholder "未知".
    static QList<BillBookBean> bookList(bool isLoan);
    static bool isShownFor(bool isLoan);
    // The book the button shows for a filter.
    static BillBookBean buttonBook(std::optional<qint64> bid, bool isLoan);
    // What the pop-up offers, in order.
    static QList<BillBookBean> popupEntries(bool isLoan);
    // 240 wide from three entries on, else 80 per entry; 100 per row of
    // three plus 20.
    static QSizeF popupSize(int count);

    // The pseudo-books, never stored.
    static BillBookBean allEntry();
    static BillBookBean otherBooksEntry();
    static BillBookBean otherEntry();

private:
    void rebuild();

    Options options_;
    ZyTextButton *button_ = nullptr;
    class BookCover *cover_ = nullptr;
};
