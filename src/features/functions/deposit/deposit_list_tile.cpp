/*
 * Paints one deposit as a single widget that measures and places its own lines. The constructor
 * prepares the texts that do not depend on hidden amounts; showAmounts() and showRevenue() fill in
 * the others whenever the controller's flag or the shared revenue result changes. Changes that can
 * move a line go through relayout(), which drops the cached measures and geometry. geometryFor()
 * rebuilds them on demand and serves both the height queries and paintEvent(), so painting uses
 * the same rectangles that were measured. A tap opens the deposit's detail.
 */
#include "features/functions/deposit/deposit_list_tile.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/translation_service.h"
#include "core/db/beans/cash_display.h"
#include "core/db/beans/fixed_deposit_calculator.h"
#include "core/managers/cash_manager.h"
#include "features/functions/deposit/fixed_deposit_manager_controller.h"
#include "features/functions/deposit/fixed_deposit_manager_page.h"
#include "widgets/decorated_box.h"
#include "widgets/image_loader.h"
#include "widgets/masked_amount.h"
#include "widgets/text_styles.h"
#include "widgets/zy_card.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Without a configured colour, gains and losses both fall back to the theme's color87.
QColor incomeColor(const QWidget *place)
{
    return DataCenter::instance().incomeColor().value_or(ZyContextExtensions::color87(place));
}

QColor payoutColor(const QWidget *place)
{
    return DataCenter::instance().payoutColor().value_or(ZyContextExtensions::color87(place));
}

QString masked()
{
    return QString::fromUtf16(kMaskedAmountText);
}

