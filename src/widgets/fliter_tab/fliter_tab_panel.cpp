/*
 * Builds the sheet that drops from the filter strip, animates it over a dimmed backdrop and turns
 * its taps into changes of the pending filter. The filter itself belongs to the tab's state
 * object: handlers here write to its pending part and, in most cases, then call pendingChanged()
 * on the tab. sync() compares the open tab with shownTab_, has rebuild() replace the sheet and
 * runs motion_, whose progress_ drives both placeContent() and paintEvent(). A rebuild throws the
 * old widgets away, so whatever must outlast it has to be in the state, not in a widget. Choices
 * made in a dialog run as coroutines that hold a QPointer to the panel and look at it again after
 * the wait.
 */
#include "widgets/fliter_tab/fliter_tab_panel.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/action_sheet_dialog.h"
#include "common/date_time_utils.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/app_icons.h"
#include "widgets/bill_list_filter/filter_bill_type_choose_sheet.h"
#include "widgets/bill_list_filter/filter_chooses_sheet.h"
#include "widgets/calendar_date_picker/month_picker.h"
#include "widgets/calendar_date_picker/picker_wheel_row.h"
#include "widgets/calendar_date_picker/wheel_picker_style.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/fliter_tab/fliter_tab.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_wheel.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_scroll_configuration.h"

#include <QApplication>
#include <QEasingCurve>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

constexpr int kFliterBoxHeight = 40;
constexpr int kFliterChipHeight = 30;
constexpr int kFliterPanelRadius = 8;
constexpr int kFliterDateWheelHeight = 150;
// Height kept free below the sheet, on top of the window's bottom contents margin, so that a strip
// of backdrop stays there to be tapped. In a panel 600 high with no margin the sheet gets at most
// 550.
constexpr int kFliterBottomReserve = 50;

QString fliterBoxDate(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// A box of the date and amount sections: its value (semi-bold, in the
// foreground colour) or its placeholder; taps and long presses through the
// common gesture target, so the keyboard reaches it too.
ZyGestureDetector *fliterTabBox(QWidget *place, const QString &value, const QString &placeholder, bool strong,
                                std::function<void()> onTap, std::function<void()> onLongPress = {})
{
    auto *label = new QLabel(value.isEmpty() ? placeholder : value);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(kFliterBoxHeight);
    QFont font = place->font();
    font.setPixelSize(14);
    if (strong)
        font.setWeight(QFont::DemiBold);
    label->setFont(font);
    const QColor ink = strong ? ZyContextExtensions::foregroundColor(place) : ZyContextExtensions::color24(place);
    ThemeFollow::setStyleSheet(label, [=](const QWidget *place) {
        return QStringLiteral("QLabel { background: %1; border-radius: 8px; color: %2; }")
            .arg(ZyContextExtensions::buttonBackground(place).name(QColor::HexArgb), ink.name(QColor::HexArgb));
    });
    auto *box = new ZyGestureDetector(label, std::move(onTap));
    box->setFocusRingRadius(8);
    if (onLongPress)
        box->setOnLongPress(std::move(onLongPress));
    return box;
}

// Both boxes have stretch 1 and so share the width equally, while the "~" between them keeps its
// natural width.
QWidget *fliterTabPair(QWidget *first, QWidget *second)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(first, 1);
    layout->addWidget(new QLabel(QStringLiteral("~")));
    layout->addWidget(second, 1);
    return row;
}

// A section in a card of its own, or framed for the "筛选" panel with its
// title row (30 high) and an optional trailing control.
QWidget *fliterTabFrame(QWidget *place, QWidget *child, bool inMore, const QString &title, QWidget *trailing = nullptr)
{
    // A card shows neither title nor trailing control. A trailing widget passed here would stay
    // without a parent, so callers create one only when inMore is true.
    if (!inMore) {
        ZyCardOptions options;
        options.padding = QMargins(12, 12, 12, 12);
        options.margin = QMargins(8, 8, 8, 8);
        return new ZyCard(child, options);
    }
    auto *frame = new QWidget;
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 4, 12, 8);
    column->setSpacing(4);
    auto *heading = new QWidget;
    heading->setFixedHeight(30);
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title);
    QFont font = place->font();
    font.setPixelSize(14);
    label->setFont(font);
    row->addWidget(label);
    row->addStretch(1);
    if (trailing)
        row->addWidget(trailing);
    column->addWidget(heading);
    column->addWidget(child);
    return frame;
}

