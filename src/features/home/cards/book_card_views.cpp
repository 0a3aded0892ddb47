/*
 * Draws two kinds of book banner over one base, which resolves the book and its period in the
 * constructor and then follows that period's totals. Painting reads the latest query results, so
 * it has to cope with results that are not in yet. One banner paints its figures itself; the other
 * leaves a gap for its large number, which a child widget fills. That second banner also follows
 * the budget and the spending, and a left tap in the area recorded by its last paint edits the
 * budget instead of going to the base handler.
 */
#include "features/home/cards/book_card_views.h"

#include "app/app_button_style.h"
#include "app/data_center.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/beans/home/cards/book_cards.h"
#include "core/beans/home/param/time_param.h"
#include "core/beans/home/param/value_params.h"
#include "core/managers/bill_controller.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "features/home/cards/budget_card_views.h"
#include "features/home/cards/card_hooks.h"
#include "widgets/app_icons.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/masked_amount.h"
#include "widgets/number_animation.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include <chrono>
#include <cmath>

namespace {

// Painting, the settle button and the big figure's geometry all use this inset, so a change moves
// them together.
constexpr double kBannerInset = 12;
// paintContent() leaves a gap of this height and resizeEvent() puts big_ into it; both have to use
// the same value.
constexpr int kBigFigureHeight = 30;

QVariant bookKey(const std::optional<QDateTime> &instant)
{
    return CardLiveQueries::instantKey(instant);
}

// The page is reached through a hook that may be unset; the missing page is then reported and
// nothing opens.
void openBookSettings(QWidget *context, qint64 bid)
{
    if (const auto &open = cardHooks().openBookSettings)
        open(context, bid);
    else
        reportMissingCardPage("the book settings page");
}

// Called while the base class is still being constructed, so it works from the card and not from a
// derived view. A card whose type is not book3 is cast to BookCard unchecked, so a third card
// class must not reach this function.
TimeEnum timeOf(const BaseCard &card)
{
    if (card.type() == CardType::book3)
        return static_cast<const Book3Card &>(card).time()->value();
    return static_cast<const BookCard &>(card).time()->value();
}

} // namespace

// ---- the banner ----

BookBannerCardView::BookBannerCardView(const BaseCard &card, const CardBuildArgs &args, QWidget *parent)
    : FigureCardView(card, args, parent)
    , book_(BookManager::instance().bookOf(card.bid()))
    , range_(TimeParam(timeOf(card)).dateRange(std::nullopt, book_.startDay()))
    , totals_(this)
{
    // The initialisers above rely on declaration order: book_ has to stay ahead of range_, which
    // is computed from book_.startDay().
    IncomeQuery query;
    query.where.bids = {card.bid()};
    query.where.begin = range_.start;
    query.where.end = range_.end;
    // figures() takes just the first row as the total of the whole period, so the result must not
    // be split into groups.
    query.groupEnable = false;
    // The key lists what the query depends on: the book and both ends of the range. The lambda
    // holds its own copy of the query, because the local one is gone once the constructor returns.
    totals_.follow({card.bid(), bookKey(range_.start), bookKey(range_.end)},
                   [query] { return BillController::instance().queryIncomeStream(query); });
    QPointer<BookBannerCardView> self(this);
    setTapAction([self] {
        if (self)
            openBookSettings(self, self->card_.bid());
    });
}

// Tells two empty cases apart: nullopt while no result has arrived, and a default row when the
// result has no rows.
std::optional<SQLIncomeBean> BookBannerCardView::figures() const
{
    const auto &rows = totals_.value();
    if (!rows)
        return std::nullopt;
    return rows->isEmpty() ? SQLIncomeBean() : rows->first();
}

FigureCardBackground BookBannerCardView::coverBackground() const
{
    FigureCardBackground result;
    result.picture = BookCover::coverSource(book_);
    result.darkenInDark = false;
    return result;
}

FigureCardBackground BookBannerCardView::background() const
{
    return coverBackground();
}

// ---- three figures ----

