#pragma once

#include "common/image_source.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/managers/book_totals.h"
#include "widgets/rotated_corner_decoration.h"

#include <QHash>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

// The parameters of a BookCover.
struct BookCoverOptions
{
    BillBookBean book;
    // The right-hand corners; the left-hand ones (the spine) take a quarter.
    double radius = 8;
    // Without a width the cover keeps a width-to-height ratio of 0.8.
    std::optional<double> width;
    std::optional<double> height;
    // Drawn over the cover, clipped to it; the cover takes it.
    QWidget *child = nullptr;
    std::optional<RotatedCornerDecoration> decoration;
};

// A book seen from the front: its cover picture (the book's own, a
// packaged one, or the default cover in the accent colour) in a shape whose
// spine corners are rounded less than the others, with a faint shadow.
class BookCover : public QWidget
{
    Q_OBJECT
public:
    using Options = BookCoverOptions;
    explicit BookCover(Options options, QWidget *parent = nullptr);
    // The small cover a row shows before the book's name (21 x 24, corners
    // of 3), fixed at that size.
    static BookCover *rowCover(const BillBookBean &book, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    void setBook(const BillBookBean &book);

    // The outline of a cover in `box`.
    static QPainterPath coverPath(const QRectF &box, double radius);
    // The picture of a cover: the custom picture (web, or a "file:" of the
    // picture store), else the packaged picture; none for the default cover
    // (no picture, the default picture, or one that names nothing loadable).
    static std::optional<ImageSource> coverSource(const BillBookBean &book);
    // Paints the whole cover into `box` (shadow, picture, decoration).
    static void paintCover(QPainter &painter, const QRectF &box, const BillBookBean &book, double radius,
                           const QWidget *place, const std::optional<RotatedCornerDecoration> &decoration = {});

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return !options_.width; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Options options_;
};

// The trailing book badge of "目标账本" rows: a small cover (21 × 24,
// radius 4) and the book's name, as wide as they need.
class BookForTile : public QWidget
{
    Q_OBJECT
public:
    explicit BookForTile(BillBookBean book, QWidget *parent = nullptr);

    const BillBookBean &book() const { return book_; }

    static constexpr double kCoverWidth = 21;
    static constexpr double kCoverHeight = 24;
    static constexpr double kGap = 6;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BillBookBean book_;
};

// The totals of a list's books, kept live, so that a list of cards reads
// them once per bill change instead of once per card, and a change reads
// again only what it moved (BookTotals).
class BookTotalsFeed : public QObject
{
    Q_OBJECT
public:
    explicit BookTotalsFeed(const QList<qint64> &bids, QObject *parent = nullptr);
    // Follows totals of its own (a list's statement).
    explicit BookTotalsFeed(std::shared_ptr<BookTotals> totals, QObject *parent = nullptr);
    ~BookTotalsFeed() override;

    const QList<qint64> &bids() const { return totals_->bids(); }
    // The book's totals from the last reading; zero before the first and
    // for a book without bills.
    BookTotal totalsOf(qint64 bid) const;
    bool hasRead() const { return read_; }
    // The kept totals, for the benchmark's and the tests' account of the
    // readings.
    const BookTotals &keeper() const { return *totals_; }

Q_SIGNALS:
    void changed();

private:
    void scheduleRefresh();
    void refreshNow();

    std::shared_ptr<BookTotals> totals_;
    // The totals' version the cards were last told of.
    std::optional<quint64> shown_;
    bool read_ = false;
    bool refreshQueued_ = false;
    bool stopped_ = false;
    quint64 eventSubscription_ = 0;
};

// The card of one book in the book lists: its cover, its name (with the
// "系统" tag on the system book), its bill count, expense and income, and
// the balance, kept live from the book's totals.
class BookCardInList : public QWidget
{
    Q_OBJECT
public:
    // Without a feed the card reads its book's totals alone.
    explicit BookCardInList(BillBookBean book, BookTotalsFeed *feed = nullptr, QWidget *parent = nullptr);
    ~BookCardInList() override;

    const BillBookBean &book() const { return book_; }
    qint64 count() const { return count_; }
    double income() const { return income_; }
    double payout() const { return payout_; }
    // The texts the card paints, for the list's readers and tests.
    QString countText() const;
    QString amountsText() const;
    QString balanceText() const;
    bool showsSystemTag() const { return book_.bid == 1; }
    // Where the card's totals come from (shared by the list, or its own).
    const BookTotalsFeed *feed() const { return feed_; }

    static constexpr double kCoverWidth = 56;
    static constexpr double kCoverHeight = 70;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void takeTotals();

    BillBookBean book_;
    qint64 count_ = 0;
    double income_ = 0;
    double payout_ = 0;
    std::unique_ptr<BookTotalsFeed> ownFeed_;
    QPointer<BookTotalsFeed> feed_;
};

// The compact face of one book: a small cover, the name and a chevron on
// the button background. It has no tap of its own; the caller wraps it.
class BookButton : public QWidget
{
    Q_OBJECT
public:
    explicit BookButton(BillBookBean book, QWidget *parent = nullptr);

    const BillBookBean &book() const { return book_; }

    static constexpr double kHeight = 46;
    static constexpr double kMinNameWidth = 280.0 / 3;
    static constexpr double kMaxNameWidth = 560.0 / 3;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BillBookBean book_;
};
