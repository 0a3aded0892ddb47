/*
 * Lets the user compose a date and time by typing, by tapping a calendar day or by picking from
 * two painted number lists, and hands the result to a callback when it is confirmed. Taps and
 * picks update the stored moment and rewrite the field's text, while typed text reaches the stored
 * moment when it is confirmed. The chosen hour and minute are kept beside the moment, because a
 * wall time skipped by a clock change cannot be stored in it unchanged. The lists report a choice
 * through their callback, and the panel sets their row back without causing another report.
 * Scrolling to the chosen time waits until the panel has been shown and laid out.
 */
#include "widgets/calendar_date_picker/date_picker_fluent_dialog.h"

#include "app/app_button_style.h"
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "widgets/animation/animation_controller.h"
#include "widgets/calendar_date_picker/date_time_ymd_hm_formatter.h"
#include "widgets/calendar_date_picker/zy_calendar_view.h"
#include "widgets/decorated_box.h"
#include "widgets/divider_line.h"
#include "widgets/focus_node.h"
#include "widgets/focus_ring.h"
#include "widgets/place_theme.h"
#include "widgets/text_controller.h"
#include "widgets/theme_follow.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_text_field.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPanelCornerRadius = 5;
constexpr int kFieldToPanelGap = 8;
constexpr int kPanelShadowAlpha = 20;
constexpr int kDateFieldTextSize = 14;
constexpr int kPanelSemiBold = 600;
constexpr int kNowLinkTextSize = 13;
constexpr int kPanelFooterSidePadding = 12;
constexpr QMargins kDateFieldTextPadding(10, 0, 0, 0);
constexpr QMargins kPanelConfirmPadding(16, 8, 16, 8);
// A row's item inside its 32 points: 4 to either side, 2 above and below.
constexpr QMargins kTimeItemMargins(4, 2, 4, 2);
constexpr double kTimeItemRadius = 4;
constexpr int kTimeItemTextSize = 14;
// A share of the tint's own alpha, chosen by the theme at the list when it paints.
constexpr double kChosenTimeOpacityDark = 0.22;
constexpr double kChosenTimeOpacityLight = 0.12;
constexpr int kHoursInDay = 24;
constexpr int kMinutesInHour = 60;

QString paddedTimeNumber(int value)
{
    // Pads to two digits, 7 becoming "07"; the list rows and the time label share it so that they
    // read alike.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The card under the field and the panel: the theme's card colour with a
// faint even shadow.
BoxDecoration dateTimeCardDecoration(const QWidget *place)
{
    // The theme is looked up from `place` at each call. The boxes are given this function rather
    // than a finished decoration.
    const StandardThemeData theme = standardThemeAt(place);
    BoxDecoration decoration;
    decoration.fill = theme.card;
    decoration.radius = kPanelCornerRadius;
    QColor shadow = theme.shadow;
    shadow.setAlpha(kPanelShadowAlpha);
    decoration.shadowColor = shadow;
    decoration.shadowSpread = 1;
    decoration.shadowBlur = 1;
    decoration.shadowOffset = QPointF(0, 0);
    return decoration;
}

// One line of text painted in a colour asked for at every paint, so that it
// follows the theme and the language without being rebuilt.
class DateTimePanelText : public QWidget
{
public:
    // Both functions are kept and called at every measure and paint, so neither may be empty and
    // whatever they capture must live as long as the widget.
    DateTimePanelText(std::function<QString()> text, std::function<QColor(const QWidget *)> color, int pixelSize,
                      int weight, Qt::Alignment alignment, QWidget *parent = nullptr)
        : QWidget(parent)
        , text_(std::move(text))
        , color_(std::move(color))
        , alignment_(alignment)
    {
        // The widget's own font follows the theme's family.
        QFont font = this->font();
        font.setPixelSize(pixelSize);
        font.setWeight(QFont::Weight(weight));
        setFont(font);
        // Presses go through to the parent, which lets a clickable widget wrapped around the text
        // receive them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override
    {
        // Measured from the text of the moment, so a layout that asks again after a change gets
        // the new width.
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text_()), metrics.height());
    }
    // Equal to the hint, so that a tight layout does not squeeze the text below its full width.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(color_(this));
        painter.drawText(rect(), int(alignment_), text_());
    }

