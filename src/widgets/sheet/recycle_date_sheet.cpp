/*
 * Builds the dialog in which the repeat rule of a periodic record is edited. The constructor
 * cleans the incoming rule into date_ and lays out the fixed frame; buildEditor() then fills the
 * right column with a wheel or a set of chips, depending on the unit. Those controls write only to
 * date_ and call refresh(), which brings tabs, chips and tip into line with it, so date_ and tab_
 * are the state everything else is drawn from. A tab tap goes through selectTab(), which resets
 * the values and builds a new editor. confirm() sends the rule out, and show() hands it to the
 * awaiting caller.
 */
#include "widgets/sheet/recycle_date_sheet.h"
#include "widgets/theme_follow.h"

#include "app/app_button_style.h"
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/date_time_utils.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/recycle_bill_ops.h"
#include "widgets/corner_radii.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/divider_line.h"
#include "widgets/focus_ring.h"
#include "widgets/number_wheel.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/styled_font.h"
#include "widgets/tip_view.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCycleMaxWidth = 400;
// Share of the window's height that the dialog may take: a window 1000 high allows 850.
constexpr double kCycleMaxHeightShare = 0.85;
constexpr double kCycleCornerRadius = 5;
constexpr int kCycleCardMargin = 8;
constexpr int kCycleEditorMinHeight = 200;
constexpr int kCycleTabTextSize = 14;
constexpr int kCycleWordSize = 18;
constexpr int kCycleWheelGap = 12;
constexpr int kCycleWheelRowHeight = 40;
constexpr int kCycleWheelRows = 3;
constexpr int kCycleWheelWidth = 50;
constexpr double kCycleWheelTextSize = 18;
// Size at which the chosen number appears. The wheel gets it as a magnification of its text size,
// 24 / 18 or about 1.33.
constexpr double kCycleWheelValueSize = 24;
constexpr int kCycleChipSpacing = 8;
constexpr int kCycleChipHeight = 30;
constexpr int kCycleChipPadding = 6;
constexpr double kCycleChipRadius = 4;
constexpr double kCycleChipBorder = 0.5;
constexpr int kCycleChipTextSize = 14;
constexpr int kCycleConfirmHeight = 40;
constexpr int kCycleConfirmSpace = 12;

// The first day of the examples in the quarterly and yearly tips.
const QDate kCycleExampleStart(2023, 2, 2);

// Indexed by tab. The order must be that of RecycleUnit's numeric values, because tabOf() and
// unitOf() cast between the two without a table.
const char *const kCycleTabLabels[RecycleDateSheet::kTabCount] = {"每N天", "每周", "每月", "每季度", "每年"};
// Indexed by value - 1, since weekday values run from 1 (周一) to 7 (周日).
const char *const kCycleWeekdayLabels[7] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};

// Tells the two kinds of rule apart. For these units date.values holds a single count and the
// editor is a wheel; for week and month it holds a set of days and the editor is chips.
// sanitized(), selectTab() and buildEditor() must all decide by this same test.
bool cycleIsCountingUnit(RecycleUnit unit)
{
    return unit == RecycleUnit::day || unit == RecycleUnit::quarter || unit == RecycleUnit::year;
}

// Upper end of the wheel and of the clamp in sanitized(), kept in one place so that a cleaned
// count is always one the wheel can show. It is asked for counting units only, so the default case
// means days.
int cycleMaximumCount(RecycleUnit unit)
{
    switch (unit) {
    case RecycleUnit::quarter:
        return RecycleDateSheet::kMaxQuarters;
    case RecycleUnit::year:
        return RecycleDateSheet::kMaxYears;
    default:
        return RecycleDateSheet::kMaxDays;
    }
}

// The count of a counting rule, where a missing one reads as 1.
int cycleFirstValue(const RecycleDate &date)
{
    return date.values.isEmpty() ? 1 : date.values.first();
}

// Text colour of a tab that is not current: white or black at 54 percent, by the brightness of the
// theme at that widget.
QColor cycleTabTextColor(const QWidget *place)
{
    return ZyContextExtensions::isDarkAt(place) ? ColorExt::withSafeOpacity(Qt::white, 0.54)
                                                : ColorExt::withSafeOpacity(Qt::black, 0.54);
}

