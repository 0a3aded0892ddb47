/*
 * Shows one budget as a title row with its amount, a progress ring, the spent and remaining
 * figures and, for some types, average lines. prepare() derives the book, period and options from
 * the budget, and the title row and the statistics query are built from those results, so it has
 * to run first. Each snapshot of the query goes to showStatistics(), which fills the one Content
 * widget and keeps the figures for the tip and for theme changes. Editing the amount goes through
 * a dialog and the budget manager, then back in through setBudget(), which repeats the preparation
 * and re-keys the query.
 */
#include "widgets/budget_widget.h"
#include "widgets/budget_statistics_tip.h"
#include "widgets/masked_amount.h"
#include "widgets/theme_follow.h"

#include "app/app_button_style.h"
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "core/managers/budget_manager.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/keyed_async_builder.h"
#include "widgets/material_colors.h"
#include "widgets/place_theme.h"
#include "widgets/progress_ring.h"
#include "widgets/styled_font.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Shared by the title, the amount button or label and the row itself, so these stay aligned
// whichever form the amount takes.
constexpr int kTitleRowHeight = 30;
constexpr int kRingRadius = 28;
constexpr int kRingLineWidth = 6;
constexpr int kRuleHeight = 20;

// One opener for the whole process, returned by reference so that the setter writes the very
// object openStatisticsTip() reads. It starts empty, which selects the built-in tip.
Budget::StatisticsTipOpener &tipOpener()
{
    static Budget::StatisticsTipOpener opener;
    return opener;
}

// The number style is read from the theme on each call, so widgets that ask for the font while
// painting or measuring pick up a changed number font.
QFont numberFont(int pixelSize, QFont::Weight weight)
{
    return styledFont(AppTheme::instance().numberStyle(), pixelSize, weight);
}

QColor dividerAt(const QWidget *place)
{
    return standardThemeAt(place).divider;
}

// The title and, a little lower, the period it covers.
class TitleText : public QWidget
{
public:
    TitleText(QString title, QString date, QWidget *parent)
        : QWidget(parent)
        , title_(std::move(title))
        , date_(std::move(date))
    {
        // Clicks fall through to the gesture detector that wraps the whole row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setColors(const QColor &title, const QColor &date)
    {
        titleColor_ = title;
        dateColor_ = date;
        update();
    }

    // Measures the same parts that paintEvent() lays out: the title, a gap of 5 and the date. The
    // sum is rounded up so that a fraction of a pixel never forces an ellipsis: 40.3 + 5 + 60.2 =
    // 105.5 gives 106.
    QSize sizeHint() const override
    {
        double width = QFontMetricsF(titleFont()).horizontalAdvance(title_);
        if (!date_.isEmpty())
            width += 5 + QFontMetricsF(dateFont()).horizontalAdvance(date_);
        return {int(std::ceil(width)), kTitleRowHeight};
    }
    // A minimum width of 0 lets the layout squeeze the title in favour of the amount beside it;
    // the painting then elides the text.
    QSize minimumSizeHint() const override { return {0, kTitleRowHeight}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QFont title = titleFont();
        const double titleWidth = QFontMetricsF(title).horizontalAdvance(title_);
        painter.setFont(title);
        painter.setPen(titleColor_);
        const QRectF box(rect());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(title).elidedText(title_, Qt::ElideRight, box.width()));
        // The title has priority. In a box 100 wide, a title of 96 plus the gap makes 101, so the
        // date is left out rather than drawn in no space.
        if (date_.isEmpty() || titleWidth + 5 >= box.width())
            return;
        painter.setFont(dateFont());
        painter.setPen(dateColor_);
        // Only the top edge moves down by 4, so the vertically centred date sits 2 lower than the
        // title.
        const QRectF dateBox = box.adjusted(titleWidth + 5, 4, 0, 0);
        painter.drawText(dateBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(dateFont()).elidedText(date_, Qt::ElideRight, dateBox.width()));
    }

private:
    QFont titleFont() const { return styledFont(font(), 14, QFont::DemiBold); }
    QFont dateFont() const { return styledFont(font(), 12); }