ZyGestureDetector *fliterTabClearIcon(QWidget *place, std::function<void()> onTap)
{
    auto *icon = new QLabel;
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::cancel, 18, ZyContextExtensions::color54(place), place->devicePixelRatioF()));
    // The icon has no text of its own, so the accessible name is what tells a screen reader its
    // purpose.
    icon->setAccessibleName(translate(QStringLiteral("清除")));
    return new ZyGestureDetector(icon, std::move(onTap));
}

// A chip of the bill-kind row and the book grid: selected ones on the
// accent colour at 20 %, the others on the neutral button fill.
ZyGestureDetector *fliterTabChip(QWidget *place, const QString &text, bool selected, std::function<void()> onTap)
{
    auto *label = new QLabel(selected ? text + QStringLiteral(" ✓") : text);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(kFliterChipHeight);
    QColor fill = ZyContextExtensions::buttonBackground(place);
    QColor ink = ZyContextExtensions::color54(place);
    if (selected) {
        fill = ZyContextExtensions::tintColor(place);
        fill.setAlphaF(0.2);
        ink = ZyContextExtensions::foregroundColor(place);
    }
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; color: %2; padding: 0 6px; }")
                             .arg(fill.name(QColor::HexArgb), ink.name(QColor::HexArgb)));
    auto *chip = new ZyGestureDetector(label, std::move(onTap));
    chip->setFocusRingRadius(8);
    // The name is the text as passed in, without the tick that a selected chip adds to its label.
    chip->setAccessibleName(text);
    return chip;
}

// The wheels of one day: year, month and day, the day's bounds following
// the month.
class FliterTabDayWheel : public QWidget
{
public:
    // The date must be valid, because its month sets the bounds of the day wheel: a day in
    // February 2024 gives 1 to 29. A year outside the MonthPicker limits is moved to the nearest
    // one. The wheels are connected only once all three exist, as report() reads every one of
    // them.
    FliterTabDayWheel(const QDate &date, std::function<void(QDate)> onChanged)
        : onChanged_(std::move(onChanged))
    {
        setObjectName(QStringLiteral("fliterTabDayWheel"));
        const int item = 36;
        years_ = new NumberWheel(
            std::clamp(date.year(), MonthPicker::kFirstYear, MonthPicker::kLastYear),
            pickerWheelOptions(MonthPicker::kFirstYear, MonthPicker::kLastYear, item, kFliterDateWheelHeight));
        NumberWheelOptions monthOptions = pickerWheelOptions(1, 12, item, kFliterDateWheelHeight);
        monthOptions.zeroPad = true;
        months_ = new NumberWheel(date.month(), monthOptions);
        NumberWheelOptions dayOptions = pickerWheelOptions(1, date.daysInMonth(), item, kFliterDateWheelHeight);
        dayOptions.zeroPad = true;
        days_ = new NumberWheel(date.day(), dayOptions);
        for (NumberWheel *wheel : {years_, months_, days_}) {
            wheel->setFixedHeight(kFliterDateWheelHeight);
            QObject::connect(wheel, &NumberWheel::valueChanged, this, [this] { report(); });
        }
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new PickerWheelRow({years_, months_, days_}));
        setFixedHeight(kFliterDateWheelHeight);
        setFocusProxy(years_);
    }

private:
    // Runs after a change of any wheel. The first of the chosen month serves to find its length,
    // and the day wheel gets its new range before the date is put together.
    void report()
    {
        const QDate first(years_->value(), months_->value(), 1);
        days_->setRange(1, first.daysInMonth());
        // The day is capped here as well, so the date is valid whatever value the wheel holds
        // after setRange(). With the wheels on 2023, January and 31, a turn to February gives a
        // month of 28 days, and 28 February is reported.
        const QDate picked(first.year(), first.month(), std::min(days_->value(), first.daysInMonth()));
        if (picked.isValid() && onChanged_)
            onChanged_(picked);
    }

    std::function<void(QDate)> onChanged_;
    NumberWheel *years_;
    NumberWheel *months_;
    NumberWheel *days_;
};

} // namespace

FliterTabPanel::FliterTabPanel(FliterTab *tab, QWidget *parent)
    : QWidget(parent)
    , tab_(tab)
    , motion_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("fliterTabPanel"));
    setFocusPolicy(Qt::StrongFocus);
    motion_->setDuration(kAnimationMs);
    motion_->setEasingCurve(QEasingCurve::InOutExpo);
    // One number drives the whole animation: placeContent() moves the sheet by it, and the repaint
    // takes the strength of the backdrop and the edge of the background from it.
    connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        progress_ = value.toDouble();
        placeContent();
        update();
    });
    // A run that ends while a tab is shown was an opening one, and the view stays. Hiding waits
    // for the end of a closing run, or else the backdrop would vanish instead of fading.
    connect(motion_, &QVariantAnimation::finished, this, [this] {
        if (shownTab_ == FilterType::none)
            hide();
    });
    hide();
}