// Changes only size and weight; the rest comes from `base`, so a font set on the tile reaches
// every line built from it.
QFont depositTileFont(const QFont &base, int size, int weight)
{
    QFont font = base;
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Inside the card (or the group's card), around the tile's lines.
const QMargins kDepositTilePadding(12, 10, 12, 10);
constexpr int kDepositTileLineGap = 6;
constexpr int kDepositTileIcon = 32;
constexpr int kDepositTileIconGap = 12;
constexpr int kDepositNameGap = 4;
constexpr int kDepositChipGap = 4;
// Added around the text when a chip is measured and taken off again when it is drawn, so a chip at
// its natural width gives the text exactly its measured box.
const QMargins kDepositChipPadding(6, 2, 6, 2);

// The box of a text as a label lays it out: a line of Chinese takes the
// fallback font's taller line, not the base font's. The tiles of a list
// share most of their texts (chips, labels, dates), so the boxes are kept.
QSize depositTextBox(const QFont &font, const QString &text)
{
    // Shared by all tiles and not locked, so this may run only on the GUI thread.
    static QHash<QString, QSize> known;
    // The separator character keeps the font's key and the text apart, so two different pairs do
    // not run together into one key.
    const QString key = font.key() + QChar(0x1f) + text;
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    const QFontMetrics metrics(font);
    // Empty text has no width but still a full line height, so a row measured with it does not
    // collapse.
    const QSize box = text.isEmpty()
        ? QSize(0, metrics.height())
        : metrics.boundingRect(QRect(0, 0, 100000, 1000), Qt::AlignLeft | Qt::AlignVCenter, text).size();
    // Emptied as a whole once it has passed 4000 entries, which bounds the memory; the texts in
    // use are simply measured again.
    if (known.size() > 4000)
        known.clear();
    known.insert(key, box);
    return box;
}

TextStyleData depositExpectedStyle(const QColor &color)
{
    return TextStyleData {12, 400, 0, color, QString()};
}

// Qt hands a fill of more than about a hundred spans to its thread pool and
// waits for the pool; on a busy machine waking those threads costs more than
// the fill, and a list paints a hundred cards of five fills each. The card
// is therefore painted in bands of a few device rows, each clipped at whole
// device rows: every pixel comes out as one fill would paint it.
void paintCardInBands(QPainter &painter, const QRect &area, const QRectF &card, const BoxDecoration &look)
{
    constexpr int kBandRows = 24;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Works in device rows, rounded outwards. QRect::bottom() is the last row inside, hence the +
    // 1: a height of 100 at ratio 1.5 gives 150 rows, painted as six bands of 24 and one of 6.
    const int firstRow = int(std::floor(area.top() * ratio));
    const int endRow = int(std::ceil((area.bottom() + 1) * ratio));
    for (int row = firstRow; row < endRow; row += kBandRows) {
        const double top = row / ratio;
        // Back to logical units for the painter, with the last band cut at the end row.
        const double bottom = std::min(row + kBandRows, endRow) / ratio;
        painter.save();
        painter.setClipRect(QRectF(area.left(), top, area.width(), bottom - top));
        // The full card is painted each time and only the clip moves, so corners, borders and
        // shadows join up across bands. Passing a band-sized card instead would round every band.
        DecoratedBox::paintDecoration(painter, card, look);
        painter.restore();
    }
}

} // namespace

// Where each part of the tile lies for one width; empty rectangles for the
// parts the deposit does not have.
struct DepositListTile::Geometry
{
    QRect card;
    QRect icon;
    QRect name;
    QRect principal;
    QList<QRect> chips;
    QRect expected;
    QRect revenueRow;
    QRect next;
    QRect endRow;
    int height = 0;
};

// Decides once which lines this deposit has and prepares their texts. The order matters at the
// end: showAmounts() needs the deposit, the flags and any known revenue, and its relayout()
// measures every text set before it.
DepositListTile::DepositListTile(RecycleBillBean deposit, FixedDepositManagerController *controller, bool inGroup,
                                 QWidget *parent)
    : ZyGestureDetector(nullptr, {}, HitTestBehavior::opaque, parent)
    , deposit_(DepositFigures::displayable(deposit))
    , controller_(controller)
    , inGroup_(inGroup)
{
    setObjectName(QStringLiteral("depositTile_%1").arg(deposit_.rbid.value_or(0)));
    setAccessibleName(deposit_.name.value_or(QString()));
    setOnTap([this] { openDetail(); });
    // The tile measures itself: an empty layout would answer its height.
    delete layout();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes a parent layout ask heightForWidth() rather than rely on the size hint's height.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    const FixedDepositExtra extra = deposit_.fixedDeposit();
    // Inside a group the card's header already shows the account's icon, so the tile looks up
    // none.
    if (!inGroup_) {
        cash_ = CashManager::instance().cashOfOrNull(extra.cid());
        if (cash_) {
            const ImageSource source = CashDisplay::iconProvider(*cash_);
            // A network icon may arrive after the first paint. Its box has a fixed size, so a
            // repaint is enough and no new layout is needed.
            if (source.kind == ImageSource::Kind::network) {
                iconKey_ = ImageLoader::keyOf(source);
                connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this](const QString &key) {
                    // The loader's signal reports every finished picture, so other keys are
                    // ignored.
                    if (key == iconKey_)
                        update();
                });
            }
        }
    }
    name_ = deposit_.name.value_or(QString());
    chips_ = DepositFigures::chipsOf(deposit_, this);
    // This flag splits the tile in two forms: a finished deposit shows revenue and settlement
    // date, an unfinished one its end date and days left, with expected interest and next payout
    // where they apply.
    finished_ = deposit_.state == 1;
    // Interest that is zero, or only a rounding remainder, gets no line.
    hasExpected_ = !finished_ && std::abs(FixedDepositCalculator::expectedInterest(deposit_)) >= 1e-10;
    if (finished_) {
        settledText_ = translateArgs(QStringLiteral("结算时间 %s"),
                                     {DepositFigures::mediumDate(DepositFigures::settledOn(deposit_))});
        // Without an rbid the deposit cannot be found in the shared result, so nothing is
        // subscribed.
        if (controller_ && deposit_.rbid) {
            // One query for every tile, not one per tile.
            const qint64 rbid = *deposit_.rbid;
            // A bill of one deposit re-reads every deposit's revenue: only the
            // tiles whose figure moved redraw it.
            controller_->currentRevenueQuery().listen(this, [this, rbid](const QHash<qint64, double> &all) {
                // A deposit missing from the result counts as zero revenue.
                const double value = all.value(rbid, 0.0);
                if (value == revenueValue_)
                    return;
                revenueValue_ = value;
                showRevenue();
            });
            // Only the value is set here; showAmounts() at the end of the constructor turns it
            // into text.
            if (const auto &known = controller_->lastRevenues())
                revenueValue_ = known->value(rbid, 0.0);
        }
    }
    // Type 2 gets no payout line. Types 1 and 2 label the end date as a renewal, the others as a
    // maturity.
    const int reinvest = DepositSettings::reinvestType(extra);
    if (!finished_ && reinvest != 2) {
        // Without a next date the text stays empty, and geometryFor() then reserves no line for
        // it.
        if (const std::optional<QDateTime> next = DepositFigures::nextPayoutDate(deposit_))
            nextText_ = translateArgs(QStringLiteral("下次派息 %s"), {DepositFigures::mediumDate(*next)});
    }
    if (!finished_) {
        const QString format
            = reinvest == 1 || reinvest == 2 ? QStringLiteral("续存日期 %s") : QStringLiteral("到期时间 %s");
        endText_ = translateArgs(format, {DepositFigures::mediumDate(DepositFigures::endDateOf(deposit_))});
        // Counted once, from the day the clock reports at construction; a new count comes with a
        // new tile.
        const int days = DepositFigures::daysLeft(deposit_, Clock::now().date());
        urgent_ = days <= kUrgentDays;
        daysText_ = translateArgs(QStringLiteral("剩余%s天"), {QString::number(days)});
    }
    showAmounts();
    if (controller_)
        controller_->showAmount.listen(this, [this](bool) { showAmounts(); });
}

