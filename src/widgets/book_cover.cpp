/*
 * Paints account books as a bare cover, a small tile, a card with totals and a button, and keeps
 * the cards' totals current. The four views share one cover routine, which lays a shadow, a
 * painted default cover and then the book's own picture on top of each other. The totals feed
 * listens to the database's change stream and to bill events, gathers changes into one queued
 * refresh and signals when the totals have a new version. A card copies its numbers from the feed
 * on that signal, so painting itself reads no data. A feed needs the database to be open when it
 * is made, and stops for good once the change stream closes.
 */
#include "widgets/book_cover.h"

#include "app/zy_context_extensions.h"
#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/color_ext.h"
#include "common/file_logger.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/image_loader.h"
#include "widgets/page_kit/painted_pane.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

// Width divided by height: a cover 60 high is 48 wide.
constexpr double kCoverRatio = 0.8;
// A book that names this path counts as having no picture, so coverSource skips it and the painted
// cover shows.
const QString kDefaultCover = QStringLiteral("assets/images/daily.jpg");

// The default cover: the accent colour lit from the top, with a darker
// spine band and a hairline where the spine meets the cover.
void paintDefaultCover(QPainter &painter, const QRectF &box, const QWidget *place)
{
    const QColor tint = ZyContextExtensions::tintColor(place);
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, ColorExt::adjustColorLightness(tint, 0.12));
    fill.setColorAt(1, tint);
    painter.fillRect(box, fill);
    // 12 % of the width but at least 2 units, so the spine stays visible on small covers: 2.52 at
    // a width of 21, 2 at a width of 10.
    const QRectF spine(box.left(), box.top(), std::max(2.0, box.width() * 0.12), box.height());
    painter.fillRect(spine, QColor(0, 0, 0, 28));
    painter.fillRect(QRectF(spine.right(), box.top(), std::max(0.5, box.width() / 80), box.height()),
                     QColor(255, 255, 255, 90));
    // A label block across the upper third, as printed covers have.
    const QRectF label(spine.right() + box.width() * 0.12, box.top() + box.height() * 0.22,
                       box.right() - spine.right() - box.width() * 0.24, box.height() * 0.16);
    // A label this small would be a mere smudge. A cover of 21 by 24 still gets one of 13.44 by
    // 3.84, while at a height of 12 it would be 1.92 high and is left out.
    if (label.width() > 4 && label.height() > 2) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 120));
        painter.drawRoundedRect(label, label.height() / 4, label.height() / 4);
    }
}

} // namespace

// The size is wider than the usual 0.8 ratio. Because the width is set as well, paintEvent uses
// the whole widget instead of narrowing the cover. The parent, if given, owns the result.
BookCover *BookCover::rowCover(const BillBookBean &book, QWidget *parent)
{
    Options cover;
    cover.book = book;
    cover.width = 21;
    cover.height = 24;
    cover.radius = 3;
    auto *picture = new BookCover(cover, parent);
    picture->setFixedSize(21, 24);
    return picture;
}