    QString title_;
    QString date_;
    QColor titleColor_;
    QColor dateColor_;
};

// The budget amount, with the edit glyph when it can be changed; drawn in
// the colour its button gives it, or in its own.
class AmountLabel : public QWidget
{
public:
    AmountLabel(QString text, bool editIcon, QWidget *parent = nullptr)
        : QWidget(parent)
        , text_(std::move(text))
        , editIcon_(editIcon)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setColor(const std::optional<QColor> &color)
    {
        color_ = color;
        update();
    }
    const QString &text() const { return text_; }

    // The 4 + 16 for the gap and the glyph must match the 20 that paintEvent() adds, or the
    // centred content would no longer fit the hinted width.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(numberFont(14, QFont::Normal));
        double width = metrics.horizontalAdvance(text_);
        if (editIcon_)
            width += 4 + 16;
        return {int(std::ceil(width)), int(std::ceil(std::max(metrics.height(), 16.0)))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without a colour of its own the label reads its palette, choosing the disabled group
        // when the widget is disabled.
        const QColor color = color_.value_or(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QFont font = numberFont(14, QFont::Normal);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text_);
        const double contentWidth = textWidth + (editIcon_ ? 20 : 0);
        // Text and glyph are centred as one unit. In a width of 80 with text 40 wide, the content
        // is 60, the text starts at 10 and the glyph at 54.
        const double left = (width() - contentWidth) / 2;
        painter.setFont(font);
        painter.setPen(color);
        // The extra pixel of width keeps rounding from cutting the last digit.
        painter.drawText(QRectF(left, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
        if (editIcon_)
            AppIcons::paint(painter, QRectF(left + textWidth + 4, (height() - 16) / 2.0, 16, 16), AppIcon::edit, color,
                            16);
    }

private:
    QString text_;
    bool editIcon_;
    std::optional<QColor> color_;
};

// One figure over its caption, centred, with an optional help glyph after
// the caption.
class FigureBlock : public QWidget
{
public:
    FigureBlock(bool helpIcon, QWidget *parent = nullptr)
        : QWidget(parent)
        , helpIcon_(helpIcon)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // New texts can change the size hint, so the layout is told as well as the painter; update()
    // alone would leave the block at its old width.
    void setFigure(const QString &value, const QColor &valueColor, const QString &caption, const QColor &captionColor)
    {
        value_ = value;
        valueColor_ = valueColor;
        caption_ = caption;
        captionColor_ = captionColor;
        updateGeometry();
        update();
    }

    const QString &value() const { return value_; }
    const QString &caption() const { return caption_; }
    const QColor &valueColor() const { return valueColor_; }

    QSize sizeHint() const override
    {
        const QFontMetricsF value(valueFont());
        const QFontMetricsF caption(captionFont());
        // Gap and glyph add 16 here and again in paintEvent(); change both together.
        const double captionWidth = caption.horizontalAdvance(caption_) + (helpIcon_ ? 2 + 14 : 0);
        return {int(std::ceil(std::max(value.horizontalAdvance(value_), captionWidth))),
                int(std::ceil(value.height() + caption.height()))};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF valueMetrics(valueFont());
        const QFontMetricsF captionMetrics(captionFont());
        // Figure and caption are centred vertically as a pair, with the caption box starting where
        // the figure box ends.
        const double top = (height() - valueMetrics.height() - captionMetrics.height()) / 2;
        painter.setFont(valueFont());
        painter.setPen(valueColor_);
        const QRectF valueBox(0, top, width(), valueMetrics.height());
        painter.drawText(valueBox, Qt::AlignCenter | Qt::TextSingleLine,
                         valueMetrics.elidedText(value_, Qt::ElideRight, width()));

        const double captionWidth = captionMetrics.horizontalAdvance(caption_);
        const double lineWidth = captionWidth + (helpIcon_ ? 16 : 0);
        // When the caption is wider than the block the offset would turn negative; holding it at 0
        // keeps the beginning of the caption visible.
        const double left = std::max(0.0, (width() - lineWidth) / 2);
        const QRectF captionBox(left, valueBox.bottom(), captionWidth + 1, captionMetrics.height());
        painter.setFont(captionFont());
        painter.setPen(captionColor_);
        painter.drawText(captionBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
        if (helpIcon_)
            AppIcons::paint(painter, QRectF(left + captionWidth + 2, captionBox.center().y() - 7, 14, 14),
                            AppIcon::helpOutline, captionColor_, 14);
    }

private:
    QFont valueFont() const { return numberFont(16, QFont::DemiBold); }
    QFont captionFont() const { return styledFont(font(), 12, QFont::DemiBold); }

    bool helpIcon_;
    QString value_;
    QColor valueColor_;
    QString caption_;
    QColor captionColor_;
};

// The thin upright rule between two figures.
class VerticalRule : public QWidget
{
public:
    explicit VerticalRule(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(1, kRuleHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), dividerAt(this));
    }
};

// The averages under a dashed rule: a marker, the label and the amount per
// line.
class AveragesView : public QWidget
{
public:
    static constexpr int kLineHeight = 20;

    explicit AveragesView(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The number of lines decides the widget's fixed height, so the geometry has to be refreshed
    // along with the paint.
    void setLines(QList<Budget::AverageLine> lines, std::optional<QColor> color)
    {
        lines_ = std::move(lines);
        color_ = color;
        updateGeometry();
        update();
    }
    const QList<Budget::AverageLine> &lines() const { return lines_; }

    QSize sizeHint() const override
    {
        const int count = int(lines_.size());
        // Top margin, rule, gap, the lines with 4 between them, bottom margin. Two lines take 8 +
        // 1 + 8 + 40 + 4 + 8 = 69, one takes 45. The max() keeps an empty list from subtracting a
        // gap. paintEvent() steps through the same distances.
        const int height = 8 + 1 + 8 + count * kLineHeight + std::max(0, count - 1) * 4 + 8;
        return {200, height};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF inner = QRectF(rect()).adjusted(10, 8, -10, -8);

        QPen dash(dividerAt(this), 1);
        // A flat cap ends each dash at its exact length; a square cap would lengthen it at both
        // ends and narrow the gaps.
        dash.setCapStyle(Qt::FlatCap);
        // Dashes 8 long with gaps of 5, in units of the pen width.
        dash.setDashPattern({8, 5});
        painter.setPen(dash);
        // The half pixel centres the one-wide pen on a pixel row, so the antialiased rule stays
        // crisp instead of spreading over two rows.
        painter.drawLine(QPointF(inner.left(), inner.top() + 0.5), QPointF(inner.right(), inner.top() + 0.5));

        const QColor labelColor = color_.value_or(ZyContextExtensions::color54(this));
        const QColor valueColor = color_.value_or(ZyContextExtensions::color87(this));
        // The first line gets the first marker colour and later lines the second; a colour given
        // by the owner replaces both.
        const QColor markers[] = {color_.value_or(MaterialColors::orange()), color_.value_or(AppTheme::googleBlue())};
        const QFont labelFont = styledFont(font(), 12);
        const QFont valueFont = numberFont(14, QFont::Medium);
        double top = inner.top() + 1 + 8;
        for (int i = 0; i < lines_.size(); ++i) {
            const QRectF line(inner.left(), top, inner.width(), kLineHeight);
            // The index is held at 1 because there are just two marker colours, so a third line
            // would not read past the array.
            const QColor marker = markers[std::min(i, 1)];
            const QRectF dot(line.left(), line.center().y() - 5, 10, 10);
            QLinearGradient fill(dot.topLeft(), dot.bottomRight());
            fill.setColorAt(0, ColorExt::withSafeOpacity(marker, 0.2));
            fill.setColorAt(1, marker);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(dot);

            // The value is measured before the label is drawn, since its width decides how much
            // room the label has.
            const QString value = amountTextAt(this, NumExtension::numCurrencyWithCode(lines_[i].value));
            const double valueWidth = QFontMetricsF(valueFont).horizontalAdvance(value);
            painter.setFont(valueFont);
            painter.setPen(valueColor);
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, value);
            painter.setFont(labelFont);
            painter.setPen(labelColor);
            // The left inset of 14 is the 10-wide dot plus a gap of 4; on the right the value's
            // width and 8 more stay free, and a longer label is elided.
            const QRectF labelBox = line.adjusted(14, 0, -valueWidth - 8, 0);
            painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             QFontMetricsF(labelFont).elidedText(lines_[i].label, Qt::ElideRight, labelBox.width()));
            top += kLineHeight + 4;
        }
    }

private:
    QList<Budget::AverageLine> lines_;
    std::optional<QColor> color_;
};

// The holder takes the column's stretch while the child keeps its hinted size in the middle. This
// is how the three figures get equal columns without the ring or the tap area being stretched.
QWidget *centred(QWidget *child)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, Qt::AlignCenter);
    return box;
}

} // namespace