private:
    std::function<QString()> text_;
    std::function<QColor(const QWidget *)> color_;
    Qt::Alignment alignment_;
};

// The widget always carries a QVBoxLayout, which callers rely on when they cast `layout()` to
// reach its stretch functions. Zero margins and spacing let divider lines meet the edges.
QWidget *dateTimeColumn(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

// The horizontal counterpart: callers cast its `layout()` to QHBoxLayout, so the type made here
// must stay in step with them.
QWidget *dateTimeRow(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return widget;
}

// The moment of `day` at `time`. A wall time the clocks skip in spring has
// no moment: it stands for the instant as long after midnight as it says
// (02:30 becomes 03:30), so that the calendar keeps a real day to show; the
// text still shows 02:30 and is refused when confirmed.
QDateTime dateTimePanelMoment(const QDate &day, const QTime &time)
{
    const QDateTime moment(day, time);
    if (moment.isValid())
        return moment;
    // Midnight is the usual base; noon serves on a day whose midnight is itself skipped. addMSecs
    // counts elapsed time, so 02:30, which is 9,000,000 ms, added to midnight comes out as 03:30
    // once the clocks have jumped from 02:00 to 03:00.
    for (const QTime &base : {QTime(0, 0), QTime(12, 0)}) {
        const QDateTime start(day, base);
        if (start.isValid())
            return start.addMSecs(qint64(time.msecsSinceStartOfDay()) - base.msecsSinceStartOfDay());
    }
    // An invalid `day` has neither a midnight nor a noon, so the invalid moment is returned as it
    // is.
    return moment;
}

QEasingCurve timeListEaseOut()
{
    // The common ease-out: a cubic Bézier from (0, 0) through (0, 0) and
    // (0.58, 1) to (1, 1).
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

// ---------------------------------------------------------------------------
// DateTimeColumnList

DateTimeColumnList::DateTimeColumnList(int count, int chosen, std::function<void(int)> onChoose, QWidget *parent)
    : QAbstractScrollArea(parent)
    , count_(std::max(0, count))
    , chosen_(std::clamp(chosen, 0, std::max(0, count - 1)))
    , onChoose_(std::move(onChoose))
    , motion_(new AnimationController(std::chrono::milliseconds(kScrollMs), this))
{
    // Without a frame the viewport covers the whole widget, and rows can be placed from its top
    // edge.
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both bars are hidden, but the vertical one still holds the scroll position and its range;
    // all scrolling goes through it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kRowHeight);
    const QEasingCurve curve = timeListEaseOut();
    // Maps the progress onto the two ends set by `animateTo`: from 0 to 320, an eased 0.5 gives
    // 160. The bar holds whole numbers, hence the rounding.
    connect(motion_, &AnimationController::valueChanged, this, [this, curve](double progress) {
        const double eased = curve.valueForProgress(progress);
        verticalScrollBar()->setValue(int(std::lround(motionStart_ + (motionTarget_ - motionStart_) * eased)));
    });
    // A first range from the size so far; `resizeEvent` sets it again once a layout has given the
    // real height.
    updateRange();
}

DateTimeColumnList::~DateTimeColumnList() = default;

// Neither scrolls nor calls `onChoose_`, so the owner can set the row from within that callback
// without starting a loop. A value out of range goes to the nearest row: 60 in a list of 60
// becomes 59.
void DateTimeColumnList::setChosen(int value)
{
    const int clamped = std::clamp(value, 0, std::max(0, count_ - 1));
    if (clamped == chosen_)
        return;
    chosen_ = clamped;
    viewport()->update();
}

QRect DateTimeColumnList::rowRect(int value) const
{
    // In viewport coordinates, so a row scrolled out of sight has a negative top or one beyond the
    // height. At 32 points a row and an offset of 64, row 10 starts at 320 - 64 = 256.
    return QRect(0, value * kRowHeight - scrollOffset(), viewport()->width(), kRowHeight);
}

std::optional<int> DateTimeColumnList::rowAt(const QPoint &position) const
{
    // A release outside the list still arrives here while the button is held, and must not count
    // as a row.
    if (!viewport()->rect().contains(position))
        return std::nullopt;
    const int content = position.y() + scrollOffset();
    if (content < 0)
        return std::nullopt;
    // At 32 points a row and an offset of 64, y = 40 is content point 104, which is row 3.
    const int value = content / kRowHeight;
    // A list shorter than its viewport has blank space under the last row.
    if (value >= count_)
        return std::nullopt;
    return value;
}

int DateTimeColumnList::scrollOffset() const
{
    return verticalScrollBar()->value();
}

void DateTimeColumnList::animateTo(int offset, bool animated)
{
    QScrollBar *bar = verticalScrollBar();
    // A running motion would overwrite the new position on its next step, so it ends before either
    // way of moving.
    motion_->stop();
    motionStart_ = bar->value();
    // The last rows cannot reach the top. With 60 rows of 32 points and a page of 320 the limit is
    // 1600, so minute 55, at 1760, stops there and shows further down.
    motionTarget_ = std::clamp(offset, bar->minimum(), bar->maximum());
    if (!animated)
        bar->setValue(motionTarget_);
    if (!animated || motionStart_ == motionTarget_)
        return;
    motion_->forward(0);
}

void DateTimeColumnList::showFocusForPreview()
{
    // Shows the ring on the chosen row without real keyboard focus; nothing in the class switches
    // it off again.
    previewFocused_ = true;
    viewport()->update();
}

bool DateTimeColumnList::isScrolling() const
{
    return motion_->isAnimating();
}

QSize DateTimeColumnList::sizeHint() const
{
    // Asks for at most nine rows, and for fewer when the list is shorter; the rest is reached by
    // scrolling.
    return QSize(48, kRowHeight * std::min(count_, 9));
}

void DateTimeColumnList::updateRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int page = viewport()->height();
    // The offset ends where the last row touches the bottom: 24 rows of 32 points on a page of 320
    // give 0 to 448. When everything fits, the range is just 0. A position beyond a shrunken range
    // is pulled back by the bar.
    bar->setRange(0, std::max(0, count_ * kRowHeight - page));
    bar->setPageStep(std::max(1, page));
}

void DateTimeColumnList::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = this->font();
    font.setPixelSize(kTimeItemTextSize);
    painter.setFont(font);
    const QColor tint = ZyContextExtensions::tintColor(this);
    // The fill's opacity is multiplied by the tint's own, so a tint at half alpha gives 0.11
    // rather than 0.22 in the dark theme.
    QColor chosenFill = tint;
    chosenFill.setAlphaF(float(ZyContextExtensions::isDarkAt(this) ? kChosenTimeOpacityDark : kChosenTimeOpacityLight)
                         * tint.alphaF());
    const QColor plainText = ZyContextExtensions::color87(this);

    const int offset = scrollOffset();
    // Paints the rows that touch the viewport and no others. At an offset of 80, with 32-point
    // rows and a page of 320, these are rows 2 to 12, both partly cut off. An empty list has a
    // last row of -1, so the loop does not run.
    const int first = std::max(0, offset / kRowHeight);
    const int last = std::min(count_ - 1, (offset + viewport()->height()) / kRowHeight);
    for (int value = first; value <= last; ++value) {
        const QRectF item = QRectF(rowRect(value)).marginsRemoved(QMarginsF(kTimeItemMargins));
        QPainterPath outline;
        outline.addRoundedRect(item, kTimeItemRadius, kTimeItemRadius);
        const bool isChosen = value == chosen_;
        if (isChosen)
            painter.fillPath(outline, chosenFill);
        painter.setPen(isChosen ? tint : plainText);
        painter.drawText(item, Qt::AlignCenter, paddedTimeNumber(value));
        // The ring appears for keyboard use, not for a focus gained by clicking, and it sits on
        // the chosen row because the arrow keys move from there.
        if (isChosen && ((hasFocus() && keyboardFocus_) || previewFocused_))
            FocusRing::paint(painter, outline, this);
    }
}