DepositListTile::~DepositListTile() = default;

QColor DepositListTile::daysLeftColor() const
{
    return urgent_ ? QColor(Qt::red) : ZyContextExtensions::color54(this);
}

// Rewrites every text that holds an amount, then lays out again, because the principal's width
// decides how much room the name gets. Without a controller the amounts are always shown.
void DepositListTile::showAmounts()
{
    const bool shown = !controller_ || controller_->showAmount.get();
    const FixedDepositExtra extra = deposit_.fixedDeposit();
    principalMasked_ = !shown;
    principalText_ = shown ? DepositFigures::money(deposit_, extra.amount()) : masked();
    if (hasExpected_) {
        expectedText_ = translateArgs(
            QStringLiteral("预期收益 %s"),
            {shown ? DepositFigures::money(deposit_, FixedDepositCalculator::totalExpectedInterest(deposit_))
                   : masked()});
    }
    showRevenue();
    // The masked principal is set smaller, within the same line box.
    relayout();
}

// Also runs by itself when the revenue query delivers a new figure, so it reads the visibility
// flag again. Unfinished deposits have no such line.
void DepositListTile::showRevenue()
{
    if (!finished_)
        return;
    const bool shown = !controller_ || controller_->showAmount.get();
    const QString amount = shown ? DepositFigures::money(deposit_, std::abs(revenueValue_)) : masked();
    // The sign is carried by the wording, not the number: -12.5 reads as a loss of 12.5. Zero
    // takes the gain wording.
    revenueText_ = translateArgs(revenueValue_ >= 0 ? QStringLiteral("收益 %s") : QStringLiteral("亏损 %s"), {amount});
    revenueColor_ = revenueValue_ >= 0 ? incomeColor(this) : payoutColor(this);
    setAccessibleDescription(lineTexts().join(u'\n'));
    // The revenue line keeps its place whether it shows or not.
    update();
}

// Geometry is derived from the measures, so both caches must go together; keeping one would place
// new texts in old boxes. updateGeometry() then makes the parent layout ask for the height again.
void DepositListTile::relayout()
{
    measures_.reset();
    cached_.reset();
    cachedWidth_ = -1;
    setAccessibleDescription(lineTexts().join(u'\n'));
    updateGeometry();
    update();
}

void DepositListTile::changeEvent(QEvent *event)
{
    ZyGestureDetector::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::PaletteChange)
        relayout();
}

// Fills the cache on first use. The returned reference belongs to measures_ and must not be kept
// across a relayout().
const DepositListTile::Measures &DepositListTile::measures() const
{
    // Text is measured once per change of texts or fonts; the layouts ask
    // the tile's height at several widths per pass.
    if (measures_)
        return *measures_;
    auto m = std::make_shared<Measures>();
    // In a group the surrounding card brings the margin, so the tile adds none.
    m->margin = inGroup_ ? QMargins() : ZyCard::resolvedMargin(std::nullopt, this);
    const QFont base = font();
    const auto boxOf = &depositTextBox;
    const QFont small = depositTileFont(base, 12, 400);
    const TextStyleData shownStyle = DepositFigures::numberStyle(18, 600, QColor());
    m->nameHeight = boxOf(depositTileFont(base, 16, 600), name_).height();
    // The principal's line box is the shown amount's strut, also while the
    // smaller mask stands in it: hiding amounts never moves a line.
    m->principalHeight = buildStrutStyle(shownStyle).lineHeight(fontOfStyle(shownStyle, base));
    // Unlike the height, the width follows the text as actually drawn, mask included, which gives
    // the name the space a short mask leaves free.
    m->principalWidth = boxOf(fontOfStyle(DepositFigures::numberStyle(principalMasked_ ? 14 : 18, 600, QColor()), base),
                              principalText_)
                            .width();
    for (const DepositFigures::Chip &chip : chips_)
        m->chipSizes << boxOf(small, chip.text).grownBy(kDepositChipPadding);
    // Both texts share one row, so the taller one sets its height. The end date and the days left
    // below work the same way.
    m->revenueRowHeight = std::max(boxOf(small, revenueText_).height(), boxOf(small, settledText_).height());
    m->nextHeight = boxOf(small, nextText_).height();
    m->endRowHeight = std::max(boxOf(small, endText_).height(),
                               boxOf(depositTileFont(base, 12, urgent_ ? 700 : 400), daysText_).height());
    m->expectedHeight
        = buildStrutStyle(depositExpectedStyle(QColor())).lineHeight(fontOfStyle(depositExpectedStyle(QColor()), base));
    measures_ = std::move(m);
    return *measures_;
}