// The figures row and the averages; kept while the figures change, so that
// the ring moves from the share shown to the new one.
class Budget::Content : public QWidget
{
public:
    Content(bool averages, QWidget *parent)
        : QWidget(parent)
        , ring_(new ProgressRing({.radius = kRingRadius, .lineWidth = kRingLineWidth}))
        , spent_(new FigureBlock(false))
        , remaining_(new FigureBlock(true))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto *figures = new QHBoxLayout;
        figures->setContentsMargins(0, 0, 0, 0);
        figures->setSpacing(0);
        figures->addWidget(centred(ring_), 1);
        figures->addWidget(new VerticalRule, 0, Qt::AlignVCenter);
        figures->addWidget(centred(spent_), 1);
        figures->addWidget(new VerticalRule, 0, Qt::AlignVCenter);
        // The detector wraps only the remaining figure, so a tap on the ring or the spent figure
        // does not open the tip. It also serves as the anchor of the tip.
        remainingTap_ = new ZyGestureDetector(remaining_);
        remainingTap_->setFocusRingRadius(6);
        figures->addWidget(centred(remainingTap_), 1);
        column->addLayout(figures);
        // Without averages the pointer stays null; averageLines() and showStatistics() test it
        // before use.
        if (averages) {
            column->addSpacing(4);
            averages_ = new AveragesView;
            column->addWidget(averages_);
        }
    }

    ProgressRing *ring_;
    FigureBlock *spent_;
    FigureBlock *remaining_;
    ZyGestureDetector *remainingTap_;
    AveragesView *averages_ = nullptr;
};