// The height is the sheet's size hint, capped by the room above the reserve and scaled by
// progress_. With 600 of height, a reserve of 50 and a hint of 300, half way through the animation
// gives 150. Without a sheet the whole room of 550 is scaled instead.
QRect FliterTabPanel::panelRect() const
{
    const int reserve = kFliterBottomReserve + (window() ? window()->contentsMargins().bottom() : 0);
    const int most = std::max(0, height() - reserve);
    int wanted = most;
    if (sheet_)
        wanted = std::min(most, sheet_->sizeHint().height());
    return QRect(0, 0, width(), int(wanted * progress_));
}

// Handles four cases: the same tab gets fresh content without animation, another tab replaces the
// sheet at the current progress, a closed panel opens, and an open one closes. Both animated runs
// start from progress_ rather than from 0 or 1, so a panel reopened at 0.4 while closing goes on
// from 0.4 without a jump.
void FliterTabPanel::sync()
{
    const FilterType open = tab_->state().openTab();
    if (open == shownTab_) {
        rebuild();
        return;
    }
    const bool wasClosed = shownTab_ == FilterType::none;
    // Has to be set before rebuild(), which reads shownTab_ to decide what to build, or whether to
    // build at all.
    shownTab_ = open;
    rebuild();
    // rebuild() has already taken the sheet away at this point, so what the closing run animates
    // is the fading backdrop.
    if (open == FilterType::none) {
        motion_->stop();
        motion_->setStartValue(progress_);
        motion_->setEndValue(0.0);
        motion_->start();
        // The panel is about to hide, so focus that is still on it or inside it moves to the tab,
        // where the keyboard goes on working.
        if (hasFocus() || isAncestorOf(QApplication::focusWidget()))
            tab_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The order matters: the panel goes above its siblings first, then the tab above the panel, so
    // that the strip covers the part of the sheet that has not slid out yet.
    show();
    raise();
    tab_->raise();
    if (wasClosed) {
        motion_->stop();
        motion_->setStartValue(progress_);
        motion_->setEndValue(1.0);
        motion_->start();
    }
}

// Replaces the sheet with a new one for shownTab_, or just removes it when no tab is open. It does
// not touch the animation, so a rebuild in the middle of a run continues at the current progress_.
void FliterTabPanel::rebuild()
{
    if (sheet_) {
        // The content may be the sender of the signal that got us here: it
        // leaves the panel now and goes once that signal is done.
        sheet_->hide();
        sheet_->setParent(nullptr);
        sheet_->deleteLater();
    }
    // Cleared by hand, because a QPointer turns null only when its object is destroyed, and
    // deleteLater() puts that off. Until then the old sheet would still be laid out and painted as
    // the current one.
    sheet_ = nullptr;
    content_ = nullptr;
    if (shownTab_ == FilterType::none) {
        update();
        return;
    }
    auto *sheet = new QWidget(this);
    sheet->setObjectName(QStringLiteral("fliterTabSheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QWidget *content = buildContent(shownTab_);
    content->setObjectName(QStringLiteral("fliterTabContent"));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    // The thin bar of the other lists; the panel's chips and fields take
    // their presses at once, so the mouse does not drag its content.
    column->addWidget(new ZyScrollConfiguration(scroll, nullptr, nullptr, ZyScrollConfiguration::ContentDrag::none), 1);
    // The bar is added beside the scroll area, not inside it, so the buttons stay in view however
    // long the content is.
    if (needConfirm(shownTab_))
        column->addWidget(buildBar());
    sheet_ = sheet;
    content_ = content;
    // placeContent() reads both pointers, so they are set first. The sheet is placed before it is
    // shown, which avoids a first frame in the wrong spot, and show() is needed because Qt does
    // not show a child added to a parent that is already visible.
    placeContent();
    sheet->show();
    update();
}

// Sizes the sheet to its content plus the bar, if there is one, and 2 pixels more, up to the room
// above the reserve. With 550 of room, content of 120 and a bar of 40 give 162, while content of
// 700 is capped at 550 and scrolls. At progress 0.25 the sheet of 162 sits at y = 40 - 162 = -122,
// so its lowest 40 pixels show.
void FliterTabPanel::placeContent()
{
    if (!sheet_)
        return;
    const int reserve = kFliterBottomReserve + (window() ? window()->contentsMargins().bottom() : 0);
    const int most = std::max(0, height() - reserve);
    const int contentHeight = content_ ? content_->sizeHint().height() : 0;
    const int bar = needConfirm(shownTab_) ? kBarHeight : 0;
    const int full = std::min(most, contentHeight + bar + 2);
    // The sheet keeps its full height and slides out from under the strip.
    sheet_->setGeometry(0, int(full * progress_) - full, width(), full);
}

void FliterTabPanel::resizeEvent(QResizeEvent *)
{
    placeContent();
}

void FliterTabPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The backdrop is white on a dark theme and black on a light one, and its opacity grows with
    // progress_ up to 54 %.
    QColor dim = ZyContextExtensions::isDarkAt(this) ? QColor(255, 255, 255) : QColor(0, 0, 0);
    dim.setAlphaF(0.54 * progress_);
    painter.fillRect(rect(), dim);
    if (!sheet_)
        return;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the visible
    // height. The path starts one radius above the view, which pushes the upper rounded corners
    // out of sight and leaves only the lower ones curved.
    const QRect area(0, 0, width(), sheet_->geometry().bottom() + 1);
    QPainterPath path;
    path.addRoundedRect(QRectF(area).adjusted(0, -kFliterPanelRadius, 0, 0), kFliterPanelRadius, kFliterPanelRadius);
    painter.fillPath(path, ZyContextExtensions::pageBackgroundColor());
}

// Qt passes a press that a child ignores on to its parent, so one on an empty spot of the sheet
// can arrive here too. The geometry test keeps such a press from closing the panel.
void FliterTabPanel::mousePressEvent(QMouseEvent *event)
{
    // Presses that reach this view lie on the backdrop.
    if (!sheet_ || !sheet_->geometry().contains(event->position().toPoint()))
        tab_->closeUnapplied();
}

// Also gets keys that a focused child of the panel has ignored, so Escape works from inside the
// content. Closing this way leaves the pending changes unapplied and gives the focus back to the
// tab.
void FliterTabPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        tab_->closeUnapplied();
        tab_->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Sections are built with inMore false here, which puts each in a card of its own; buildMore()
// asks for the framed form. FilterType::none does not get this far, as rebuild() returns before
// the call.
QWidget *FliterTabPanel::buildContent(FilterType type)
{
    switch (type) {
    case FilterType::date:
        return buildDate(false);
    case FilterType::amount:
        return buildAmount(false);
    case FilterType::income:
        return buildIncome(false);
    case FilterType::book:
        return buildBook();
    case FilterType::more:
        return buildMore();
    case FilterType::type:
        return buildTypeChips();
    default:
        return buildListChips(type);
    }
}

// Shows a month picker when the pending range is a month range and the section stands alone;
// otherwise two date boxes with a day wheel for the one being edited. The combined panel uses the
// boxes even for a month range.
QWidget *FliterTabPanel::buildDate(bool inMore)
{
    FliterTabState &state = tab_->state();
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!inMore && FliterTabState::isMonthRange(state.pending().range)) {
        // Must come before the picker is made, because the next statement dereferences
        // range.start.
        state.ensureMonthRange(DateTimeUtils::now());
        auto *picker = new MonthPicker(*state.pending().range.start,
                                       [this](QDateTime month) { tab_->state().pickMonth(month); });
        column->addWidget(picker);
        return fliterTabFrame(this, body, false, QString());
    }
    // A reference into the state, read only while building. The handlers do not capture it but ask
    // the tab for its state again when they run.
    const BillDateRange &range = state.pending().range;
    // Mode 1 edits the start, mode 2 the end, and 0 shows no wheel. The mode is kept in the state,
    // so a tap on a box survives the rebuild and the new boxes highlight the right one.
    const int mode = state.dateWheelMode();
    QWidget *start = fliterTabBox(this, range.start ? fliterBoxDate(range.start->date()) : QString(),
                                  translate(QStringLiteral("开始日期")), mode == 1, [this] {
                                      tab_->state().tapStartBox(DateTimeUtils::now());
                                      tab_->pendingChanged();
                                  });
    start->setObjectName(QStringLiteral("fliterTabStartBox"));
    QWidget *end = fliterTabBox(this, range.end ? fliterBoxDate(FliterTabState::lastDayOf(*range.end)) : QString(),
                                translate(QStringLiteral("结束日期")), mode == 2, [this] {
                                    tab_->state().tapEndBox(DateTimeUtils::now());
                                    tab_->pendingChanged();
                                });
    end->setObjectName(QStringLiteral("fliterTabEndBox"));
    column->addWidget(fliterTabPair(start, end));
    if (mode != 0) {
        // The wheel opens on the date already set on that side, or on today if there is none. For
        // the end it goes through lastDayOf(), as the box above does, so box and wheel name the
        // same day.
        const std::optional<QDateTime> &edited = mode == 1 ? range.start : range.end;
        QDate day = DateTimeUtils::now().date();
        if (edited)
            day = mode == 1 ? edited->date() : FliterTabState::lastDayOf(*edited);
        // The wheel edits the pending range in place; the boxes follow on the
        // next build.
        column->addWidget(new FliterTabDayWheel(
            day, [this](QDate picked) { tab_->state().pickWheelDate(QDateTime(picked, QTime(0, 0))); }));
    }
    QWidget *clear = nullptr;
    if (inMore && (range.start || range.end)) {
        clear = fliterTabClearIcon(this, [this] {
            tab_->state().pending().range = {};
            tab_->pendingChanged();
        });
    }
    return fliterTabFrame(this, body, inMore, translate(QStringLiteral("账单时间")), clear);
}

// Each box opens the number dialog on a tap and clears its own bound on a long press. The clear
// icon of the combined panel drops both bounds together and is built only when at least one is
// set.
QWidget *FliterTabPanel::buildAmount(bool inMore)
{
    const BillQueryFilter &pending = tab_->state().pending();
    // A bound of 12.5 reads "12.50". An unset bound gives an empty string, which makes the box
    // fall back to its placeholder; a bound of zero is a value and reads "0.00".
    const auto two = [](std::optional<double> value) { return value ? QString::number(*value, 'f', 2) : QString(); };
    QWidget *minimum = fliterTabBox(
        this, two(pending.minAmount), translate(QStringLiteral("最小金额")), pending.minAmount.has_value(),
        [this, inMore] {
            // A QCoro task starts at once and keeps running after its Task object is gone, so the
            // handler can return while the dialog is still open.
            QCoro::Task<> asking = askAmount(true, inMore);
            Q_UNUSED(asking);
        },
        [this, inMore] {
            tab_->state().clearAmount(true, inMore);
            tab_->pendingChanged();
        });
    minimum->setObjectName(QStringLiteral("fliterTabMinAmount"));
    QWidget *maximum = fliterTabBox(
        this, two(pending.maxAmount), translate(QStringLiteral("最大金额")), pending.maxAmount.has_value(),
        [this, inMore] {
            QCoro::Task<> asking = askAmount(false, inMore);
            Q_UNUSED(asking);
        },
        [this, inMore] {
            tab_->state().clearAmount(false, inMore);
            tab_->pendingChanged();
        });
    maximum->setObjectName(QStringLiteral("fliterTabMaxAmount"));
    QWidget *clear = nullptr;
    if (inMore && (pending.minAmount || pending.maxAmount)) {
        clear = fliterTabClearIcon(this, [this] {
            tab_->state().pending().minAmount.reset();
            tab_->state().pending().maxAmount.reset();
            tab_->pendingChanged();
        });
    }
    return fliterTabFrame(this, fliterTabPair(minimum, maximum), inMore, translate(QStringLiteral("金额范围")), clear);
}

QCoro::Task<> FliterTabPanel::askAmount(bool minimum, bool inMore)
{
    // The panel can be destroyed while the dialog is open, so self is tested after the wait before
    // any member is used. The reference to the pending filter is read only before the wait, and
    // the state is fetched again afterwards.
    QPointer<FliterTabPanel> self(this);
    const BillQueryFilter &pending = tab_->state().pending();
    NumberDialogRequest request;
    request.title = translate(minimum ? QStringLiteral("最小金额") : QStringLiteral("最大金额"));
    request.placeholder = translate(QStringLiteral("请输入金额"));
    request.def = minimum ? pending.minAmount : pending.maxAmount;
    const std::optional<double> value = co_await showNumberDialog(request);
    // An empty value means no number came back. It leaves the bound as it was, unlike a long press
    // on the box, which clears it.
    if (!self || !value)
        co_return;
    FliterTabState &state = tab_->state();
    const std::optional<QString> refusal
        = minimum ? state.setMinAmount(*value, inMore) : state.setMaxAmount(*value, inMore);
    // The setters return a text when they refuse the amount. It is shown as a toast, and
    // pendingChanged() is skipped.
    if (refusal) {
        showToast(*refusal);
        co_return;
    }
    tab_->pendingChanged();
}

QWidget *FliterTabPanel::buildIncome(bool inMore)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // A filter without an income value counts as 0, so the chip for 0 is the one marked then.
    const qint64 chosen = tab_->state().pending().income.value_or(0);
    // The list gives the order on screen, which is not the numeric one. Each chip passes on its
    // value, not its position, so the order can change without affecting the filter.
    for (const qint64 value : {0, 2, 1, 3, 4}) {
        auto *chip = fliterTabChip(this, FliterTabState::incomeText(value), value == chosen, [this, value, inMore] {
            tab_->state().setIncome(value, inMore);
            tab_->pendingChanged();
        });
        chip->setObjectName(QStringLiteral("fliterTabIncome%1").arg(value));
        layout->addWidget(chip, 1);
    }
    return fliterTabFrame(this, row, inMore, translate(QStringLiteral("收支1")));
}