// A light wash over a plain surface while the pointer is on it or holds it.
void cyclePaintStateWash(QPainter &painter, const QPainterPath &outline, const ZyTapSurface *surface)
{
    // Nothing is painted at rest, so the card behind shows through unchanged.
    if (!surface->isHovered() && !surface->isPressed())
        return;
    const QColor ink = ZyContextExtensions::color87(surface);
    // Pressed wins over hovered: 10 percent ink while held, 5 percent while the pointer is merely
    // over it.
    painter.fillPath(outline, ColorExt::withSafeOpacity(ink, surface->isPressed() ? 0.10 : 0.05));
}

// The count wheel: the chosen number in the primary colour, underlined in it.
class CycleCountWheel : public NumberWheel
{
public:
    using NumberWheel::NumberWheel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base class paints first, so that the line lies on top of the numbers.
        NumberWheel::paintEvent(event);
        QPainter painter(this);
        // Lower edge of the middle row. At the fixed height of 120 this is 60 + 20 = 80, and the 2
        // pixel line covers 78 to 80. It relies on the chosen row being centred in the wheel.
        const double bottom = height() / 2.0 + kCycleWheelRowHeight / 2.0;
        painter.fillRect(QRectF(0, bottom - 2, width(), 2), ZyContextExtensions::tintColor(this));
    }
};

} // namespace

RecycleTabButton::RecycleTabButton(const QString &label, std::function<void()> onTap, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , label_(label)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(RecycleDateSheet::kTabHeight);
    // The label is painted by hand and not held by a child widget, so assistive tools learn it
    // only from here.
    setAccessibleName(label_);
    setOnTap(std::move(onTap));
}

void RecycleTabButton::setCurrent(bool current)
{
    // refresh() calls this for each tab after every change; the early return limits repainting to
    // the tabs whose state really changed.
    if (current_ == current)
        return;
    current_ = current;
    update();
}

QSize RecycleTabButton::sizeHint() const
{
    return QSize(RecycleDateSheet::kTabWidth, RecycleDateSheet::kTabHeight);
}

void RecycleTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rounded only where the tab meets the card's left edge.
    const QPainterPath outline = CornerRadii {kCycleCornerRadius, 0, 0, kCycleCornerRadius}.path(QRectF(rect()));
    // The current tab is filled solid and gets no hover or press wash; the wash is for the others.
    if (current_)
        painter.fillPath(outline, ZyContextExtensions::tintColor(this));
    else
        cyclePaintStateWash(painter, outline, this);
    painter.setFont(styledFont(font(), kCycleTabTextSize));
    painter.setPen(current_ ? QColor(Qt::white) : cycleTabTextColor(this));
    painter.drawText(rect(), Qt::AlignCenter, label_);
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

// The chip only keeps its value and reports taps. Whether it is chosen is decided by the sheet's
// rule and set from outside through setChosen(), so a tap alone does not change its look.
RecycleChip::RecycleChip(int value, const QString &label, std::function<void()> onTap, QWidget *parent)
    : ZyTapSurface(WithoutAction::disabled, parent)
    , value_(value)
    , label_(label)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label_);
    setOnTap(std::move(onTap));
}

void RecycleChip::setChosen(bool chosen)
{
    if (chosen_ == chosen)
        return;
    chosen_ = chosen;
    update();
}

// Shared by sizeHint() and paintEvent(), so that the width measured is the width drawn.
QFont RecycleChip::labelFont() const
{
    return styledFont(font(), kCycleChipTextSize);
}

QSize RecycleChip::sizeHint() const
{
    // A label 28 pixels wide gives a chip of 28 + 2 * 6 = 40 by 30.
    const int textWidth = QFontMetrics(labelFont()).horizontalAdvance(label_);
    return QSize(textWidth + 2 * kCycleChipPadding, kCycleChipHeight);
}

void RecycleChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn half a pen width (0.25) inside the widget, because a stroke is centred on its path and
    // its outer half would otherwise be clipped.
    const QRectF box = QRectF(rect()).adjusted(kCycleChipBorder / 2, kCycleChipBorder / 2, -kCycleChipBorder / 2,
                                               -kCycleChipBorder / 2);
    QPainterPath outline;
    outline.addRoundedRect(box, kCycleChipRadius, kCycleChipRadius);
    // Painted before the border and the text so that it tints neither.
    cyclePaintStateWash(painter, outline, this);
    const QColor tint = ZyContextExtensions::tintColor(this);
    if (chosen_) {
        painter.setPen(QPen(tint, kCycleChipBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
    painter.setFont(labelFont());
    painter.setPen(chosen_ ? tint : ZyContextExtensions::color87(this));
    painter.drawText(rect(), Qt::AlignCenter, label_);
    if (showsFocus())
        FocusRing::paint(painter, outline, this);
}

// The unit's number is the tab index. Values outside the five tabs land on the nearest one, for
// example 7 on tab 4, so tabs_ can be matched without a further check.
int RecycleDateSheet::tabOf(RecycleUnit unit)
{
    return std::clamp(int(unit), 0, kTabCount - 1);
}

// The inverse of tabOf() for 0 to 4. Clamping before the cast keeps an odd index from turning into
// a unit that does not exist.
RecycleUnit RecycleDateSheet::unitOf(int tab)
{
    return RecycleUnit(std::clamp(tab, 0, kTabCount - 1));
}

// Works on its by-value copy and leaves the unit alone. Days with [400, 3] become [365], quarters
// with [] become [1], weekdays [9, 3, 1, 3] become [1, 3]. A weekly or monthly rule may well end
// up empty; confirm() is what refuses that.
RecycleDate RecycleDateSheet::sanitized(RecycleDate date)
{
    if (cycleIsCountingUnit(date.unit)) {
        // A counting rule keeps exactly one value, the first; further ones are dropped.
        date.values = {std::clamp(cycleFirstValue(date), 1, cycleMaximumCount(date.unit))};
        return date;
    }
    // Month days go up to 32, the value that stands for the last day, and not 31.
    const int last = date.unit == RecycleUnit::week ? 7 : kLastDayOfMonth;
    QList<int> kept;
    for (const int value : std::as_const(date.values)) {
        if (value >= 1 && value <= last && !kept.contains(value))
            kept.append(value);
    }
    std::sort(kept.begin(), kept.end());
    date.values = kept;
    return date;
}

QString RecycleDateSheet::tipFor(const RecycleDate &date)
{
    // Meaningful for the counting units only; the weekly and monthly branch returns without using
    // it.
    const int count = cycleFirstValue(date);
    switch (date.unit) {
    case RecycleUnit::day:
        return translateArgs(QStringLiteral("自开始日期起，每%s天记录一笔账单"), {QString::number(count)});
    case RecycleUnit::week:
    case RecycleUnit::month: {
        // With no day chosen there is no rule to describe, so the tip asks for a choice instead.
        if (date.values.isEmpty())
            return translate(QStringLiteral("请选择日期（可多选）"));
        QString tip = RecycleBillOps::title(date) + translate(QStringLiteral("都会记录一笔账单；"));
        if (date.unit == RecycleUnit::month)
            tip += translate(QStringLiteral("\n若当月没有29/30/31日时，则在该月最后一天记录"));
        return tip;
    }
    case RecycleUnit::quarter:
    case RecycleUnit::year:
        // Quarter and year share the code below the switch, which differs only in wording and
        // step.
        break;
    }
    const bool quarterly = date.unit == RecycleUnit::quarter;
    // A count of one has its own fixed sentences with the example dates written into them: one
    // quarter after 2023-02-02 is 2023-05-02, one year after it is 2024-02-02.
    if (count == 1) {
        return translate(quarterly ? QStringLiteral("自开始日期起，每季度记录一笔账单（例：开始日期为2023-02-02，"
                                                    "下笔账单生成时间为2023-05-02）")
                                   : QStringLiteral("自开始日期起，每年记录一笔账单（例：开始日期为2023-02-02，"
                                                    "下笔账单生成时间为2024-02-02）"));
    }
    // The example follows the chosen count, so that "every 2 quarters" does
    // not promise the next bill one quarter on.
    const QDateTime start = roundDate(kCycleExampleStart);
    // A quarter is three months: a count of 2 adds 6 months and gives 2023-08-02, while a count of
    // 3 on the yearly tab gives 2026-02-02.
    const QDateTime next
        = quarterly ? DateTimeUtils::addMonths(start, 3 * count) : DateTimeUtils::addYears(start, count);
    const QString every
        = translateArgs(quarterly ? QStringLiteral("每%s季度") : QStringLiteral("每%s年"), {QString::number(count)});
    const QString format = QStringLiteral("yyyy-MM-dd");
    // The arguments fill the placeholders in order: the interval, the example's start, its next
    // bill. A translation has to keep that order.
    return translateArgs(QStringLiteral("自开始日期起，%s记录一笔账单（例：开始日期为%s，下笔账单生成时间为%s）"),
                         {every, start.toString(format), next.toString(format)});
}

// tab_ is taken from the raw rule and date_ from the cleaned one; they agree because sanitized()
// never changes the unit. Everything built here stays for the sheet's life, whereas the editor and
// the tip are replaced as the rule changes.
RecycleDateSheet::RecycleDateSheet(const RecycleDate &date, QWidget *parent)
    : QWidget(parent)
    , date_(sanitized(date))
    , tab_(tabOf(date.unit))
{
    setObjectName(QStringLiteral("RecycleDateSheet"));
    // As high as its content, up to the dialog's limit.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("循环周期"));
    column->addWidget(new CustomCupertinoPageBar(bar));

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *tabColumn = new QWidget;
    tabColumn->setFixedWidth(kTabWidth);
    auto *tabLayout = new QVBoxLayout(tabColumn);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(0);
    // Appended in tab order, so that an index into tabs_ is the tab number; refresh() and
    // tabButton() count on it. The lambda captures the index by value because the loop variable is
    // gone when the tap comes.
    for (int tab = 0; tab < kTabCount; ++tab) {
        auto *button
            = new RecycleTabButton(translate(QString::fromUtf8(kCycleTabLabels[tab])), [this, tab] { selectTab(tab); });
        button->setObjectName(QStringLiteral("RecycleTab%1").arg(tab));
        tabs_.append(button);
        tabLayout->addWidget(button);
    }
    // Takes up the spare height, keeping the tabs together at the top.
    tabLayout->addStretch(1);
    row->addWidget(tabColumn);
    row->addWidget(new DividerLine(Qt::Vertical));
    auto *right = new QWidget;
    // Holds the tip at index 0, when there is one, and the editor below it.
    rightColumn_ = new QVBoxLayout(right);
    rightColumn_->setContentsMargins(0, 0, 0, 0);
    rightColumn_->setSpacing(0);
    row->addWidget(right, 1);
    column->addWidget(dialogCard(body, &StandardThemeData::card, kCycleCornerRadius,
                                 QMargins(kCycleCardMargin, 0, kCycleCardMargin, kCycleCardMargin)));

    auto *confirmLabel = new QLabel(translate(QStringLiteral("确定")));
    confirmLabel->setAlignment(Qt::AlignCenter);
    confirmLabel->setFont(styledFont(confirmLabel->font(), 16));
    // The primary fill is the theme's: made again after a switch of it.
    const auto confirmStyle = [] {
        // Wrapped in a function so that the same recipe serves the first styling and each later
        // theme change.
        ZyButtonStyle style = AppButtonStyle::instance().primaryBackground(std::nullopt, QColor(Qt::white));
        style.padding = QMargins(12, 8, 12, 8);
        return style;
    };
    ZyTextButtonOptions confirmOptions;
    confirmOptions.style = confirmStyle();
    confirmOptions.height = kCycleConfirmHeight;
    confirm_ = new ZyTextButton(
        confirmLabel, [this] { confirm(); }, confirmOptions);
    confirm_->setObjectName(QStringLiteral("RecycleConfirmButton"));
    // The callback carries its own copy of confirmStyle, a local that no longer exists when the
    // theme changes.
    ThemeFollow::apply(confirm_, [button = confirm_, confirmStyle] { button->setStyle(confirmStyle()); });
    confirm_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    confirm_->setFixedHeight(kCycleConfirmHeight);
    setZyDialogDefaultButton(confirm_);
    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(kCycleConfirmSpace, 0, kCycleConfirmSpace, kCycleConfirmSpace);
    foot->addWidget(confirm_);
    column->addLayout(foot);

    // Comes last because chainFocus(), called at the end of buildEditor(), needs tabs_ and
    // confirm_. refresh() follows it, since it marks the chips that buildEditor() has just made.
    buildEditor();
    refresh();
}

// Replaces the unit and its values together, because a value means something else under each unit:
// the 5 of a monthly rule is a date, on the weekly tab it would be Friday. Going from monthly [5,
// 32] to weekly therefore leaves [].
void RecycleDateSheet::selectTab(int tab)
{
    tab_ = std::clamp(tab, 0, kTabCount - 1);
    // Derived from the clamped index, so that unit and highlighted tab cannot drift apart.
    date_.unit = unitOf(tab_);
    // A tab starts afresh, the one already shown too: one unit on the
    // counting tabs, no day chosen on the others.
    date_.values = cycleIsCountingUnit(date_.unit) ? QList<int> {1} : QList<int> {};
    buildEditor();
    refresh();
}

// With [1, 3] chosen, tapping 2 gives [1, 2, 3] and tapping 3 gives [1]. The range is not checked
// here: the chips pass only values of their own tab.
void RecycleDateSheet::toggleValue(int value)
{
    if (date_.values.contains(value))
        date_.values.removeAll(value);
    else
        date_.values.append(value);
    // Appending puts a new day last; sorting restores the ascending order that sanitized() also
    // gives, so the rule does not depend on the order of taps.
    std::sort(date_.values.begin(), date_.values.end());
    refresh();
}

// An empty choice comes from the weekly and monthly tabs, as the wheel always leaves one count in
// the list. Refusing it leaves the dialog open for another try.
bool RecycleDateSheet::confirm()
{
    if (date_.values.isEmpty()) {
        showToast(translate(QStringLiteral("请选择至少一个日期")));
        return false;
    }
    // Emitted whether or not the sheet stands in a dialog; the dialog, if there is one, is closed
    // afterwards with the same rule as its answer, which show() unpacks.
    Q_EMIT confirmed(date_);
    if (isInZyDialog(this))
        closeZyDialog(this, QVariant::fromValue(date_));
    return true;
}

void RecycleDateSheet::buildEditor()
{
    // Only a tab tap rebuilds the editor, and the tabs lie outside it.
    delete editor_;
    // The chips, the wheel and the unit label were children of the deleted editor. Their pointers
    // are dropped at once, because refresh() and chainFocus() go by them to tell which kind of
    // editor is there.
    chips_.clear();
    wheel_ = nullptr;
    unitLabel_ = nullptr;
    editor_ = new QWidget;
    editor_->setObjectName(QStringLiteral("RecycleEditor"));
    editor_->setMinimumHeight(kCycleEditorMinHeight);
    auto *area = new QVBoxLayout(editor_);
    area->setContentsMargins(12, 10, 12, 10);
    area->setSpacing(0);

    if (cycleIsCountingUnit(date_.unit)) {
        NumberWheelOptions options;
        options.minimum = 1;
        // The same limit as in sanitized(), so the starting value lies on the wheel.
        options.maximum = cycleMaximumCount(date_.unit);
        options.rowHeight = kCycleWheelRowHeight;
        options.visibleRows = kCycleWheelRows;
        options.textSize = kCycleWheelTextSize;
        options.magnification = kCycleWheelValueSize / kCycleWheelTextSize;
        // The line under the value marks it; a band would not fit this narrow wheel.
        options.paintBand = false;
        options.chosenTextColor = [](const QWidget *wheel) { return ZyContextExtensions::tintColor(wheel); };
        wheel_ = new CycleCountWheel(cycleFirstValue(date_), options);
        wheel_->setObjectName(QStringLiteral("RecycleCountWheel"));
        // Three rows of 40 make 120, which puts the chosen row in the middle, where
        // CycleCountWheel draws its line.
        wheel_->setFixedSize(kCycleWheelWidth, kCycleWheelRowHeight * kCycleWheelRows);
        // Replaces the whole list, so a counting rule never holds more than one value. refresh()
        // renews the tip but leaves the wheel alone, so it is not destroyed while it is still
        // reporting.
        connect(wheel_, &NumberWheel::valueChanged, this, [this](int value) {
            date_.values = {value};
            refresh();
        });
        const char *unitWord = date_.unit == RecycleUnit::day ? "天"
            : date_.unit == RecycleUnit::quarter              ? "季度"
                                                              : "年";
        unitLabel_ = PageKit::text(translate(QString::fromUtf8(unitWord)),
                                   PageKit::look(PageKit::TextRole::Body, kCycleWordSize));
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        // Equal stretches on both sides centre the line, which reads like 每 3 天 with the wheel in
        // the middle.
        line->addStretch(1);
        line->addWidget(
            PageKit::text(translate(QStringLiteral("每")), PageKit::look(PageKit::TextRole::Body, kCycleWordSize)));
        line->addSpacing(kCycleWheelGap);
        line->addWidget(wheel_);
        line->addSpacing(kCycleWheelGap);
        line->addWidget(unitLabel_);
        line->addStretch(1);
        area->addStretch(1);
        area->addLayout(line);
        area->addStretch(1);
    } else {
        auto *flow = new WrapLayout(nullptr, kCycleChipSpacing, kCycleChipSpacing);
        const bool weekly = date_.unit == RecycleUnit::week;
        const int count = weekly ? 7 : kLastDayOfMonth;
        for (int value = 1; value <= count; ++value) {
            // Weekday 1 takes label 0. On the monthly tab 1 to 31 show as numbers and 32 shows as
            // 月末.
            const QString label = weekly   ? translate(QString::fromUtf8(kCycleWeekdayLabels[value - 1]))
                : value == kLastDayOfMonth ? translate(QStringLiteral("月末"))
                                           : translate(QString::number(value));
            // toggleValue() only recolours the chips and never rebuilds them, so the chip outlives
            // its own tap handler.
            auto *chip = new RecycleChip(value, label, [this, value] { toggleValue(value); });
            chip->setObjectName(QStringLiteral("RecycleChip%1").arg(value));
            chips_.append(chip);
            flow->addWidget(chip);
        }
        area->addLayout(flow);
        area->addStretch(1);
    }
    // Goes below the tip and takes the remaining height.
    rightColumn_->addWidget(editor_, 1);
    // At once rather than at the layout's next turn, so that the keyboard
    // finds the new controls straight after a tab was picked.
    editor_->show();
    // Only after the editor has joined the layout, because Qt's tab order links widgets of one
    // window.
    chainFocus();
}

// Can be called after any change and as often as wanted: it derives everything from date_ and tab_
// and changes neither.
void RecycleDateSheet::refresh()
{
    for (int tab = 0; tab < tabs_.size(); ++tab)
        tabs_[tab]->setCurrent(tab == tab_);
    for (RecycleChip *chip : std::as_const(chips_))
        chip->setChosen(date_.values.contains(chip->value()));
    // The tabs and chips are done by now, so returning early on an unchanged text skips only the
    // rebuilding of the tip.
    const QString text = tip();
    if (tipView_ && tipView_->text() == text)
        return;
    delete tipView_;
    // Reset because an empty text returns below without making a new tip, and the pointer must not
    // outlive the view.
    tipView_ = nullptr;
    if (text.isEmpty())
        return;
    TipView::Options options;
    options.closable = false;
    tipView_ = new TipView(text, options);
    tipView_->setObjectName(QStringLiteral("RecycleTip"));
    // Index 0 keeps it above the editor, which is already in the column.
    rightColumn_->insertWidget(0, tipView_);
    tipView_->show();
}

void RecycleDateSheet::chainFocus()
{
    // Tab runs down the tabs, through the editor and on to confirm; the
    // editor's controls are new, so they would otherwise come last.
    QList<QWidget *> order(tabs_.begin(), tabs_.end());
    if (wheel_)
        order.append(wheel_);
    // The wheel and the chips never exist together, so at most one of the two adds anything.
    order.append(QList<QWidget *>(chips_.begin(), chips_.end()));
    order.append(confirm_);
    // Links each widget to the one before it, hence the start at 1. The weekly tab has 5 tabs, 7
    // chips and the button: 13 widgets, 12 links.
    for (qsizetype index = 1; index < order.size(); ++index)
        setTabOrder(order[index - 1], order[index]);
}

// Without a context the root one is used. The task completes when the dialog closes.
QCoro::Task<std::optional<RecycleDate>> RecycleDateSheet::show(QWidget *context, RecycleDate date)
{
    QWidget *place = context ? context : zyRootContext();
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierColor = ZyContextExtensions::barrierColor(place);
    const QWidget *window = place ? place->window() : nullptr;
    // Stands in when there is no window to measure; the limit is then 800 * 0.85 = 680.
    const double windowHeight = window ? window->height() : 800;
    options.constraints = SizeLimits {0, double(kCycleMaxWidth), 0, windowHeight * kCycleMaxHeightShare};
    auto *sheet = new RecycleDateSheet(date);
    const std::optional<QVariant> answer = co_await showZyDialog(place, sheet, options);
    // Closing without an answer, or with something other than a rule, both count as dismissed.
    if (!answer || !answer->canConvert<RecycleDate>())
        co_return std::nullopt;
    co_return answer->value<RecycleDate>();
}