// The order matters: prepare() fills the book and period that the title and the query keys read,
// and subscribe() creates stream_, which must exist before it is added to the column.
Budget::Budget(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    prepare();
    buildTitleRow();
    column->addWidget(titleRow_);
    column->addSpacing(8);
    subscribe();
    column->addWidget(stream_);
    // The texts take their colours and fonts when they are set: a new
    // appearance, text scale or number font sets them again.
    ThemeFollow::rebuildOnChange(this, [this] {
        // The last figures are fed back in, so a change of appearance redraws the card without
        // starting a new query.
        replaceTitleRow();
        showStatistics(statistics_);
    });
}

Budget::~Budget() = default;

// Applies to every Budget in the process. Passing an empty function brings back the built-in tip.
void Budget::setStatisticsTipOpener(StatisticsTipOpener opener)
{
    tipOpener() = std::move(opener);
}

// Derives everything that depends on the budget and its book. It has to run again whenever
// options_.budget changes, before the title row or the query keys are rebuilt.
void Budget::prepare()
{
    const BudgetBean &budget = options_.budget;
    book_ = BookManager::instance().bookOf(budget.bid);
    const int startDay = book_.startDay();
    // A budget without a date gets the period that contains the present moment.
    period_ = BudgetStatistics::dateRange(budget.type, budget.date.value_or(Clock::now()), startDay);
    // The dashboard shows a shared book without the user's own options.
    streamSetting_ = options_.homeCard && book_.isShare() ? BudgetSetting() : BudgetSetting::stored(budget.type);
    // The figures key the options' start to its period themselves (keying a
    // key again moves it a book month back for start days above 1); the tip
    // compares this period with the start's period.
    setting_ = streamSetting_;
    setting_.start = convertToBudgetDBDate(budget.type, setting_.start, startDay);
    // Uses the start as keyed just above and the same test as the tip, so the ring, the remaining
    // figure and the tip agree on whether income counts.
    countsIncome_ = BudgetStatisticsTip::countsIncome(setting_, period_.start);
}