void DateTimeColumnList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The range depends on the viewport's height, so it has to follow every change of size.
    updateRange();
}

void DateTimeColumnList::scrollContentsBy(int, int)
{
    // The rows are painted rather than being child widgets, so there is nothing to shift and the
    // visible part is drawn again.
    viewport()->update();
}

void DateTimeColumnList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    // A list that already has the focus gets no focus event from a click, so the ring is switched
    // off here.
    keyboardFocus_ = false;
    // The press is remembered and the choice waits for the release, which has to fall on the same
    // row.
    pressedRow_ = rowAt(event->position().toPoint());
    viewport()->update();
}

void DateTimeColumnList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Taken out and cleared before the choice is made, because `choose` runs the owner's code and
    // the list may not outlive it.
    const std::optional<int> pressed = pressedRow_;
    pressedRow_.reset();
    // A press that became a drag of the list ends somewhere else (or is
    // called off far outside), and chooses nothing.
    if (pressed && rowAt(event->position().toPoint()) == pressed)
        choose(*pressed);
}

void DateTimeColumnList::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is ignored so that the keypad's Enter and arrows work; with Shift, Ctrl or
    // Alt held, the key is passed on. An empty list passes on everything, having no row to go to.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain || count_ == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // One row less than fits, so a row of the old page stays in sight: 320 points of 32-point rows
    // move by 9. A very low list still moves by 1.
    const int rowsPerPage = std::max(1, viewport()->height() / kRowHeight - 1);
    std::optional<int> target;
    switch (event->key()) {
    case Qt::Key_Up:
        target = chosen_ - 1;
        break;
    case Qt::Key_Down:
        target = chosen_ + 1;
        break;
    case Qt::Key_PageUp:
        target = chosen_ - rowsPerPage;
        break;
    case Qt::Key_PageDown:
        target = chosen_ + rowsPerPage;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count_ - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Chooses the row again: after typing in the field, this puts the
        // listed time back into the moment.
        target = chosen_;
        break;
    default:
        // Escape and the rest belong to whatever holds the list.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    // A key press brings the ring back after a click had turned it off.
    keyboardFocus_ = true;
    // Up on row 0 asks for -1 and stays at 0, yet the row is still reported. The clamp needs at
    // least one row, which the check at the top guarantees.
    const int value = std::clamp(*target, 0, count_ - 1);
    // Scrolling comes before the choice, since the owner's callback inside `choose` may delete the
    // list.
    keepInView(value);
    choose(value);
}