QWidget *FliterTabPanel::buildBook()
{
    QList<BillBookBean> books = BookManager::instance().books();
    // Holds the id for each entry of books at the same index. The loop below reads both lists by
    // one index, so anything added to one has to be added to the other.
    QList<qint64> listed;
    for (const BillBookBean &book : books)
        listed.append(book.bid.value_or(0));
    // The entry with id 0 is offered only beside two or more books. Books 5 and 9 give the ids 5,
    // 9 and 0, and the third chip starts a second row at 2 / 2 = 1, column 0.
    if (books.size() >= 2) {
        books.append(BookManager::instance().bookOf(0));
        listed.append(0);
    }
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (int index = 0; index < books.size(); ++index) {
        const qint64 bid = listed.at(index);
        const QString name = bid == 0 ? translate(QStringLiteral("总账本")) : books.at(index).name;
        // The whole list of ids goes along with the tapped one, so toggleBook() knows which chips
        // are on offer. It is captured by value, because the local list is gone by the time of a
        // tap.
        auto *chip = fliterTabChip(this, name, tab_->state().isBookSelected(bid), [this, bid, listed] {
            tab_->state().toggleBook(bid, listed);
            tab_->pendingChanged();
        });
        chip->setObjectName(QStringLiteral("fliterTabBook%1").arg(bid));
        layout->addWidget(chip, index / 2, index % 2);
    }
    return fliterTabFrame(this, grid, false, QString());
}