QString Budget::titleText() const
{
    const qint64 type = options_.budget.type;
    const QString prefix = options_.homeCard && type != 0 ? translate(QStringLiteral("本1")) : QString();
    return prefix + budgetTitle(type);
}

// On the home card the period is spelled out only where the title does not make it plain: for
// weeks (type 3) and for months (type 2) starting after the 1st. A month with start day 1 shows no
// date, one with start day 15 does.
QString Budget::dateText() const
{
    const qint64 type = options_.budget.type;
    const int startDay = book_.startDay();
    if (options_.homeCard && !(type == 3 || (type == 2 && startDay >= 2)))
        return {};
    return budgetDateDesc(type, options_.budget.date, startDay);
}

// A missing member id and an id below 1 both mean the whole book here. A member id of 5, or a
// shared book, makes the amount read-only.
bool Budget::isAmountEditable() const
{
    return !book_.isShare() && options_.memberId.value_or(0) < 1;
}

QString Budget::amountText() const
{
    const double amount = options_.budget.amount;
    return amount == 0 ? translate(QStringLiteral("未设置"))
                       : amountTextAt(this, NumExtension::numCurrencyWithCode(amount));
}

QColor Budget::titleColor() const
{
    return options_.color.value_or(ZyContextExtensions::color87(this));
}

// Creates the row and overwrites titleRow_, but does not place it in the layout; the constructor
// and replaceTitleRow() do that.
void Budget::buildTitleRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *title = new TitleText(titleText(), dateText(), row);
    title->setColors(titleColor(), options_.color.value_or(ZyContextExtensions::color54(this)));
    titleText_ = title;
    layout->addWidget(title, 1);
    if (isAmountEditable()) {
        auto *label = new AmountLabel(amountText(), true);
        amountLabel_ = label;
        ZyButtonStyle style = AppButtonStyle::instance().common();
        style.padding = QMargins(8, 0, 8, 0);
        style.shape = ZyButtonStyle::Shape::stadium;
        style.text = options_.color.value_or(ZyContextExtensions::color54(this));
        // The heading is copied into the tap handler. It cannot go stale, because a changed budget
        // rebuilds the row together with its button.
        const QString heading = titleText();
        amountButton_ = new ZyTextButton(label, [this, heading] { onBudgetSet(heading); },
                                         {.style = style, .height = kTitleRowHeight, .width = 80});
        layout->addWidget(amountButton_, 0, Qt::AlignVCenter);
    } else {
        auto *label = new AmountLabel(amountText(), false);
        label->setColor(titleColor());
        label->setMinimumHeight(kTitleRowHeight);
        amountLabel_ = label;
        layout->addWidget(label, 0, Qt::AlignVCenter);
    }
    row->setFixedHeight(kTitleRowHeight);
    // The detector covers the full row, while the amount button inside it handles its own taps.
    titleRow_ = new ZyGestureDetector(row, options_.onTap);
}

// The values the statistics depend on, compared to tell one query from another. A member's figures
// are keyed by book, member and period only, so the amount and the income option play no part
// there. Absent values become an empty QVariant, which keeps "none" distinct from 0.
QVariantList Budget::streamKeys() const
{
    const BudgetBean &budget = options_.budget;
    if (options_.memberId) {
        const auto ms = [](const std::optional<QDateTime> &time) {
            return time ? QVariant(time->toMSecsSinceEpoch()) : QVariant();
        };
        return {budget.bid, *options_.memberId, ms(period_.start), ms(period_.end)};
    }
    return {budget.bid,       budget.tid ? QVariant(*budget.tid) : QVariant(),
            budget.type,      budget.date ? QVariant(budget.date->toMSecsSinceEpoch()) : QVariant(),
            budget.amount,    setting_.income,
            options_.homeCard};
}