// Computes every rectangle from the measures and keeps the result for the last width asked. A
// query for another width replaces it, and painting at the real width then computes it afresh.
DepositListTile::Geometry DepositListTile::geometryFor(int width) const
{
    if (cached_ && cachedWidth_ == width)
        return *cached_;
    const Measures &m = measures();
    Geometry g;
    const int left = m.margin.left() + kDepositTilePadding.left();
    const int right = width - m.margin.right() - kDepositTilePadding.right();
    const int top = m.margin.top() + kDepositTilePadding.top();
    int x = left;
    if (!inGroup_) {
        g.icon = QRect(x, top, kDepositTileIcon, kDepositTileIcon);
        x += kDepositTileIcon + kDepositTileIconGap;
    }
    // The name and the principal share a line.
    const int nameRow = std::max(m.nameHeight, m.principalHeight);
    // The principal is placed first, flush right and centred in the row.
    g.principal
        = QRect(right - m.principalWidth, top + (nameRow - m.principalHeight) / 2, m.principalWidth, m.principalHeight);
    // The name takes what is left. If a long principal uses up the row, the width becomes 0 and
    // the name is not drawn.
    g.name = QRect(x, top, std::max(0, right - m.principalWidth - kDepositNameGap - x), nameRow);
    // The chips wrap under the name.
    const int chipsWidth = std::max(0, right - x);
    int chipX = 0;
    int chipY = top + nameRow + kDepositNameGap;
    int rowHeight = 0;
    for (const QSize &natural : m.chipSizes) {
        // A chip wider than the whole row is cut to the row's width.
        const int chipWidth = std::min(chipsWidth, natural.width());
        // A new row starts only when one already holds a chip, so an oversized chip cannot wrap
        // endlessly. With 200 to fill, chips of 90 and 80 sit at 0 and 94 and end at 174; one of
        // 60 would reach 238 and moves to the next row.
        if (chipX > 0 && chipX + kDepositChipGap + chipWidth > chipsWidth) {
            chipY += rowHeight + kDepositChipGap;
            chipX = 0;
            rowHeight = 0;
        } else if (chipX > 0) {
            chipX += kDepositChipGap;
        }
        g.chips.append(QRect(x + chipX, chipY, chipWidth, natural.height()));
        chipX += chipWidth;
        rowHeight = std::max(rowHeight, natural.height());
    }
    const int headColumn = nameRow + kDepositNameGap + rowHeight;
    int y = top + std::max(inGroup_ ? 0 : kDepositTileIcon, headColumn);
    // Each call takes the next full-width line and moves y past it, so the order of the calls
    // below is the order on screen and a skipped call leaves no gap. From y = 50, a height of 17
    // gives a line at 56 and leaves y at 73.
    const auto line = [&](int height) {
        y += kDepositTileLineGap;
        const QRect rect(left, y, std::max(0, right - left), height);
        y += height;
        return rect;
    };
    if (hasExpected_)
        g.expected = line(m.expectedHeight);
    if (finished_)
        g.revenueRow = line(m.revenueRowHeight);
    if (!nextText_.isEmpty())
        g.next = line(m.nextHeight);
    if (!finished_)
        g.endRow = line(m.endRowHeight);
    g.height = y + kDepositTilePadding.bottom() + m.margin.bottom();
    // The margin lies outside the card but counts towards the tile's height.
    g.card = QRect(0, 0, width, g.height).marginsRemoved(m.margin);
    cachedWidth_ = width;
    cached_ = std::make_shared<const Geometry>(g);
    return g;
}

int DepositListTile::heightForWidth(int width) const
{
    return geometryFor(width).height;
}