QWidget *FliterTabPanel::buildListChips(FilterType type)
{
    FliterTabState &state = tab_->state();
    // The returned pointer is dereferenced without a test, so this method may be called only for
    // types that have an id list in the state. The sheet starts from a copy, and the handler below
    // writes its selection back through the same call.
    const QList<qint64> ids = *state.pendingIds(type);
    FilterChooseSheet *sheet = nullptr;
    // Members and payers share one sheet class, told apart by its second argument. Merchants are
    // the default branch, so a new list type without a case of its own would end up there.
    switch (type) {
    case FilterType::cash:
        sheet = new FilterCashChooseSheet(ids);
        break;
    case FilterType::tag:
        sheet = new FilterTagChooseSheet(ids);
        break;
    case FilterType::member:
    case FilterType::payer:
        sheet = new FilterMemberChooseSheet(ids, type == FilterType::payer);
        break;
    case FilterType::contact:
        sheet = new FilterContactChooseSheet(ids);
        break;
    default:
        sheet = new FilterMerchantChooseSheet(ids);
        break;
    }
    sheet->setObjectName(QStringLiteral("fliterTabChips"));
    // A chip applies at once and the tab stays open; the chips repaint
    // themselves, so the panel is not built again under the pointer.
    connect(sheet, &FilterChooseSheet::selectionChanged, this, [this, sheet, type] {
        *tab_->state().pendingIds(type) = sheet->selectedValues();
        tab_->state().apply(false);
        tab_->update();
    });
    return sheet;
}