// The content is made and filled with zero figures before the stream, because the stream's builder
// returns it and the card needs texts before the first result.
void Budget::subscribe()
{
    // Yearly, monthly and weekly budgets (types 1 to 3) have averages. setBudget() keeps this
    // content, so whether the averages view exists is settled by the type the widget was built
    // with.
    content_ = new Content(options_.budget.type >= 1 && options_.budget.type <= 3, this);
    content_->remainingTap_->setOnTap([this] { openStatisticsTip(); });
    showStatistics({});
    stream_ = new KeyedStreamBuilder<BudgetStatistics>(
        streamKeys(), [this] { return createStream(); },
        [this](QWidget *, const AsyncSnapshot<BudgetStatistics> &snapshot) -> QWidget * {
            // An error is only logged; the card goes on with the snapshot's data, or with zero
            // figures if it has none.
            if (snapshot.hasError())
                logInfo(*snapshot.error, QStringLiteral("Budget"));
            showStatistics(snapshot.data.value_or(BudgetStatistics()));
            return content_;
        },
        std::nullopt, this);
}

// The member query is chosen by the presence of an id, and it takes the period already computed.
// The other query gets the options with their start unkeyed.
std::unique_ptr<WatchedQuery<BudgetStatistics>> Budget::createStream() const
{
    if (options_.memberId)
        return BudgetStatistics::memberStatisticsStream(options_.budget, *options_.memberId, period_);
    return BudgetStatistics::statisticsStream(options_.budget, streamSetting_, !options_.homeCard);
}

// prepare() comes first because both the title and the new keys read what it derives. The content
// stays in place and is refilled when the new query delivers.
void Budget::setBudget(const BudgetBean &budget)
{
    options_.budget = budget;
    prepare();
    replaceTitleRow();
    stream_->rebuild(streamKeys(), [this] { return createStream(); });
}

// The old row has to be remembered before buildTitleRow() overwrites the pointer to it.
void Budget::replaceTitleRow()
{
    auto *oldRow = titleRow_;
    buildTitleRow();
    // The layout hands back the item that held the old row; it is ours to delete.
    delete static_cast<QVBoxLayout *>(layout())->replaceWidget(oldRow, titleRow_);
    // Deletion is deferred because this can be reached from the old row's own amount button,
    // through onBudgetSet(). Until then the row is still a child of this widget, and hiding it
    // keeps it from showing over its replacement.
    oldRow->deleteLater();
    oldRow->hide();
}

// Turns the raw figures into what is left, what could be spent and the used share. With 1000
// available and 250 left the share is 0.75; with -200 left it is 1.2, so values above 1 are normal
// and mean overspending.
Budget::Standing Budget::standingOf(const BudgetStatistics &statistics, bool countsIncome)
{
    Standing standing;
    standing.remain = statistics.remainBudget(countsIncome);
    standing.available
        = statistics.amount + statistics.carry + (countsIncome ? statistics.income : 0) - statistics.deduct;
    // Nothing to spend and still spent: used up and overspent, never a 0 %
    // ring beside an overspent figure.
    if (standing.available > 0)
        standing.used = (standing.available - standing.remain) / standing.available;
    else
        standing.used = standing.remain < 0 ? 1 : 0;
    return standing;
}

// Expects a share, not a percentage: 0.75 stands for 75 %. Shares above 1 are not capped.
QString Budget::percentText(double used)
{
    return NumExtension::toStringAsFixedWithoutZero(100 * used, 1) + QLatin1Char('%');
}