void DateTimeColumnList::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Depends on how the focus arrived, so that Tab shows the ring and a click does not.
    keyboardFocus_ = FocusRing::isKeyboardReason(event->reason());
    // Scrolling on a click would slide another row under the pointer before the press is looked
    // up.
    if (keyboardFocus_)
        keepInView(chosen_);
    viewport()->update();
}

void DateTimeColumnList::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // `keyboardFocus_` may stay set, as the ring also requires `hasFocus()`; the repaint is what
    // removes it.
    viewport()->update();
}

// Moves as little as possible: a row above goes to the top edge, a row below to the bottom edge,
// and a row fully in view leaves the offset alone. With 32-point rows and a page of 320 at offset
// 0, row 12 ends at 416, so the offset becomes 96.
void DateTimeColumnList::keepInView(int value)
{
    const int top = value * kRowHeight;
    const int bottom = top + kRowHeight;
    const int offset = scrollOffset();
    const int page = viewport()->height();
    // Stopped even when no move is needed, or a running motion could carry the row out of view
    // again.
    motion_->stop();
    if (top < offset)
        verticalScrollBar()->setValue(top);
    else if (bottom > offset + page)
        verticalScrollBar()->setValue(bottom - page);
}

void DateTimeColumnList::choose(int value)
{
    // Set before the callback, so that when the owner sets the same row in return it finds nothing
    // to change.
    setChosen(value);
    // The owner may rebuild around the list; it stays the one reporting.
    const QPointer<DateTimeColumnList> self(this);
    // Called even if the row was already the chosen one, so the owner can apply the time again.
    if (onChoose_)
        onChoose_(value);
    if (self)
        viewport()->update();
}