// Lists only the types already in the filter, so an empty selection leaves the body empty and
// nothing can be added here.
QWidget *FliterTabPanel::buildTypeChips()
{
    auto *body = new QWidget;
    auto *layout = new QGridLayout(body);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    const QList<qint64> tids = tab_->state().pending().tids;
    int index = 0;
    for (const qint64 tid : tids) {
        const QString name = BillTypeManager::instance().typeOfTid(tid).shortname();
        // Never drawn as chosen: a tap takes the type out of the filter.
        auto *chip = fliterTabChip(this, name + QStringLiteral("  ⊖"), false, [this, tid] {
            tab_->state().toggleChip(FilterType::type, tid);
            tab_->pendingChanged();
        });
        chip->setObjectName(QStringLiteral("fliterTabType%1").arg(tid));
        // Three chips to a row: the fifth one, index 4, lands in row 1, column 1.
        layout->addWidget(chip, index / 3, index % 3);
        ++index;
    }
    return body;
}

QWidget *FliterTabPanel::buildSummaryRow(FilterType type)
{
    // Keeps the source texts, not their translations. translate() runs on each build, so the
    // static table does not pin the titles to the language in use when it was first filled.
    static const QHash<FilterType, QString> titles {
        {FilterType::type, QStringLiteral("分类")},     {FilterType::cash, QStringLiteral("账户")},
        {FilterType::tag, QStringLiteral("标签")},      {FilterType::member, QStringLiteral("成员")},
        {FilterType::payer, QStringLiteral("收/付人")}, {FilterType::contact, QStringLiteral("联系人")},
        {FilterType::merchant, QStringLiteral("商家")},
    };
    const FliterTabState::Summary summary = tab_->state().summary(type);
    auto *end = new QLabel(summary.text);
    end->setWordWrap(true);
    end->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = this->font();
    font.setPixelSize(12);
    end->setFont(font);
    // A row without a choice shows its text in a muted colour, to set it apart from one that
    // limits the list.
    if (!summary.chosen) {
        ThemeFollow::setColor(end, QPalette::WindowText, ZyContextExtensions::color54);
    }
    MyListTileOptions options;
    options.title = translate(titles.value(type));
    options.trailing = end;
    options.expandTrailing = true;
    options.showArrow = true;
    options.onTap = [this, type] {
        QCoro::Task<> choosing = chooseIds(type);
        Q_UNUSED(choosing);
    };
    auto *row = new MyListTile(options);
    row->setObjectName(QStringLiteral("fliterTabRow%1").arg(int(type)));
    return row;
}