// Type 1 is a year, 2 a month and 3 a week; other types give no lines. The present moment is
// passed in, so the result follows from the arguments alone, apart from the translated labels.
QList<Budget::AverageLine> Budget::averageLines(qint64 type, const std::optional<QDateTime> &date,
                                                const BudgetPeriod &period, double spent, double remain,
                                                const QDateTime &now)
{
    QList<AverageLine> lines;
    if (type == 1) {
        const QDate today = now.date();
        // A year other than the current one is treated as complete and divided by 12, with no line
        // for what can still be spent. A missing date counts as the current year.
        if (date.value_or(now).date().year() != today.year()) {
            lines.append({translate(QStringLiteral("平均每月消费")), spent / 12});
            return lines;
        }
        const double month = today.month();
        const double day = today.day();
        const double days = DateTimeUtils::getDaysInMonth(today.year(), today.month());
        // Elapsed months include the fraction of the current one: on 15 June that is 5 + 15/30 =
        // 5.5, so 5500 spent gives 1000 a month. The floor of 1 keeps the first days of January
        // from inflating the average.
        lines.append({translate(QStringLiteral("本年平均每月消费")), spent / std::max(1.0, (month - 1) + day / days)});
        lines.append({translate(QStringLiteral("剩余每月可消费")),
                      remain > 0 ? remain / std::max(1.0, (12 - month) + (days - day) / days) : 0});
        return lines;
    }
    if ((type != 2 && type != 3) || !period.start || !period.end)
        return lines;
    // Whole days between local midnights, counted on the calendar so that a
    // daylight-saving change never loses one.
    if (now > *period.start && now < *period.end) {
        const int elapsed = DateTimeUtils::getDaysDifference(*period.start, now);
        // At least one day, so that dividing on the period's last day never hits zero.
        const int left = std::max(1, DateTimeUtils::getDaysDifference(now, *period.end));
        const QString label
            = type == 2 ? translate(QStringLiteral("本月日均消费")) : translate(QStringLiteral("本周日均消费"));
        // Today counts as a day of spending. Ten days into a period that began on 1 May, on 10
        // May, the difference is 9 and the divisor 10; on the first day it is 1.
        lines.append({label, spent / (elapsed + 1)});
        lines.append({translate(QStringLiteral("剩余每日可消费")), remain > 0 ? remain / left : 0});
        return lines;
    }
    // Periods that are over or still to come are averaged over their full length, 700 over 7 days
    // giving 100. The floor of 1 guards the division when both ends share a date.
    const int days = std::max(1, DateTimeUtils::getDaysDifference(*period.start, *period.end));
    lines.append({translate(QStringLiteral("日均消费")), spent / days});
    return lines;
}

QList<Budget::AverageLine> Budget::averageLines() const
{
    return content_->averages_ ? content_->averages_->lines() : QList<AverageLine>();
}

// The one place where figures reach the screen: stream results, theme changes, the initial zeros
// and previews all pass through it.
void Budget::showStatistics(const BudgetStatistics &statistics)
{
    // Kept for openStatisticsTip() and for redrawing after a theme change.
    statistics_ = statistics;
    // No budget row and no amount of the card's own: nothing was set, so
    // nothing is overspent; a stored budget of 0 with spending is.
    const bool unset = !options_.budget.budgetId && options_.budget.amount == 0 && options_.memberId.value_or(0) < 1;
    Standing standing = standingOf(statistics, countsIncome_);
    // With nothing set, the computed standing is discarded, so spending does not turn the ring or
    // the remaining figure into an overspent state.
    if (unset)
        standing = Standing {};
    const QColor accent = options_.color.value_or(AppTheme::googleGreen());
    const QColor text = options_.color.value_or(ZyContextExtensions::color87(this));
    const QColor caption
        = options_.color ? ColorExt::withSafeOpacity(*options_.color, 0.6) : ZyContextExtensions::color54(this);

    ProgressRing *ring = content_->ring_;
    // Comparisons with NaN are false, so it needs its own test to take the amber colour; the
    // overspent check below does the same for the remainder.
    const bool full = standing.used >= 1 || std::isnan(standing.used);
    ring->setProgressColor(full ? MaterialColors::budgetAmber() : accent);
    ring->setTrackColor(ColorExt::withSafeOpacity(accent, 0.1));
    // The centre text shows the new share at once, while the ring moves towards it.
    ring->setCentreText(percentText(standing.used), numberFont(12, QFont::Bold), text);
    ring->setValue(standing.used);

    content_->spent_->setFigure(amountTextAt(this, NumExtension::numCurrencyWithCode(statistics.payout)), text,
                                translate(QStringLiteral("已消费")), caption);
    const bool overspent = !unset && (standing.remain < 0 || std::isnan(standing.remain));
    // The sign is dropped because caption and colour carry it: -50 appears as 50 in red under the
    // overspent caption.
    content_->remaining_->setFigure(
        unset ? translate(QStringLiteral("未设置"))
              : amountTextAt(this, NumExtension::numCurrencyWithCode(std::abs(standing.remain))),
        overspent ? AppTheme::googleRed() : accent,
        overspent ? translate(QStringLiteral("已超支")) : translate(QStringLiteral("剩余额度")), caption);
    if (content_->averages_) {
        // The remainder comes from the standing, so the second average uses the same income
        // decision as the remaining figure.
        content_->averages_->setLines(averageLines(options_.budget.type, options_.budget.date, period_,
                                                   statistics.payout, standing.remain, Clock::now()),
                                      options_.color);
    }
}