Book3CardView::Book3CardView(const Book3Card &card, const CardBuildArgs &args, QWidget *parent)
    : BookBannerCardView(card, args, parent)
{
    setObjectName(QStringLiteral("book3CardView"));
    // A book without a type counts as 0 and gets no button. Returning here leaves settle_ null,
    // which placeSettle() checks for.
    if (book_.bookType.value_or(0) != 1)
        return;
    const QColor color = card.color()->color();
    auto *label = new QLabel(translate(QStringLiteral("结算")));
    PageKit::style(label, PageKit::TextLook {.size = 12, .weight = QFont::DemiBold});
    ZyButtonStyle style;
    style.restFill = ColorExt::withSafeOpacity(color, 0.2);
    style.text = color;
    style.shape = ZyButtonStyle::Shape::stadium;
    style.padding = QMargins(12, 0, 12, 0);
    ZyTextButtonOptions options;
    options.style = style;
    options.height = 26;
    QPointer<Book3CardView> self(this);
    // In configuration mode the callback stays empty and the button ignores the mouse, so it is
    // visible but clicks go to the card beneath it.
    std::function<void()> onSettle;
    if (!args.config) {
        onSettle = [self] {
            if (!self)
                return;
            if (const auto &open = cardHooks().openSettlement)
                open(self, self->card_.bid());
            else
                reportMissingCardPage("the settlement page");
        };
    }
    settle_ = new ZyTextButton(label, onSettle, options, this);
    settle_->setObjectName(QStringLiteral("book3SettleButton"));
    if (args.config)
        settle_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

const Book3Card &Book3CardView::book3() const
{
    return static_cast<const Book3Card &>(card_);
}

QString Book3CardView::sourceValue(const std::optional<SQLIncomeBean> &row, qint64 source)
{
    // No row means the totals have not arrived. An unset source is passed in as 0 and reaches the
    // default branch, so it shows the same mark.
    if (!row)
        return QStringLiteral("？");
    switch (source) {
    case 1:
        return NumExtension::numCurrencyWithCode(row->payout);
    case 2:
        return NumExtension::numCurrencyWithCode(row->income);
    case 3:
        return NumExtension::numCurrencyWithCode(row->income - row->payout);
    case 4:
        return QString::number(row->count);
    default:
        return QStringLiteral("？");
    }
}

QString Book3CardView::titleText() const
{
    const std::shared_ptr<const TimeParam> param = book3().time();
    const TimeParam &time = *param;
    switch (time.value()) {
    case TimeEnum::year:
        return QString::number(Clock::now().date().year());
    case TimeEnum::month: {
        // The month is that of the range's start, not today's: in a range from 3.15 to 4.14, the
        // 2nd of April still shows March. Today is used when the range has no start.
        const QDate first = range_.start ? range_.start->date() : Clock::now().date();
        QString month = formatDateSkeleton(first, QStringLiteral("MMM"), DataCenter::instance().languageCode());
        // unitText() supplies the month word separately, so "3月" is cut to "3" here; a name such
        // as "Mar" has nothing to remove.
        return month.remove(QStringLiteral("月"));
    }
    case TimeEnum::all:
        return translate(QStringLiteral("总"));
    default:
        return time.displayName();
    }
}

QString Book3CardView::unitText() const
{
    switch (book3().time()->value()) {
    case TimeEnum::year:
        return translate(QStringLiteral("年1"));
    case TimeEnum::month:
        return translate(QStringLiteral("月1"));
    default:
        return QString();
    }
}

// nullopt means the source was never set, which differs from a stored 0: sourceEnabled() hides 0
// in both modes but shows an unset source in configuration mode. An index other than 1 or 2 is
// read as the third source.
std::optional<qint64> Book3CardView::sourceOf(int index) const
{
    std::shared_ptr<const DataSourceParam> param;
    if (index == 1)
        param = book3().source1Param();
    else if (index == 2)
        param = book3().source2Param();
    else
        param = book3().source3Param();
    if (!param)
        return std::nullopt;
    return param->value();
}

bool Book3CardView::sourceEnabled(int index) const
{
    const std::optional<qint64> source = sourceOf(index);
    return source ? *source != 0 : isConfig();
}

QString Book3CardView::sourceName(int index) const
{
    if (const std::optional<qint64> source = sourceOf(index))
        return DataSourceParam(*source).displayName();
    return QString();
}

// Works from the bottom up: the row with sources 2 and 3 is painted first, because its height is
// needed to place the label and large figure of source 1.
void Book3CardView::paintContent(QPainter &painter, const QRectF &box)
{
    const QColor color = book3().color()->color();
    const QColor labelColor = ColorExt::withSafeOpacity(color, 0.8);
    const double scale = desktopFontScale();
    const QRectF inner = box.adjusted(kBannerInset, kBannerInset, -kBannerInset, -kBannerInset);
    const QString title = titleText();
    const QString unit = unitText();
    const QFont labelFont = textFont(int(std::round(12 * scale)), QFont::Bold);
    // The label of a source: its registered title in configuration mode
    // while unset; else its name, led by the period when nothing before it
    // carries the period.
    const auto labelRuns = [&](int index, bool leading, bool spaced) -> QList<FigureText> {
        if (!sourceOf(index)) {
            // The empty first entry lets index, which runs from 1 to 3, be used directly.
            static const char *const kTitles[] = {"", "数据源1", "数据源2", "数据源3"};
            return {{translate(QString::fromUtf8(kTitles[index])), labelFont, labelColor}};
        }
        if (!leading)
            return {{sourceName(index), labelFont, labelColor}};
        // With title "4" and a unit "u" the label starts "4 u · " when spaced and "4u · " when
        // not; without a unit it starts "4 · ".
        const QString joint = unit.isEmpty()
            ? QStringLiteral(" · ")
            : (spaced ? QStringLiteral(" ") : QString()) + unit + QStringLiteral(" · ");
        const QFont titleFont = index == 1 ? numberFont(int(std::round(20 * scale)), QFont::Bold) : labelFont;
        return {{title, titleFont, labelColor}, {joint + sourceName(index), labelFont, labelColor}};
    };
    const auto value = [&](int index, const QFont &font) {
        return FigureText {amountTextAt(this, sourceValue(figures(), sourceOf(index).value_or(0))), font, color};
    };
    // "Income 0.00" in languages written with spaces, "收入0.00" in Chinese.
    const auto labelled = [&](int index, bool leading, const QFont &font) {
        QList<FigureText> runs = labelRuns(index, leading, false);
        // labelRuns() returns at least one run on each of its paths, so last() is valid here.
        if (const QString separator = figureSeparatorAfter(runs.last().text); !separator.isEmpty())
            runs.append({separator, font, color});
        runs.append(value(index, font));
        return runs;
    };
    const bool show1 = sourceEnabled(1);
    const bool show2 = sourceEnabled(2);
    const bool show3 = sourceEnabled(3);
    const QFont bigFont = numberFont(int(book3().fontSizeParam()->value()), QFont::Bold);
    const QFont smallFont = numberFont(12, QFont::Bold);
    QList<FigureText> row;
    // The first visible source carries the period: source 2 when 1 is hidden, source 3 when both
    // are. This keeps the period from appearing twice on the card.
    if (show2)
        row += labelled(2, !show1, smallFont);
    if (show3) {
        if (!row.isEmpty())
            row.append({QStringLiteral("   "), smallFont, color});
        row += labelled(3, !show1 && !show2, smallFont);
    }
    const CardAlign align = book3().align()->value();
    const Qt::Alignment side = align == CardAlign::centerRight ? Qt::AlignRight
        : align == CardAlign::center                           ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
    // Stays 0 when sources 2 and 3 are both hidden, which leaves the full height to source 1.
    double rowHeight = 0;
    if (!row.isEmpty())
        rowHeight = paintRuns(painter, inner, side | Qt::AlignBottom, row).height();
    if (!show1)
        return;
    const QList<FigureText> label = labelRuns(1, true, true);
    const FigureText figure = value(1, bigFont);
    double labelHeight = 0;
    // The label can mix two font sizes, so its tallest run sets the line height.
    for (const FigureText &run : label)
        labelHeight = std::max(labelHeight, QFontMetricsF(run.font).height());
    const double figureHeight = QFontMetricsF(bigFont).height();
    double top = inner.top();
    // With an inner height of 100, a row of 15, a label of 16 and a figure of 40, center starts
    // 14.5 below the inner top, centerRight starts 29 below it and rests on the row, and other
    // alignments start at the top.
    if (align == CardAlign::center)
        top = inner.top() + (inner.height() - rowHeight - labelHeight - figureHeight) / 2;
    else if (align == CardAlign::centerRight)
        top = inner.bottom() - rowHeight - labelHeight - figureHeight;
    paintRuns(painter, QRectF(inner.left(), top, inner.width(), labelHeight), side | Qt::AlignBottom, label);
    paintText(painter, QRectF(inner.left(), top + labelHeight, inner.width(), figureHeight), side | Qt::AlignVCenter,
              figure);
}

void Book3CardView::placeSettle()
{
    if (!settle_)
        return;
    const QSize size = settle_->sizeHint();
    const int inset = int(kBannerInset);
    // The button takes a corner that depends on the text's alignment. On a 300 by 100 card, a 60
    // by 26 button sits at (228, 62) by default, at (228, 12) for center and at (12, 62) for
    // centerRight.
    QPoint at(width() - inset - size.width(), height() - inset - size.height());
    const CardAlign align = book3().align()->value();
    if (align == CardAlign::center)
        at.setY(inset);
    else if (align == CardAlign::centerRight)
        at.setX(inset);
    settle_->setGeometry(QRect(at, size));
}

void Book3CardView::resizeEvent(QResizeEvent *event)
{
    BookBannerCardView::resizeEvent(event);
    placeSettle();
}

// ---- the large figure ----

BookCardView::BookCardView(const BookCard &card, const CardBuildArgs &args, QWidget *parent)
    : BookBannerCardView(card, args, parent)
    , budgetType_(card.time()->budgetType())
    , budgetRow_(this)
    , spent_(this)
{
    setObjectName(QStringLiteral("bookCardView"));
    TextStyleData style;
    style.size = 22;
    style.weight = QFont::DemiBold;
    style.color = textColor();
    big_ = new NumberAnimation(std::chrono::milliseconds(500), style, 0, {}, this);
    ThemeFollow::useNumberFont(big_);
    // Lets a tap on the number through to this view, whose mouseReleaseEvent() compares the
    // position with budgetBox_.
    big_->setAttribute(Qt::WA_TransparentForMouseEvents);

    const BudgetManager manager(true, card.bid(), budgetType_);
    QPointer<BookCardView> self(this);
    // The callback is set before follow(), so that no result can arrive ahead of it.
    budgetRow_.onChanged([self] {
        if (!self)
            return;
        const auto &row = self->budgetRow_.value();
        // There are two levels of absence here, no result yet and a result saying there is no
        // budget. Both end up as an empty budget_.
        self->budget_ = row ? *row : std::nullopt;
        self->refreshBig();
    });
    budgetRow_.follow({card.bid(), budgetType_}, [manager] { return manager.bookBudget(); });
    // Spending has its own query over the same range as totals_; remain() uses this one and not
    // the payout of the totals.
    BillWhereFilter spent;
    spent.bids = {card.bid()};
    spent.income = 2;
    spent.begin = range_.start;
    spent.end = range_.end;
    spent_.onChanged([self] {
        if (self)
            self->refreshBig();
    });
    spent_.follow({card.bid(), bookKey(range_.start), bookKey(range_.end)},
                  [spent] { return BillController::instance().queryAmount(spent, BillSql::netAmountTotal); });
    totals_.onChanged([self] {
        if (self)
            self->refreshBig();
    });
    // totals_ has been followed since the base constructor, before its callback was set above, so
    // this call picks up whatever is already there. It also decides whether big_ is visible at
    // first.
    refreshBig();
}

QColor BookCardView::textColor() const
{
    // The book's own text colour wins. Without one, the text is white over a cover picture and
    // otherwise black at 222 of 255, about 87% opacity.
    if (book_.foreColor)
        return *book_.foreColor;
    return BookCover::coverSource(book_) ? QColor(Qt::white) : QColor(0, 0, 0, 222);
}

double BookCardView::remain() const
{
    // Missing values count as 0: until the spending arrives the whole budget remains, and without
    // a budget the result is minus the spending. A budget of 1000 with 1200 spent gives -200.
    const auto &spent = spent_.value();
    const double used = spent && *spent ? **spent : 0;
    return (budget_ ? budget_->amount : 0) - used;
}

BookCardView::Layout BookCardView::layout() const
{
    // The budget is the big figure in case 4 and the second small one in case 5 and the default.
    // paintContent() chooses the tap area from these positions.
    switch (static_cast<const BookCard &>(card_).dataSourceParam()->value()) {
    case 1:
        return {Figure::payout, Figure::income, Figure::balance};
    case 2:
        return {Figure::balance, Figure::payout, Figure::income};
    case 3:
        return {Figure::income, Figure::payout, Figure::balance};
    case 4:
        return {Figure::budget, Figure::income, Figure::payout};
    case 5:
        return {Figure::payout, Figure::balance, Figure::budget};
    default:
        return {Figure::payout, Figure::income, Figure::budget};
    }
}

double BookCardView::valueOf(Figure figure) const
{
    // Until the totals arrive, the figures are those of a default row, not a question mark as on
    // the three-figure card.
    const SQLIncomeBean row = figures().value_or(SQLIncomeBean());
    switch (figure) {
    case Figure::payout:
        return row.payout;
    case Figure::income:
        return row.income;
    case Figure::balance:
        return row.income - row.payout;
    case Figure::budget:
        return remain();
    }
    return 0;
}

QString BookCardView::labelOf(Figure figure) const
{
    switch (figure) {
    case Figure::payout:
        return translate(QStringLiteral("支出"));
    case Figure::income:
        return translate(QStringLiteral("收入"));
    case Figure::balance:
        return translate(QStringLiteral("结余"));
    case Figure::budget:
        if (!budget_)
            return translate(QStringLiteral("预算"));
        {
            // Chinese runs the two words together; other languages want a space.
            const QString state = remain() >= 0 ? translate(QStringLiteral("可用")) : translate(QStringLiteral("超支"));
            const QString head = translate(QStringLiteral("预算"));
            // The first character of the state word decides: "可" is U+53EF, above the limit, so no
            // space is added, while a Latin letter lies below it and gets one.
            const bool spaced = !state.isEmpty() && state.front().unicode() < 0x2E80;
            return head + (spaced ? QStringLiteral(" ") : QString()) + state;
        }
    }
    return QString();
}

QString BookCardView::smallText(Figure figure) const
{
    if (figure != Figure::budget)
        return labelOf(figure) + QLatin1Char(' ')
            + amountTextAt(this, NumExtension::numCurrencyWithCode(valueOf(figure)));
    // No number follows while there is no budget; paintContent() appends an edit glyph when this
    // text is the second figure.
    if (!budget_)
        return translate(QStringLiteral("预算")) + QLatin1Char(' ');
    // The word stands for the sign, so an overspend of 200 is printed as a positive 200 after
    // "超支". A remainder of 0 counts as available.
    const double left = remain();
    if (left >= 0)
        return translate(QStringLiteral("可用")) + QLatin1Char(' ')
            + amountTextAt(this, NumExtension::numCurrencyWithCode(left));
    return translate(QStringLiteral("超支")) + QLatin1Char(' ')
        + amountTextAt(this, NumExtension::numCurrencyWithCode(std::abs(left)));
}

void BookCardView::refreshBig()
{
    const Figure big = layout().big;
    // paintContent() applies the same test before it draws "未设置" in the gap. The two must agree,
    // or the text and the number would overlap or both be absent.
    const bool unset = big == Figure::budget && (!budget_ || std::abs(budget_->amount) < 1e-6);
    big_->setVisible(!unset);
    big_->setValue(valueOf(big));
    // The labels and small figures are painted by this view and not by big_, so they need a
    // repaint of their own.
    update();
}

void BookCardView::paintContent(QPainter &painter, const QRectF &box)
{
    const QColor ink = textColor();
    const double scale = desktopFontScale();
    const QRectF inner = box.adjusted(kBannerInset, kBannerInset, -kBannerInset, -kBannerInset);
    const Layout figures = layout();
    // The headline word of the period.
    QString headline;
    QString unit;
    int titleSize = 20;
    int titleWeight = QFont::DemiBold;
    switch (static_cast<const BookCard &>(card_).time()->value()) {
    case TimeEnum::year:
        headline = QString::number(Clock::now().date().year());
        unit = translate(QStringLiteral("年"));
        break;
    case TimeEnum::month:
        headline = QString::number((range_.start ? range_.start->date() : Clock::now().date()).month());
        unit = translate(QStringLiteral("月"));
        break;
    case TimeEnum::weekly:
        headline = translate(QStringLiteral("本周"));
        titleSize = 16;
        titleWeight = QFont::Normal;
        break;
    default:
        headline = translate(QStringLiteral("总"));
        titleWeight = QFont::Normal;
        break;
    }
    const FigureText small1 {smallText(figures.first), textFont(12, QFont::DemiBold), ink};
    const FigureText small2 {smallText(figures.second), textFont(12, QFont::DemiBold), ink};
    QList<FigureText> smallRow {small1, {QStringLiteral("  "), small1.font, ink}, small2};
    const auto glyph = [&](double size) {
        return FigureText {AppIcons::glyph(AppIcon::edit), AppIcons::font(size), ink};
    };
    if (figures.second == Figure::budget && !budget_)
        smallRow.append(glyph(16));
    // The small row goes first because the rest is stacked on its height: with an inner bottom of
    // 108 and a row of 16, the gap for the big figure runs from 62 to 92 and the headline ends at
    // 62.
    const double smallHeight = paintRuns(painter, inner, Qt::AlignRight | Qt::AlignBottom, smallRow).height();
    const QRectF figureBox(inner.left(), inner.bottom() - smallHeight - kBigFigureHeight, inner.width(),
                           kBigFigureHeight);
    const QList<FigureText> line {{headline, numberFont(int(std::round(titleSize * scale)), titleWeight), ink},
                                  {unit + QStringLiteral(" · ") + labelOf(figures.big),
                                   textFont(int(std::round(12 * scale)), QFont::DemiBold), ink}};
    paintRuns(painter, QRectF(inner.left(), inner.top(), inner.width(), figureBox.top() - inner.top()),
              Qt::AlignRight | Qt::AlignBottom, line);
    // Cleared on each paint, so a layout without a budget leaves no old tap area behind; an empty
    // rectangle contains no point.
    budgetBox_ = QRectF();
    if (figures.big == Figure::budget) {
        budgetBox_ = figureBox;
        if (!budget_ || std::abs(budget_->amount) < 1e-6)
            paintRuns(painter, figureBox, Qt::AlignRight | Qt::AlignVCenter,
                      {{translate(QStringLiteral("未设置")), textFont(12, QFont::DemiBold), ink}, glyph(14)});
    } else if (figures.second == Figure::budget || figures.first == Figure::budget) {
        // The area spans the whole bottom row, so a tap on the other small figure opens the budget
        // dialog too.
        budgetBox_ = QRectF(inner.left(), inner.bottom() - smallHeight, inner.width(), smallHeight);
    }
}

void BookCardView::resizeEvent(QResizeEvent *event)
{
    BookBannerCardView::resizeEvent(event);
    const QRectF inner = QRectF(rect()).adjusted(kBannerInset, kBannerInset, -kBannerInset, -kBannerInset);
    // Repeats the stacking of figureBox in paintContent(), with the row height taken from the same
    // font as the small texts. Changing that font or the order there means changing it here.
    const double smallHeight = QFontMetricsF(textFont(12, QFont::DemiBold)).height();
    const QSize size = big_->sizeHint();
    big_->setGeometry(int(inner.right() - size.width()), int(inner.bottom() - smallHeight - kBigFigureHeight),
                      size.width(), kBigFigureHeight);
}

void BookCardView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !isConfig() && budgetBox_.contains(event->position())) {
        event->accept();
        // The returned task is dropped on purpose of no result being needed; a QCoro task starts
        // at once and carries on without its handle.
        editBudget();
        return;
    }
    BookBannerCardView::mouseReleaseEvent(event);
}