BookCover::BookCover(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    if (options_.child) {
        // Reparenting makes the cover the owner of the child and also hides it, which is why
        // show() has to follow.
        options_.child->setParent(this);
        options_.child->show();
    }
    // A width without a height fixes nothing here; sizeHint derives the height from it, so a width
    // of 40 suggests 50.
    if (options_.width && options_.height)
        setFixedSize(int(std::ceil(*options_.width)), int(std::ceil(*options_.height)));
    else if (options_.height)
        setFixedHeight(int(std::ceil(*options_.height)));
    // A web picture repaints the cover when it arrives.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

// The hint depends on the width and height options and not on the book, so a repaint is enough.
void BookCover::setBook(const BillBookBean &book)
{
    options_.book = book;
    update();
}

// Traced clockwise from the top left. The outer corners on the right take the full radius and
// those at the spine a quarter of it, so a radius of 8 gives 2 on the left.
QPainterPath BookCover::coverPath(const QRectF &box, double radius)
{
    const double spine = radius / 4;
    QPainterPath path;
    path.moveTo(box.left() + spine, box.top());
    path.lineTo(box.right() - radius, box.top());
    // Qt counts angles anticlockwise from three o'clock, so starting at 90 and sweeping by -90
    // leads from the top edge round to the right edge. The other corners follow the same pattern.
    path.arcTo(QRectF(box.right() - 2 * radius, box.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(box.right(), box.bottom() - radius);
    path.arcTo(QRectF(box.right() - 2 * radius, box.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    path.lineTo(box.left() + spine, box.bottom());
    path.arcTo(QRectF(box.left(), box.bottom() - 2 * spine, 2 * spine, 2 * spine), 270, -90);
    path.lineTo(box.left(), box.top() + spine);
    path.arcTo(QRectF(box.left(), box.top(), 2 * spine, 2 * spine), 180, -90);
    path.closeSubpath();
    return path;
}

// The custom icon is tried first, then the packaged one. An empty result tells paintCover to leave
// the painted default cover as it is.
std::optional<ImageSource> BookCover::coverSource(const BillBookBean &book)
{
    if (book.customIcon && !book.customIcon->isEmpty() && *book.customIcon != kDefaultCover) {
        const ImageSource source = getImageProvider(*book.customIcon);
        // The default image asset as the answer counts as no picture, so that the packaged icon
        // below still gets its turn.
        const bool nothing = source.kind == ImageSource::Kind::asset
            && source.location == QLatin1String(kDefaultImageAsset);
        if (!nothing)
            return source;
    }
    // The picture has to be an asset path that really exists; otherwise the book falls through to
    // the painted cover.
    if (book.assetIcon && !book.assetIcon->isEmpty() && *book.assetIcon != kDefaultCover
        && book.assetIcon->startsWith(QStringLiteral("assets/")) && AssetPicture::exists(*book.assetIcon))
        return ImageSource {ImageSource::Kind::asset, *book.assetIcon};
    return std::nullopt;
}

// The box is the body of the cover alone. The shadow reaches up to 1.5 units past its right and
// bottom edges, so callers should leave some room there.
void BookCover::paintCover(QPainter &painter, const QRectF &box, const BillBookBean &book, double radius,
                           const QWidget *place, const std::optional<RotatedCornerDecoration> &decoration)
{
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = coverPath(box, radius);
    // Black at 26 %, one unit down and to the right, softened by a second,
    // fainter pass.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawPath(shape.translated(1.5, 1.5));
    painter.setBrush(QColor(0, 0, 0, 66));
    painter.drawPath(shape.translated(1, 1));
    // Set after the shadow, which lies partly outside the shape and would be cut off. From here on
    // the default cover, the picture and the decoration all take the rounded outline.
    painter.setClipPath(shape);
    // Painted even when the book has a picture, so there is something to see while a web picture
    // loads, if it fails, or where it is transparent.
    paintDefaultCover(painter, box, place);
    if (const std::optional<ImageSource> source = coverSource(book))
        ImageLoader::instance().paint(painter, box, *source, ImageFit::cover);
    // Comes last so that it lies over the picture, and inside the clip so that it follows the
    // rounded corner.
    if (decoration)
        decoration->createBoxPainter().paint(painter, box.topLeft(), box.size());
    painter.restore();
}

QSize BookCover::sizeHint() const
{
    // With neither option set, the height is 60 and the width 48. A width of 40 alone gives a
    // height of 50.
    const double height = options_.height.value_or(options_.width ? *options_.width / kCoverRatio : 60);
    const double width = options_.width.value_or(height * kCoverRatio);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

int BookCover::heightForWidth(int width) const
{
    // A set height wins over the ratio; without one a width of 100 asks for 125.
    return options_.height ? int(std::ceil(*options_.height)) : int(std::ceil(width / kCoverRatio));
}

void BookCover::resizeEvent(QResizeEvent *)
{
    if (options_.child)
        options_.child->setGeometry(rect());
    // The mask depends on the widget's size, so it is rebuilt at each resize. It cuts the child to
    // the same outline that coverPath gives the cover, in whole pixels.
    if (options_.child)
        options_.child->setMask(QRegion(coverPath(QRectF(rect()), options_.radius).toFillPolygon().toPolygon()));
}

void BookCover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRectF box(rect());
    // In a widget of 100 by 60 the cover becomes 48 by 60, centred with 26 on either side. In one
    // of 40 by 100 it becomes 40 by 50 and stays at the top.
    if (!options_.width) {
        // Keeps the ratio inside whatever box the layout gives.
        const double width = std::min(box.width(), box.height() * kCoverRatio);
        box = QRectF(box.left() + (box.width() - width) / 2, box.top(), width,
                     std::min(box.height(), width / kCoverRatio));
    }
    // One unit is kept free at the right and bottom for the shadow.
    paintCover(painter, box.adjusted(0, 0, -1, -1), options_.book, options_.radius, this, options_.decoration);
}

BookForTile::BookForTile(BillBookBean book, QWidget *parent)
    : QWidget(parent)
    , book_(std::move(book))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
}

QSize BookForTile::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The extra unit beside and below the cover is for its shadow. The name counts at its full
    // width, so at the hinted size it is not shortened.
    return QSize(int(std::ceil(kCoverWidth + 1 + kGap + metrics.horizontalAdvance(book_.name))),
                 int(std::ceil(std::max(kCoverHeight + 1, metrics.height()))));
}

void BookForTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double top = (height() - kCoverHeight - 1) / 2;
    BookCover::paintCover(painter, QRectF(0, top, kCoverWidth, kCoverHeight), book_, 4, this);
    painter.setPen(ZyContextExtensions::color87(this));
    painter.setFont(font());
    const QRectF text(kCoverWidth + 1 + kGap, 0, width() - kCoverWidth - 1 - kGap, height());
    // Shortens the name only when the layout gives the tile less width than its hint.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(book_.name, Qt::ElideRight, text.width()));
}

// Hands over to the other constructor, so both ways of making a feed set up the same
// subscriptions.
BookTotalsFeed::BookTotalsFeed(const QList<qint64> &bids, QObject *parent)
    : BookTotalsFeed(BookTotals::shared(bids), parent)
{
}

BookTotalsFeed::BookTotalsFeed(std::shared_ptr<BookTotals> totals, QObject *parent)
    : QObject(parent)
    , totals_(std::move(totals))
{
    // Without an open database this raises the state error, as every
    // query made on it does; a database being replaced delivers nothing.
    ChangeStream &changes = dbInstance().changeListener();
    if (changes.isClosed()) {
        // Set before leaving, so that scheduleRefresh and refreshNow do nothing on this feed. No
        // reading takes place, and cards keep their initial numbers.
        stopped_ = true;
        return;
    }
    connect(&changes, &ChangeStream::tableChanged, this, [this](const QString &table) {
        if (table == QLatin1String("bill_record"))
            scheduleRefresh();
    });
    // Only raises the flag; a refresh that is already queued still runs and finds it in
    // refreshNow.
    connect(&changes, &ChangeStream::closed, this, [this] { stopped_ = true; });
    // An event only leaves its note in the totals and queues nothing. The refresh comes from the
    // table change, and runs late enough to see the note.
    eventSubscription_ = AppEventBus::instance().listen<EventBill>(
        this, [this](const EventBill &event) { totals_->noteBillEvent(event); });
    // The first reading through the event loop, as a live query's.
    scheduleRefresh();
}

BookTotalsFeed::~BookTotalsFeed()
{
    // The bus's callback captures this, so it has to be cancelled before the feed is gone. The
    // connections to the change stream end by themselves with the QObject.
    AppEventBus::instance().cancel(eventSubscription_);
}

void BookTotalsFeed::scheduleRefresh()
{
    // After the events the loop holds already: the change notice of a write
    // comes before the bill event that names its bills.
    if (refreshQueued_ || stopped_)
        return;
    // Gathers a burst into one reading: ten writes before the loop runs queue a single refresh.
    refreshQueued_ = true;
    QMetaObject::invokeMethod(this, &BookTotalsFeed::refreshNow, Qt::QueuedConnection);
}

void BookTotalsFeed::refreshNow()
{
    // Cleared before the reading, so a change that arrives during it can queue the next one.
    refreshQueued_ = false;
    if (stopped_)
        return;
    try {
        // The first reading takes the shared totals as they were kept, up to
        // the writes since; another list sharing them may have read them.
        totals_->refresh();
        // An unchanged version ends the call without a signal, which spares the cards a needless
        // repaint. After a failed refresh, shown_ still holds the last version delivered.
        if (shown_ == totals_->version())
            return;
        shown_ = totals_->version();
    } catch (const std::exception &error) {
        // The cards keep what they showed; the next change reads everything.
        logError(QStringLiteral("book totals"), error);
        return;
    }
    // Set before the signal, so it already holds for the slots that run on it.
    read_ = true;
    Q_EMIT changed();
}

// Reads the totals object directly, without a copy of its own, so the answer reflects its latest
// refresh even if this feed has not signalled it yet.
BookTotal BookTotalsFeed::totalsOf(qint64 bid) const
{
    return totals_->totalOf(bid);
}

BookCardInList::BookCardInList(BillBookBean book, BookTotalsFeed *feed, QWidget *parent)
    : QWidget(parent)
    , book_(std::move(book))
{
    setObjectName(QStringLiteral("BookCardInList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A card outside a list makes a feed for its one book and owns it through ownFeed_. A feed
    // passed in is only referred to, so many cards can share one. A book without an id is looked
    // up as 0.
    if (!feed) {
        ownFeed_ = std::make_unique<BookTotalsFeed>(QList<qint64> {book_.bid.value_or(0)});
        feed = ownFeed_.get();
    }
    feed_ = feed;
    connect(feed, &BookTotalsFeed::changed, this, &BookCardInList::takeTotals);
    // A feed that has read already may not signal again until a bill changes, so its numbers are
    // taken at once. Otherwise the card waits for the first signal.
    if (feed->hasRead())
        takeTotals();
}

void BookCardInList::takeTotals()
{
    if (!feed_)
        return;
    const BookTotal totals = feed_->totalsOf(book_.bid.value_or(0));
    // Kept in the card, so that a repaint for another reason shows the same numbers.
    count_ = totals.count;
    income_ = totals.income;
    payout_ = totals.payout;
    update();
}

BookCardInList::~BookCardInList() = default;

QString BookCardInList::countText() const
{
    return translateCount(QStringLiteral("共 %s 笔账单"), count_, {QString::number(count_)});
}

QString BookCardInList::amountsText() const
{
    return translate(QStringLiteral("支")) + u' ' + NumExtension::numCurrencyWithCode(payout_) + QStringLiteral(" / ")
        + translate(QStringLiteral("收")) + u' ' + NumExtension::numCurrencyWithCode(income_);
}

QString BookCardInList::balanceText() const
{
    // Negative when more was paid out than came in: an income of 100 and a payout of 130 give -30.
    return NumExtension::numCurrencyWithCode(income_ - payout_);
}

QSize BookCardInList::sizeHint() const
{
    // Leaves 8 units above and below the cover. The width is only a suggestion, as the size policy
    // lets the card grow sideways.
    return QSize(340, int(kCoverHeight + 16));
}

void BookCardInList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ZyContextExtensions::popupBackgroundColor(this));
    painter.drawRoundedRect(card, 8, 8);
    const QRectF cover(12, (height() - kCoverHeight) / 2, kCoverWidth, kCoverHeight);
    BookCover::paintCover(painter, cover, book_, 8, this);

    QFont font = this->font();
    const double right = width() - 12;
    // The balance on the right.
    font.setPixelSize(18);
    font.setBold(true);
    const QString balance = balanceText();
    // Measured before the middle column is laid out, since that column gets whatever width the
    // balance leaves.
    const double balanceWidth = QFontMetricsF(font).horizontalAdvance(balance);
    painter.setFont(font);
    painter.setPen(ZyContextExtensions::color87(this));
    const QRectF balanceBox(right - balanceWidth, height() / 2.0 - 2, balanceWidth, 26);
    painter.drawText(balanceBox, Qt::AlignRight | Qt::AlignTop, balance);
    QFont small = this->font();
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(ZyContextExtensions::color54(this));
    painter.drawText(QRectF(right - 120, height() / 2.0 - 20, 120, 16), Qt::AlignRight | Qt::AlignBottom,
                     translate(QStringLiteral("结余")));

    // The name, the count and the amounts in the middle.
    const double left = cover.right() + 10;
    // With the right edge at 328, a balance 90 wide and a left edge of 80, 146 units remain. A
    // very long balance leaves 0 instead of a negative width.
    const double middleWidth = std::max(0.0, right - balanceWidth - 12 - left);
    QFont name = this->font();
    name.setPixelSize(16);
    name.setWeight(QFont::DemiBold);
    painter.setFont(name);
    painter.setPen(ZyContextExtensions::color87(this));
    QString tag;
    double tagWidth = 0;
    QFont tagFont = this->font();
    tagFont.setPixelSize(10);
    if (showsSystemTag()) {
        tag = translate(QStringLiteral("系统"));
        // The tag's width is needed before the name is shortened, so that both fit on one line.
        // The 8 units are 4 of padding on either side of the centred text.
        tagWidth = QFontMetricsF(tagFont).horizontalAdvance(tag) + 8;
    }
    const QString shown = QFontMetricsF(name).elidedText(book_.name, Qt::ElideRight, middleWidth - tagWidth - 4);
    const double nameWidth = QFontMetricsF(name).horizontalAdvance(shown);
    painter.drawText(QRectF(left, cover.top(), middleWidth, 22), Qt::AlignLeft | Qt::AlignVCenter, shown);
    if (!tag.isEmpty()) {
        // Placed after the name as shown, shortened or not, so the tag stays next to its last
        // letter.
        const QRectF tagBox(left + nameWidth + 4, cover.top() + 4, tagWidth, 14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::color12(this));
        painter.drawRoundedRect(tagBox, 3, 3);
        painter.setFont(tagFont);
        painter.setPen(ZyContextExtensions::color70(this));
        painter.drawText(tagBox, Qt::AlignCenter, tag);
    }
    painter.setFont(small);
    painter.setPen(ZyContextExtensions::color54(this));
    painter.drawText(QRectF(left, cover.top() + 24, middleWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, countText());
    QFont amounts = this->font();
    amounts.setPixelSize(10);
    painter.setFont(amounts);
    painter.setPen(ZyContextExtensions::color70(this));
    // The longest of the three lines, with two amounts in it, so it is shortened to the column
    // rather than cut off.
    painter.drawText(QRectF(left, cover.bottom() - 16, middleWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(amounts).elidedText(amountsText(), Qt::ElideRight, middleWidth));
}

BookButton::BookButton(BillBookBean book, QWidget *parent)
    : QWidget(parent)
    , book_(std::move(book))
{
    setObjectName(QStringLiteral("BookButton"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BookButton::sizeHint() const
{
    QFont font = this->font();
    font.setPixelSize(14);
    // Bounds the button's width: a short name still gets the minimum, and a name beyond the
    // maximum is shortened when painted.
    const double name = std::clamp(QFontMetricsF(font).horizontalAdvance(book_.name), kMinNameWidth, kMaxNameWidth);
    // From left to right: margin 8, cover, gap 6, name, gap 8, arrow 12, margin 8. paintEvent uses
    // the same distances, so a change here has to be made there too.
    return QSize(int(std::ceil(8 + BookForTile::kCoverWidth + 6 + name + 8 + 12 + 8)), int(kHeight));
}

void BookButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PageKit::fillRounded(painter, QRectF(rect()), ZyContextExtensions::buttonBackground(this), 8);
    const QRectF cover(8, (height() - BookForTile::kCoverHeight) / 2, BookForTile::kCoverWidth,
                       BookForTile::kCoverHeight);
    BookCover::paintCover(painter, cover, book_, 3, this);
    QFont font = this->font();
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(ZyContextExtensions::color54(this));
    const double nameLeft = cover.right() + 6;
    // At the hinted size this is the bounded name width from sizeHint again; the lower bound
    // guards a button that is squeezed narrower than its fixed parts.
    const double nameWidth = std::max(0.0, width() - nameLeft - 8 - 12 - 8);
    painter.drawText(QRectF(nameLeft, 0, nameWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(book_.name, Qt::ElideRight, nameWidth));
    AppIcons::paint(painter, QRectF(width() - 8 - 12, (height() - 12) / 2.0, 12, 12), AppIcon::arrowForwardIos,
                    ZyContextExtensions::color54(this), 12);
}