// ---------------------------------------------------------------------------
// DatePickerFluentDialog

DatePickerFluentDialog::DatePickerFluentDialog(std::optional<QDateTime> initialDate,
                                               std::function<void(const QDateTime &)> onConfirm, QWidget *parent)
    : QWidget(parent)
    , dateTime_(initialDate.value_or(DateTimeUtils::now()))
    , hour_(dateTime_.time().hour())
    , minute_(dateTime_.time().minute())
    , onConfirm_(std::move(onConfirm))
    , textController_(new TextController(DateTimeYmdHmFormatter::formatDateTime(dateTime_), this))
    , formatter_(new DateTimeYmdHmFormatter(this))
{
    setObjectName(QStringLiteral("DatePickerFluentDialog"));
    // Comes before the connection, because `refreshColors` uses the field and the calendar made
    // here.
    buildLayout();
    connect(&AppTheme::instance(), &AppTheme::themeChanged, this, &DatePickerFluentDialog::refreshColors);
}

DatePickerFluentDialog::~DatePickerFluentDialog() = default;

QString DatePickerFluentDialog::text() const
{
    // Whatever the field holds at this moment, including typed text that does not form a valid
    // time.
    return textController_->text();
}

// Makes the controls first and the boxes around them second: field over panel, and in the panel
// the calendar beside the time column with the footer below. Since Tab follows the order of
// creation, moving a control's construction changes the keyboard order even if its place on screen
// stays the same.
void DatePickerFluentDialog::buildLayout()
{
    // The controls are made in the order Tab visits them: field, calendar,
    // hours, minutes, "此刻", "确定". Every one is made inside this panel
    // at once, so moving it into its box keeps that order.
    field_ = new ZyTextField(textController_, this);
    field_->setObjectName(QStringLiteral("DateTimeField"));
    // Plain text, not the number keyboard: that one refuses the separators
    // the formatter puts in.
    field_->setKeyboardType(ZyTextField::KeyboardType::text);
    field_->setInputFormatters({formatter_});
    field_->setBorderRadius(CornerRadii::all(kPanelCornerRadius));
    field_->setTextAlign(Qt::AlignLeft);
    TextStyleData fieldText;
    fieldText.size = kDateFieldTextSize;
    fieldText.weight = kPanelSemiBold;
    field_->setTextStyle(fieldText);
    field_->setShowClear(true);
    field_->setPadding(kDateFieldTextPadding);
    field_->setBackgroundColor(standardThemeAt(this).card);
    // The field's one-line row is 44 high by itself; this one is lower.
    field_->setFixedSize(kFieldWidth, kFieldHeight);
    // Key presses go to the inner editor, not to this panel, so Enter has to be caught there.
    field_->editor()->installEventFilter(this);

    ZyCalendarViewConfig config;
    config.initialStart = dateTime_;
    config.selectionMode = CalendarViewSelectionMode::single;
    config.highlightToday = true;
    config.hideClear = true;
    config.selectionColor = ZyContextExtensions::foregroundColor(this);
    // The width has a limit; the height is left free up to Qt's largest widget size.
    config.maximumSize = QSize(kCalendarMaxWidth, QWIDGETSIZE_MAX);
    config.minimumSize = QSize(0, kCalendarMinHeight);
    // The panel's card is the calendar's background.
    config.fillsFrame = false;
    calendar_ = new ZyCalendarView(config, this);
    connect(calendar_, &ZyCalendarView::selectionChanged, this, &DatePickerFluentDialog::onCalendarSelection);

    // A row's number is the hour itself, 0 to 23, so the callback can store it without conversion;
    // the minutes work the same way with 0 to 59.
    hourList_ = new DateTimeColumnList(
        kHoursInDay, hour_, [this](int hour) { chooseHour(hour); }, this);
    hourList_->setObjectName(QStringLiteral("HourList"));
    minuteList_ = new DateTimeColumnList(
        kMinutesInHour, minute_, [this](int minute) { chooseMinute(minute); }, this);
    minuteList_->setObjectName(QStringLiteral("MinuteList"));

    auto *nowText = new DateTimePanelText([] { return translate(QStringLiteral("此刻")); },
                                          [](const QWidget *place) { return ZyContextExtensions::tintColor(place); },
                                          kNowLinkTextSize, QFont::Normal, Qt::AlignCenter);
    nowLink_ = new ZyGestureDetector(
        nowText, [this] { chooseNow(); }, HitTestBehavior::opaque, this);
    nowLink_->setObjectName(QStringLiteral("NowLink"));
    nowLink_->setFocusRingRadius(kPanelCornerRadius);

    // The primary fill is the theme's: made again after a switch of it.
    const auto confirmStyle = [] {
        ZyButtonStyle style = AppButtonStyle::instance().primaryBackground();
        style.shape = ZyButtonStyle::Shape::rounded;
        style.radius = kPanelCornerRadius;
        style.padding = kPanelConfirmPadding;
        return style;
    };
    auto *confirmLabel = new QLabel(translate(QStringLiteral("确定")));
    confirmLabel->setAlignment(Qt::AlignCenter);
    ZyTextButton::Options confirmOptions;
    confirmOptions.style = confirmStyle();
    confirmButton_ = new ZyTextButton(
        confirmLabel, [this] { confirm(); }, confirmOptions, this);
    confirmButton_->setObjectName(QStringLiteral("ConfirmButton"));
    // The function holds its own copies of the button's pointer and of `confirmStyle`, which is a
    // local and gone once the layout is built.
    ThemeFollow::apply(confirmButton_, [button = confirmButton_, confirmStyle] { button->setStyle(confirmStyle()); });

    // The field, right-aligned above the panel.
    auto *fieldBox = new DecoratedBox(nullptr, &dateTimeCardDecoration, {}, {}, this);
    fieldBox->layout()->addWidget(field_);
    fieldBox->setFixedSize(kFieldWidth, kFieldHeight);

    // The time column: the chosen hh:mm over the two lists.
    QWidget *timeColumn = dateTimeColumn(this);
    // Reads `hour_` and `minute_` at every paint, so a change needs just an `update()`. It shows
    // the wall time picked, even where `dateTime_` had to move past a skipped hour.
    timeLabel_ = new DateTimePanelText(
        [this] { return paddedTimeNumber(hour_) + QLatin1Char(':') + paddedTimeNumber(minute_); },
        [](const QWidget *place) { return ZyContextExtensions::color87(place); }, kDateFieldTextSize, kPanelSemiBold,
        Qt::AlignCenter, timeColumn);
    timeLabel_->setObjectName(QStringLiteral("TimeLabel"));
    // The line under the label is the label's last point.
    timeLabel_->setFixedHeight(kTimeLabelHeight - 1);
    timeColumn->layout()->addWidget(timeLabel_);
    timeColumn->layout()->addWidget(new DividerLine(Qt::Horizontal, timeColumn));
    QWidget *lists = dateTimeRow(timeColumn);
    auto *hourFrame = new ZyScrollConfiguration(hourList_, nullptr, lists);
    auto *minuteFrame = new ZyScrollConfiguration(minuteList_, nullptr, lists);
    hourFrame->setFixedHeight(kListHeight);
    minuteFrame->setFixedHeight(kListHeight);
    // Valid because `dateTimeRow` made the layout; the stretch argument is not available on the
    // plain QLayout.
    auto *listsLayout = static_cast<QHBoxLayout *>(lists->layout());
    // Equal stretch on both frames gives hours and minutes the same width, with the line between
    // them.
    listsLayout->addWidget(hourFrame, 1);
    listsLayout->addWidget(new DividerLine(Qt::Vertical, lists));
    listsLayout->addWidget(minuteFrame, 1);
    timeColumn->layout()->addWidget(lists);
    // Takes up the height left when the calendar is taller than the time column, so the label and
    // lists stay at the top.
    static_cast<QVBoxLayout *>(timeColumn->layout())->addStretch(1);

    // The panel's upper row: the calendar, a line, the time column.
    QWidget *upper = dateTimeRow(this);
    auto *upperLayout = static_cast<QHBoxLayout *>(upper->layout());
    // The calendar grows to its limit of 350, the time column takes the rest.
    upperLayout->addWidget(calendar_, 4);
    upperLayout->addWidget(new DividerLine(Qt::Vertical, upper));
    upperLayout->addWidget(timeColumn, 1);

    QWidget *footer = dateTimeRow(this);
    footer->setFixedHeight(kFooterHeight);
    auto *footerLayout = static_cast<QHBoxLayout *>(footer->layout());
    footerLayout->setContentsMargins(kPanelFooterSidePadding, 0, kPanelFooterSidePadding, 0);
    footerLayout->addWidget(nowLink_, 0, Qt::AlignVCenter);
    // The free space between them keeps the link at the left edge and the button at the right.
    footerLayout->addStretch(1);
    footerLayout->addWidget(confirmButton_, 0, Qt::AlignVCenter);

    QWidget *panelContent = dateTimeColumn(this);
    panelContent->layout()->addWidget(upper);
    panelContent->layout()->addWidget(new DividerLine(Qt::Horizontal, panelContent));
    panelContent->layout()->addWidget(footer);
    auto *panel = new DecoratedBox(panelContent, &dateTimeCardDecoration, {}, {}, this);
    panel->setObjectName(QStringLiteral("DateTimePanel"));
    panel->setFixedWidth(kPanelWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fieldBox, 0, Qt::AlignRight);
    layout->addSpacing(kFieldToPanelGap);
    layout->addWidget(panel, 0, Qt::AlignRight);
    // Extra height goes below the panel instead of pulling the field and the panel apart.
    layout->addStretch(1);
}

void DatePickerFluentDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A panel hidden and shown again keeps its text selection, focus and scroll positions as they
    // were.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // The panel opens for typing: the field takes the keyboard with its
    // text selected, so the first digit typed starts a new moment.
    field_->focusNode()->requestFocus();
    if (auto *line = qobject_cast<QLineEdit *>(field_->editor()))
        line->selectAll();
    // Once laid out, the calendar shows the moment's month and the lists
    // bring the chosen hour and minute to the top.
    const QPointer<DatePickerFluentDialog> self(this);
    // Queued, so it runs after this event has returned. Until the lists have their real height
    // their scroll range is not known, and the target offset would be clamped to a wrong limit.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            self->calendar_->navigateToMonth(self->dateTime_);
            self->scrollToTime(self->hour_, self->minute_);
        },
        Qt::QueuedConnection);
}

bool DatePickerFluentDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the field confirms; the field keeps the keyboard, so that a
    // refused text can be corrected at once.
    if (watched == field_->editor() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Enter is used up here and does not reach the editor. With Shift, Ctrl or Alt it goes
            // on as an ordinary key.
            key->accept();
            confirm();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Brings both rows to the top of their lists, or as near as the end of the list allows. A hidden
// list is skipped.
void DatePickerFluentDialog::scrollToTime(int hour, int minute)
{
    if (hourList_->isVisible())
        hourList_->animateTo(hour * DateTimeColumnList::kRowHeight, scrollAnimated_);
    if (minuteList_->isVisible())
        minuteList_->animateTo(minute * DateTimeColumnList::kRowHeight, scrollAnimated_);
}

void DatePickerFluentDialog::onCalendarSelection(const CalendarSelectionData &selection)
{
    // Tapping the selected day clears the calendar's selection; the moment
    // stays what it was.
    if (!selection.start())
        return;
    const QDateTime &day = *selection.start();
    // The day comes from the calendar and the hour and minute from the lists, so changing the day
    // keeps the time already picked.
    dateTime_ = dateTimePanelMoment(day.date(), QTime(hour_, minute_, day.time().second(), day.time().msec()));
    // Written from `hour_` and `minute_`, not from `dateTime_`, whose time differs when the picked
    // one is skipped that day. The calendar needs no new configuration, as the selection came from
    // it.
    setText(DateTimeYmdHmFormatter::formatDateTime(day.date(), hour_, minute_));
}

void DatePickerFluentDialog::chooseHour(int hour)
{
    // Stored before the rest is rebuilt, because `applyTimeOfDay` reads both numbers from the
    // members.
    hour_ = hour;
    applyTimeOfDay();
}

void DatePickerFluentDialog::chooseMinute(int minute)
{
    minute_ = minute;
    applyTimeOfDay();
}

// Rebuilds everything from the stored day and the two picked numbers. As `hour_` keeps the 2 of a
// skipped 02:30 while `dateTime_` holds 03:30, picking minute 45 next gives the text 02:45, not
// 03:45. Text typed but not confirmed is replaced.
void DatePickerFluentDialog::applyTimeOfDay()
{
    const QTime time = dateTime_.time();
    // Seconds and milliseconds have no list, so they are carried over from the moment before.
    dateTime_ = dateTimePanelMoment(dateTime_.date(), QTime(hour_, minute_, time.second(), time.msec()));
    setText(DateTimeYmdHmFormatter::formatDateTime(dateTime_.date(), hour_, minute_));
    // For the list that was just used this changes nothing; it matters for callers that changed
    // the number some other way.
    hourList_->setChosen(hour_);
    minuteList_->setChosen(minute_);
    timeLabel_->update();
    updateCalendarConfig();
}

void DatePickerFluentDialog::chooseNow()
{
    // Read once, so that the hour, the minute, the text and the calendar cannot fall on two sides
    // of a minute's change.
    const QDateTime now = DateTimeUtils::now();
    hour_ = now.time().hour();
    minute_ = now.time().minute();
    dateTime_ = now;
    setText(DateTimeYmdHmFormatter::formatDateTime(now));
    hourList_->setChosen(hour_);
    minuteList_->setChosen(minute_);
    timeLabel_->update();
    updateCalendarConfig();
    // Wherever the calendar was scrolled or switched to, it comes back to
    // the month view of this month.
    calendar_->navigateToMonth(now);
    scrollToTime(hour_, minute_);
}

void DatePickerFluentDialog::confirm()
{
    // The text decides: the last edit wins, whether typed or tapped.
    const std::optional<QDateTime> parsed = DateTimeYmdHmFormatter::parseDateTimeText(text());
    // A refused text changes nothing: the moment, the lists and the calendar stay as they were,
    // and the callback is not called.
    if (!parsed) {
        showToast(translate(QStringLiteral("请输入正确的时间格式")));
        return;
    }
    // The panel takes over the parsed moment before reporting it. The callback receives the local
    // `parsed`, not this member, so its argument stays valid even if the panel is deleted during
    // the call.
    dateTime_ = *parsed;
    hour_ = parsed->time().hour();
    minute_ = parsed->time().minute();
    hourList_->setChosen(hour_);
    minuteList_->setChosen(minute_);
    timeLabel_->update();
    updateCalendarConfig();
    // The opener usually closes the pop-up from here; nothing of the panel
    // is touched afterwards.
    if (onConfirm_)
        onConfirm_(*parsed);
}

void DatePickerFluentDialog::setText(const QString &text)
{
    // The field was built on this same controller, so text set here is what the user sees and what
    // `confirm` later reads.
    textController_->setText(text);
}

void DatePickerFluentDialog::updateCalendarConfig()
{
    // Starts from the calendar's present configuration and replaces two values, so the limits and
    // modes set in `buildLayout` stay in force.
    ZyCalendarViewConfig config = calendar_->config();
    config.initialStart = dateTime_;
    // The configuration holds a plain colour, so it is read again here; `refreshColors` depends on
    // this after a theme change.
    config.selectionColor = ZyContextExtensions::foregroundColor(this);
    calendar_->setConfig(config);
}

// Hands new colours to the parts that were given them as values, the field and the calendar. The
// panel's texts and cards ask through functions instead and need no new value.
void DatePickerFluentDialog::refreshColors()
{
    field_->setBackgroundColor(standardThemeAt(this).card);
    updateCalendarConfig();
    update();
}