QCoro::Task<> BookCardView::editBudget()
{
    // The view can be destroyed while the dialog is open, so self is tested before any member is
    // used after the wait.
    QPointer<BookCardView> self(this);
    NumberDialogRequest request;
    request.title = budgetTitle(budgetType_);
    request.placeholder = translate(QStringLiteral("请输入预算金额"));
    QCoro::Task<std::optional<double>> asking = showNumberDialog(request);
    const std::optional<double> value = co_await asking;
    // Zero is accepted and saved, but refreshBig() then treats the budget as unset and hides the
    // big figure.
    if (!self || !value || !std::isfinite(*value) || *value < 0)
        co_return;
    // An existing budget is copied whole, so that only its amount changes; a new one needs its
    // book, type and date filled in first. budget_ is read after the dialog closes, so a row that
    // arrived meanwhile is used.
    BudgetBean budget;
    if (self->budget_) {
        budget = *self->budget_;
    } else {
        budget.bid = self->card_.bid();
        budget.type = self->budgetType_;
        budget.date = cardBudgetDate(budget.type, budget.bid);
    }
    budget.amount = *value;
    const BudgetManager manager(true, budget.bid, budget.type);
    try {
        QCoro::Task<BudgetBean> saving = manager.createOrUpdateBudget(budget);
        // Nothing after this wait touches the view, so it may be gone by the time the save ends.
        // budget_ is not assigned here; the budgetRow_ callback does that.
        co_await saving;
    } catch (const std::exception &error) {
        logError(QStringLiteral("book card budget"), error);
        showToast(translate(QStringLiteral("保存失败")));
        // Leaving here keeps the success message from following the failure message.
        co_return;
    }
    showToast(translate(QStringLiteral("设置成功")));
}