// Ends the ring's movement straight away, so that a still picture shows the final share. The query
// is untouched and its next result replaces these figures.
void Budget::showStatisticsForPreview(const BudgetStatistics &statistics)
{
    showStatistics(statistics);
    content_->ring_->finishAnimation();
}

// The tip gets the options with their start keyed to its period, which its comparison with the
// period start relies on. An installed opener replaces the built-in tip entirely.
void Budget::openStatisticsTip()
{
    if (const StatisticsTipOpener &opener = tipOpener()) {
        opener(content_->remainingTap_, statistics_, setting_, period_.start);
        return;
    }
    BudgetStatisticsTip::open(content_->remainingTap_, statistics_, setting_, period_.start);
}

// The title is taken by value so that it lives in the coroutine's frame across the suspensions.
QCoro::Task<> Budget::onBudgetSet(QString title)
{
    // The card may be destroyed while the dialog or the save is pending, so it is tracked by a
    // guarded pointer and tested after each wait.
    QPointer<Budget> self(this);
    NumberDialogRequest request;
    request.title = title;
    request.placeholder = translate(QStringLiteral("请输入预算金额"));
    const std::optional<double> value = co_await showNumberDialog(request);
    // A dismissed dialog, a negative number and a non-finite one all end here without a message.
    // Zero passes and is saved as an amount.
    if (!self || !value || !std::isfinite(*value) || *value < 0)
        co_return;
    // Copied after the dialog closes, so a budget set in the meantime is the one edited.
    BudgetBean budget = self->options_.budget;
    budget.amount = *value;
    const BudgetManager manager(false, budget.bid, budget.type, budget.date);
    BudgetBean saved;
    try {
        saved = co_await manager.createOrUpdateBudget(budget);
    } catch (const std::exception &error) {
        logError(QStringLiteral("budget set"), error);
        showToast(translate(QStringLiteral("保存失败")));
        // The card still holds its previous budget, since options_ is changed only through
        // setBudget() after a successful save.
        co_return;
    }
    // Success is reported even if the card has gone by now, because the budget is already saved;
    // only the refresh needs the card.
    showToast(translate(QStringLiteral("设置成功")));
    if (self)
        self->setBudget(saved);
}

ProgressRing *Budget::ring() const
{
    return content_->ring_;
}

ZyGestureDetector *Budget::remainingBlock() const
{
    return content_->remainingTap_;
}

// Returns the string as displayed, after currency formatting and amountTextAt(), not a number to
// calculate with.
QString Budget::spentText() const
{
    return content_->spent_->value();
}

QString Budget::remainingText() const
{
    return content_->remaining_->value();
}

QString Budget::remainingLabel() const
{
    return content_->remaining_->caption();
}

QColor Budget::remainingColor() const
{
    return content_->remaining_->valueColor();
}

// Read back from the ring itself, so it is the colour showStatistics() set last: amber when the
// budget is used up, otherwise the accent.
QColor Budget::ringColor() const
{
    return content_->ring_->options().progressColor;
}