QSize DepositListTile::sizeHint() const
{
    // The hint's height belongs to the present width; the maximum tile width serves only while the
    // width is still zero.
    const int width = this->width() > 0 ? this->width() : DepositTileFlow::kMaxTileWidth;
    return {DepositTileFlow::kMaxTileWidth, geometryFor(width).height};
}

QSize DepositListTile::minimumSizeHint() const
{
    return {100, 0};
}

void DepositListTile::paintEvent(QPaintEvent *)
{
    const Geometry g = geometryFor(width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In a group DepositGroupCard supplies the card and the icon, so the tile paints just its
    // lines.
    if (!inGroup_) {
        ZyCardOptions look;
        paintCardInBands(painter, rect(), QRectF(g.card), ZyCard::resolvedDecoration(look, this));
        CashIconOptions icon;
        icon.cash = cash_;
        icon.size = kDepositTileIcon;
        CashIcon::paint(painter, QRectF(g.icon), icon);
    }
    const QFont base = font();
    const QColor text = palette().color(QPalette::WindowText);
    const QColor text54 = ZyContextExtensions::color54(this);
    const auto draw = [&painter](const QRect &rect, const QFont &font, const QColor &color, const QString &value,
                                 Qt::Alignment align = Qt::AlignLeft) {
        // Parts the deposit lacks have a default QRect, which is empty, so they drop out here
        // without a check at each call.
        if (rect.isEmpty() || value.isEmpty())
            return;
        painter.setFont(font);
        painter.setPen(color);
        if (align & Qt::AlignRight) {
            // As a label at the row's end: its own box, the text from its left.
            const int boxWidth = std::min(rect.width(), depositTextBox(font, value).width());
            // QRect::right() is the last column inside, hence the + 1: in a row from 0 to 199, a
            // text 60 wide starts at 140.
            painter.drawText(QRect(rect.right() + 1 - boxWidth, rect.top(), boxWidth, rect.height()),
                             int(Qt::AlignLeft | Qt::AlignVCenter), value);
            return;
        }
        painter.drawText(rect, int(align | Qt::AlignVCenter), value);
    };
    draw(g.name, depositTileFont(base, 16, 600), text, name_);
    // Font size must match the one used in measures(), otherwise the text would not fit its box.
    draw(g.principal, fontOfStyle(DepositFigures::numberStyle(principalMasked_ ? 14 : 18, 600, QColor()), base), text,
         principalText_);
    const QFont chipFont = depositTileFont(base, 12, 400);
    for (int i = 0; i < chips_.size() && i < g.chips.size(); ++i) {
        const DepositFigures::Chip &chip = chips_.at(i);
        const QRect box = g.chips.at(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorExt::withSafeOpacity(chip.color, 0.05));
        // The faint fill goes under the text, which uses a darkened form of the same colour.
        painter.drawRoundedRect(QRectF(box), 4, 4);
        draw(box.marginsRemoved(kDepositChipPadding), chipFont, ColorExt::darkenColor(chip.color), chip.text);
    }
    const QFont small = depositTileFont(base, 12, 400);
    if (hasExpected_)
        draw(g.expected, fontOfStyle(depositExpectedStyle(text54), base), text54, expectedText_);
    if (finished_) {
        // A revenue that is not to be shown leaves its place blank; the settlement date keeps its
        // spot at the right of the same row.
        if (revenueShown())
            draw(g.revenueRow, small, revenueColor_, revenueText_);
        draw(g.revenueRow, small, text54, settledText_, Qt::AlignRight);
    }
    draw(g.next, small, text54, nextText_);
    if (!finished_) {
        // End date and days left share one rectangle, drawn from opposite ends.
        draw(g.endRow, small, text54, endText_);
        draw(g.endRow, depositTileFont(base, 12, urgent_ ? 700 : 400), daysLeftColor(), daysText_, Qt::AlignRight);
    }
}

// Supplies the accessible description, since the painted lines are no widgets a screen reader
// could visit.
QStringList DepositListTile::lineTexts() const
{
    QStringList texts {name_, principalText_};
    for (const DepositFigures::Chip &chip : chips_)
        texts << chip.text;
    if (hasExpected_)
        texts << expectedText_;
    if (revenueShown())
        texts << revenueText_;
    texts << settledText_ << nextText_ << endText_ << daysText_;
    // Qt treats null and empty strings as equal, so this removes all lines that do not apply to
    // the deposit's state.
    texts.removeAll(QString());
    return texts;
}

void DepositListTile::openDetail()
{
    // Passes on the tile's own copy, already run through displayable() in the constructor.
    DepositPages::openDetail(this, deposit_);
}