QCoro::Task<> FliterTabPanel::chooseIds(FilterType type)
{
    QPointer<FliterTabPanel> self(this);
    // A copy, unlike the reference in askAmount(): its lists are handed to sheets that suspend
    // this coroutine, and the pending filter can change in the meantime.
    const BillQueryFilter pending = tab_->state().pending();
    std::optional<QList<qint64>> chosen;
    switch (type) {
    case FilterType::type: {
        // The type sheet takes a single book, so of several chosen books only the first is passed,
        // and none when the filter names no book.
        std::optional<qint64> bid;
        if (!pending.bids.isEmpty())
            bid = pending.bids.first();
        chosen = co_await FilterBillTypeChooseSheet::show(this, bid, pending.tids);
        break;
    }
    case FilterType::cash:
        chosen = co_await FilterCashChooseSheet::show(this, pending.cids);
        break;
    case FilterType::tag:
        chosen = co_await FilterTagChooseSheet::show(this, pending.tagIds);
        break;
    case FilterType::member:
        chosen = co_await FilterMemberChooseSheet::show(this, pending.memberIds);
        break;
    case FilterType::payer:
        chosen = co_await FilterMemberChooseSheet::show(this, pending.payerMids, true);
        break;
    case FilterType::contact:
        chosen = co_await FilterContactChooseSheet::show(this, pending.contactIds);
        break;
    default:
        chosen = co_await FilterMerchantChooseSheet::show(this, pending.merchantIds);
        break;
    }
    if (!self)
        co_return;
    // The result is handed over even when it is empty, so what a sheet closed without a choice
    // means is decided in takeSheetResult(). pendingChanged() follows in both cases.
    tab_->state().takeSheetResult(type, chosen);
    tab_->pendingChanged();
}

// One builder for two settings: budget selects excludeBudget, otherwise noStatistics. Each has
// three states, yes, no and unset, and the unset one is drawn muted.
QWidget *FliterTabPanel::buildExclusionRow(bool budget)
{
    const std::optional<bool> value
        = budget ? tab_->state().pending().excludeBudget : tab_->state().pending().noStatistics;
    auto *end = new QLabel(FliterTabState::exclusionText(value));
    QFont font = this->font();
    font.setPixelSize(12);
    end->setFont(font);
    if (!value) {
        ThemeFollow::setColor(end, QPalette::WindowText, ZyContextExtensions::color54);
    }
    MyListTileOptions options;
    options.title = translate(budget ? QStringLiteral("不计入预算") : QStringLiteral("不计入收支"));
    options.trailing = end;
    options.showArrow = true;
    options.onTap = [this, budget] {
        QCoro::Task<> choosing = chooseExclusion(budget);
        Q_UNUSED(choosing);
    };
    return new MyListTile(options);
}

QCoro::Task<> FliterTabPanel::chooseExclusion(bool budget)
{
    QPointer<FliterTabPanel> self(this);
    const QString title = translate(budget ? QStringLiteral("不计入预算") : QStringLiteral("不计入收支"));
    QList<ActionSheetItem> items;
    items.append(ActionSheetItem {translate(QStringLiteral("不限制")), 1});
    items.append(ActionSheetItem {translate(QStringLiteral("是")), 2});
    items.append(ActionSheetItem {translate(QStringLiteral("否")), 3});
    const std::optional<int> choice = co_await showActionSheetDialog(title, items);
    if (!self || !choice)
        co_return;
    // Entry 1 becomes no value, 2 becomes true and 3 becomes false. Picking entry 1 thus lifts the
    // restriction, whereas closing the sheet gives no choice at all, returns above and changes
    // nothing.
    const std::optional<bool> value = *choice == 1 ? std::nullopt : std::optional<bool>(*choice == 2);
    if (budget)
        tab_->state().pending().excludeBudget = value;
    else
        tab_->state().pending().noStatistics = value;
    tab_->pendingChanged();
}

// Stacks every section in one column of cards. The date, income and amount sections are built with
// inMore true, since a card of their own would end up nested in the cards made here.
QWidget *FliterTabPanel::buildMore()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto card = [column](QList<QWidget *> parts) {
        auto *inner = new QWidget;
        auto *stack = new QVBoxLayout(inner);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        for (QWidget *part : parts)
            stack->addWidget(part);
        ZyCardOptions options;
        // No bottom margin, because the top margin of the next card makes the gap of 8. The
        // spacing added at the end of the method does the same below the last card.
        options.margin = QMargins(8, 8, 8, 0);
        column->addWidget(new ZyCard(inner, options));
    };
    card({buildDate(true)});
    card({buildIncome(true), buildAmount(true)});
    // Types and accounts are listed in any case. The other rows appear only if there is something
    // to choose from, and the member list decides over both the member and the payer row.
    QList<QWidget *> rows {buildSummaryRow(FilterType::type), buildSummaryRow(FilterType::cash)};
    if (!TagManager::instance().tags().isEmpty())
        rows.append(buildSummaryRow(FilterType::tag));
    if (!MemberManager::instance().members().isEmpty()) {
        rows.append(buildSummaryRow(FilterType::member));
        rows.append(buildSummaryRow(FilterType::payer));
    }
    if (!CommonGroupManager::instance().allContacts().isEmpty())
        rows.append(buildSummaryRow(FilterType::contact));
    if (!CommonGroupManager::instance().activeMerchants().isEmpty())
        rows.append(buildSummaryRow(FilterType::merchant));
    card(rows);
    card({buildExclusionRow(false), buildExclusionRow(true)});
    column->addSpacing(8);
    return body;
}

// Two buttons of equal width: both expand and have stretch 1. Reset uses the accent colour at half
// opacity so that the confirm button stands out.
QWidget *FliterTabPanel::buildBar()
{
    auto *bar = new QWidget;
    bar->setFixedHeight(kBarHeight);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QColor accent = ZyContextExtensions::tintColor(this);
    QColor half = accent;
    half.setAlphaF(0.5);
    ZyCupertinoButtonOptions resetOptions;
    resetOptions.color = half;
    resetOptions.borderRadius = CornerRadii::circular(0);
    resetOptions.padding = QMargins();
    auto *reset = new ZyCupertinoButton(
        new QLabel(translate(QStringLiteral("重置"))),
        [this] {
            // The default filter is taken from the tab at the moment of the tap and set before
            // reset() runs. The handler then only announces a changed pending filter; applying it
            // is left to the confirm button.
            tab_->state().setDefaultFilter(tab_->resetFilter());
            tab_->state().reset();
            tab_->pendingChanged();
        },
        resetOptions);
    reset->setObjectName(QStringLiteral("fliterTabReset"));
    // Copied from the reset button's options, so square corners and empty padding stay the same
    // for both and only the colour differs.
    ZyCupertinoButtonOptions confirmOptions = resetOptions;
    confirmOptions.color = accent;
    auto *confirm = new ZyCupertinoButton(
        new QLabel(translate(QStringLiteral("确定"))), [this] { tab_->applyPending(); }, confirmOptions);
    confirm->setObjectName(QStringLiteral("fliterTabConfirm"));
    for (ZyCupertinoButton *button : {reset, confirm}) {
        button->setFixedHeight(kBarHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    }
    return bar;
}
