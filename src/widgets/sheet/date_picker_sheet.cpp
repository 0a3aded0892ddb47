/*
 * Picks a date, and optionally a time, on three stacked pages: 0 is the month grid, 1 the year and
 * month picker, 2 the time editor. Three observables drive the view: the chosen moment, the
 * focused day whose month is on show, and the page index. Handlers write to these, and their
 * listeners update the grid, header, footer and cells, so a new control should set an observable
 * rather than touch widgets. With time shown, the footer button confirms; without it, a tap on a
 * day finishes at once. Finishing emits a signal and closes a surrounding dialog.
 */
#include "widgets/sheet/date_picker_sheet.h"

#include "app/app_button_style.h"
#include "app/app_calendar_controller.h"
#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/date_time_utils.h"
#include "common/translation_service.h"
#include "platform/key_value_store.h"
#include "widgets/animation/fading_picture.h"
#include "widgets/app_icons.h"
#include "widgets/calendar_date_picker/date_picker_month_grid.h"
#include "widgets/calendar_date_picker/month_picker.h"
#include "widgets/calendar_date_picker/time_picker.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/number_wheel.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/styled_font.h"
#include "widgets/zy_dynamic_size_grid_view.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

// Shared by the title arrow and the editor cross-fade, so both take equally long.
constexpr int kSheetMotionMs = 300;
// Used for the grid's aspect ratio as well as for the buttons in it; the two have to agree.
constexpr int kTimeCellHeight = 30;
constexpr int kTimeCellColumns = 8;
constexpr int kTimeCellSpacing = 4;
constexpr int kSheetBottomGap = 20;

// The chosen value rebuilt from its parts: seconds and below are dropped.
QDateTime chosenAt(QDate day, int hour, int minute)
{
    return QDateTime(day, QTime(hour, minute));
}

// Day `day` of the month, or the month's last day when it has fewer.
QDate dayClampedInMonth(int year, int month, int day)
{
    return QDate(year, month, std::min(day, DateTimeUtils::getDaysInMonth(year, month)));
}

QLabel *sheetIconLabel(AppIcon icon, double size)
{
    auto *label = new QLabel(AppIcons::glyph(icon));
    label->setFont(AppIcons::font(size));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void setSheetLabelColor(QLabel *label, const QColor &color)
{
    // palette() returns a const reference, so the colour is changed in a copy that is then set
    // back. The other roles stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// The name becomes the button's key. The tip doubles as the accessible name, since an icon alone
// gives a screen reader no text.
ZyIconButton *sheetHeaderIconButton(AppIcon icon, const QString &name, const QString &tip,
                                    std::function<void()> onPressed)
{
    ZyIconButtonOptions options;
    options.iconSize = 25;
    options.padding = QMargins(7, 7, 7, 7);
    options.constraints = QSize(40, 40);
    options.key = name;
    auto *button = new ZyIconButton(icon, std::move(onPressed), options);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

} // namespace

namespace DatePickerSheetParts {

// The title's small arrow: it turns a quarter to point down while the year
// and month are open.
class TurningArrow : public QWidget
{
public:
    TurningArrow()
        : motion_(new QVariantAnimation(this))
    {
        setFixedSize(25, 25);
        motion_->setDuration(kSheetMotionMs);
        motion_->setEasingCurve(QEasingCurve::Linear);
        connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant &angle) {
            angle_ = angle.toDouble();
            update();
        });
    }

    bool isTurned() const { return turned_; }
    void setTurned(bool turned)
    {
        // refreshHeader calls this on every refresh, including month changes. Without the early
        // return each of those calls would restart the motion.
        if (turned == turned_)
            return;
        turned_ = turned;
        const double target = turned ? 90 : 0;
        motion_->stop();
        // An arrow that is not visible jumps straight to its final angle, so it does not turn late
        // once the sheet appears.
        if (!isVisible()) {
            angle_ = target;
            update();
            return;
        }
        // Starts from the angle reached so far: reversed at 40 degrees, the arrow turns back from
        // 40 and does not jump to 90 first.
        motion_->setStartValue(angle_);
        motion_->setEndValue(target);
        motion_->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre, so the rotation turns the glyph in place; the rectangle
        // below is laid out around that origin.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(angle_);
        AppIcons::paint(painter, QRectF(-width() / 2.0, -height() / 2.0, width(), height()),
                        AppIcon::keyboardArrowRight, palette().color(QPalette::WindowText), 25);
    }

private:
    QVariantAnimation *motion_;
    bool turned_ = false;
    double angle_ = 0;
};

// Holds the time page's editor and cross-fades from one editor to the next.
// The new editor takes input at once; the old one only shows as a fading
// picture over it.
class CrossFadeHost : public QWidget
{
public:
    CrossFadeHost()
    {
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        // Two stretches centre the editor vertically. Content goes in at position 1, between them.
        column_->addStretch(1);
        column_->addStretch(1);
    }

    void setContent(QWidget *content, bool fade)
    {
        QPixmap before;
        QRect place;
        if (content_) {
            // The picture and its place have to be taken before the old editor is hidden and
            // leaves the layout. A host that is not visible skips the fade.
            if (fade && isVisible()) {
                before = content_->grab();
                place = content_->geometry();
            }
            // Hidden at once because deleteLater waits for the event loop; until then old and new
            // editor would share the column.
            content_->hide();
            content_->deleteLater();
        }
        content_ = content;
        column_->insertWidget(1, content_);
        // Ends a fade that is still running. The motion is a child of the picture and goes with
        // it, so its handlers cannot reach the editor replaced here.
        delete fading_;
        fading_ = nullptr;
        // Empty when there was no editor before, no fade was asked for or the host is not visible;
        // the new editor then shows at full strength right away.
        if (before.isNull())
            return;
        // The widget takes ownership of the effect. It fades the new editor in while the picture
        // above it fades out: at progress 0.25 they stand at 0.25 and 0.75.
        auto *shown = new QGraphicsOpacityEffect(content_);
        shown->setOpacity(0);
        content_->setGraphicsEffect(shown);
        fading_ = new FadingPicture(before, this);
        fading_->setGeometry(place);
        fading_->show();
        fading_->raise();
        auto *motion = new QVariantAnimation(fading_);
        motion->setDuration(kSheetMotionMs);
        motion->setStartValue(0.0);
        motion->setEndValue(1.0);
        connect(motion, &QVariantAnimation::valueChanged, fading_, [this, shown](const QVariant &progress) {
            shown->setOpacity(progress.toDouble());
            fading_->setOpacity(1 - progress.toDouble());
        });
        connect(motion, &QVariantAnimation::finished, this, [this, content = QPointer<QWidget>(content_)] {
            // Clearing the effect deletes it and lets the editor paint directly again. The pointer
            // is guarded, as the editor may be gone by then.
            if (content)
                content->setGraphicsEffect(nullptr);
            // The picture owns the motion that is emitting this signal, so it must not be deleted
            // on the spot. Clearing the member keeps the next setContent from deleting it a second
            // time.
            fading_->deleteLater();
            fading_ = nullptr;
        });
        motion->start();
    }

private:
    QVBoxLayout *column_;
    QWidget *content_ = nullptr;
    FadingPicture *fading_ = nullptr;
};

// The time page: the editor in the middle, the mode button over its top
// right corner.
class TimePage : public QWidget
{
public:
    TimePage(CrossFadeHost *editor, QWidget *modeButton)
        : modeButton_(modeButton)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(editor);
        // The button stays out of the layout so that it can overlap the editor. It is raised to
        // lie on top and gets its place in resizeEvent.
        modeButton_->setParent(this);
        modeButton_->raise();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The button keeps its preferred size, 20 in from the right edge: on a page 380 wide, a
        // button 90 wide starts at 380 − 20 − 90 = 270.
        const QSize size = modeButton_->sizeHint();
        modeButton_->setGeometry(width() - kModeButtonRightSpace - size.width(), 0, size.width(), size.height());
    }

private:
    static constexpr int kModeButtonRightSpace = 20;
    QWidget *modeButton_;
};

} // namespace DatePickerSheetParts

using DatePickerSheetParts::CrossFadeHost;
using DatePickerSheetParts::TimePage;
using DatePickerSheetParts::TurningArrow;

// A missing or invalid date falls back to the current moment. focusedDay_ starts from selectDate_,
// so selectDate_ has to be declared before it, as members are initialised in declaration order.
DatePickerSheetView::DatePickerSheetView(std::optional<QDateTime> date, bool noLimit, bool showTime, QWidget *parent)
    : QWidget(parent)
    , noLimit_(noLimit)
    , showTime_(showTime)
    , selectDate_(date && date->isValid() ? *date : DateTimeUtils::now())
    , focusedDay_(selectDate_.get())
    , hourMinuteMode_(KeyValueStore::instance().readBool(QString::fromLatin1(kHourMinuteModeKey)))
{
    setObjectName(QStringLiteral("DatePickerSheetView"));
    // As high as its parts, whatever room the dialog has.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The calendar pane keeps its own controller while it shows; a sheet
    // opened from it must neither replace nor remove that one.
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    // ownController_ is set only when this view registered the controller itself; the destructor
    // relies on that to know whether it may remove it.
    if (!registry.isRegistered<AppCalendarController>())
        ownController_ = &registry.put(std::make_unique<AppCalendarController>());

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    pages_ = new QStackedWidget;
    // One height for all three pages keeps the dialog from changing size when the page changes.
    pages_->setFixedHeight(kPageHeight);
    DatePickerMonthGridOptions gridOptions;
    gridOptions.startingDayOfWeek = startingDayOfWeek();
    gridOptions.lunar = DataCenter::instance().profile().get().bill_setting.lunar;
    gridOptions.languageCode = DataCenter::instance().languageCode();
    grid_ = new DatePickerMonthGrid(focusedDay().date(), selectDate().date(), gridOptions);
    connect(grid_, &DatePickerMonthGrid::dayTapped, this, &DatePickerSheetView::tapDay);
    // Follows the grid when it turns to another month. A report about the month already focused is
    // ignored: it would overwrite the focused day, and the listener on focusedDay_ would hand that
    // day straight back to the grid.
    connect(grid_, &DatePickerMonthGrid::pageChanged, this, [this](QDate day) {
        const QDateTime focused = focusedDay();
        if (day.year() != focused.date().year() || day.month() != focused.date().month())
            focusedDay_.set(chosenAt(day, focused.time().hour(), focused.time().minute()));
    });
    pages_->addWidget(grid_);
    monthPage_ = new QWidget;
    auto *monthColumn = new QVBoxLayout(monthPage_);
    monthColumn->setContentsMargins(0, 0, 0, 0);
    pages_->addWidget(monthPage_);
    pages_->addWidget(buildTimePage());
    auto *pageArea = new QWidget;
    auto *pageRow = new QHBoxLayout(pageArea);
    pageRow->setContentsMargins(10, 0, 10, 0);
    pageRow->addWidget(pages_);
    column->addWidget(pageArea);

    // Without the footer timeButton_ stays null, which refreshTimeButton checks, and a tap on a
    // day takes the place of the confirm button.
    if (showTime_)
        column->addWidget(buildFooter());
    column->addSpacing(kSheetBottomGap);
    setDialogCardBody(this, body, 8);

    // The listeners are attached after the widgets they use have been built.
    selectDate_.listen(this, [this](const QDateTime &chosen) {
        grid_->setSelectedDay(chosen.date());
        refreshTimeButton();
        refreshCells();
    });
    focusedDay_.listen(this, [this](const QDateTime &focused) {
        grid_->setFocusedDay(focused.date(), true);
        refreshHeader();
    });
    pageIndex_.listen(this, [this](int) { applyPage(); });
    // Run once by hand to fill the header and the first page. The view is not visible yet, so
    // focusPage does nothing here and showEvent sees to the focus later.
    applyPage();
}

DatePickerSheetView::~DatePickerSheetView()
{
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    // Removes the controller only while the registered one is still the one put in by this view;
    // another one registered since stays.
    if (ownController_ && registry.find<AppCalendarController>() == ownController_)
        registry.remove<AppCalendarController>();
}

MonthPicker *DatePickerSheetView::monthPicker() const
{
    return monthPicker_;
}

TimePicker *DatePickerSheetView::timePicker() const
{
    return timePicker_;
}

ZyDynamicSizeGridView *DatePickerSheetView::hourGrid() const
{
    return hourGrid_;
}

ZyDynamicSizeGridView *DatePickerSheetView::minuteGrid() const
{
    return minuteGrid_;
}

int DatePickerSheetView::startingDayOfWeek() const
{
    if (const AppCalendarController *controller = PageControllerRegistry::instance().find<AppCalendarController>())
        return controller->startingDayOfWeek();
    // With no controller registered, a temporary one supplies the first day of the week.
    return AppCalendarController().startingDayOfWeek();
}

QWidget *DatePickerSheetView::buildHeader()
{
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(4);
    titleBack_ = sheetIconLabel(AppIcon::arrowBackIos, 18);
    titleRow->addWidget(titleBack_);
    titleLabel_ = PageKit::text(QString(),
                                PageKit::TextLook {.size = 20, .weight = QFont::Medium, .alignment = Qt::AlignCenter});
    titleRow->addWidget(titleLabel_);
    titleArrow_ = new TurningArrow;
    titleRow->addWidget(titleArrow_);
    ZyTextButtonOptions titleOptions;
    ZyButtonStyle titleStyle = ZyTextButton::defaultStyle();
    titleStyle.text = standardThemeAt(this).onSurface;
    titleOptions.style = titleStyle;
    titleOptions.height = 40;
    titleOptions.width = 150;
    titleButton_ = new ZyTextButton(
        title, [this] { pressTitle(); }, titleOptions);
    titleButton_->setObjectName(QStringLiteral("DatePickerTitleButton"));

    previous_ = sheetHeaderIconButton(AppIcon::keyboardArrowLeft, QStringLiteral("DatePickerPreviousMonth"),
                                      translate(QStringLiteral("上个月")), [this] { pageMonth(-1); });
    next_ = sheetHeaderIconButton(AppIcon::keyboardArrowRight, QStringLiteral("DatePickerNextMonth"),
                                  translate(QStringLiteral("下个月")), [this] { pageMonth(1); });
    // The application's own "today" glyph is not bundled; the icon font's
    // calendar day stands in for it.
    today_ = sheetHeaderIconButton(AppIcon::today, QStringLiteral("DatePickerToday"), translate(QStringLiteral("今天")),
                                   [this] { pressToday(); });

    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 8, 20, 8);
    row->setSpacing(0);
    row->addWidget(titleButton_);
    row->addStretch(1);
    // Both month arrows sit in one container, so refreshHeader can hide them together while the
    // today button stays.
    chevrons_ = new QWidget;
    auto *chevronRow = new QHBoxLayout(chevrons_);
    chevronRow->setContentsMargins(0, 0, 0, 0);
    chevronRow->setSpacing(10);
    chevronRow->addWidget(previous_);
    chevronRow->addWidget(next_);
    row->addWidget(chevrons_);
    row->addSpacing(10);
    row->addWidget(today_);
    return header;
}

QWidget *DatePickerSheetView::buildFooter()
{
    auto *label = new QWidget;
    auto *labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(4);
    // The label has an arrow on either side of its text; refreshTimeButton shows one of them,
    // depending on whether the button leads on to the time or back to the date.
    timeBack_ = sheetIconLabel(AppIcon::arrowBackIos, 10);
    timeText_ = PageKit::text(QString(),
                              PageKit::TextLook {.size = 14, .weight = QFont::Normal, .alignment = Qt::AlignCenter});
    timeForward_ = sheetIconLabel(AppIcon::arrowForwardIos, 10);
    labelRow->addWidget(timeBack_);
    labelRow->addWidget(timeText_);
    labelRow->addWidget(timeForward_);
    ZyTextButtonOptions options;
    ZyButtonStyle style = AppButtonStyle::instance().commonBackground();
    style.text = ZyContextExtensions::color54(this);
    options.style = style;
    options.height = 36;
    timeButton_ = new ZyTextButton(
        label, [this] { pressTimeButton(); }, options);
    timeButton_->setObjectName(QStringLiteral("DatePickerTimeButton"));

    ZyTextButtonOptions confirmOptions;
    confirmOptions.style = AppButtonStyle::instance().commonBackground();
    confirmOptions.height = 36;
    confirm_ = new ZyTextButton(
        PageKit::text(translate(QStringLiteral("确定")),
                      PageKit::TextLook {.size = 14, .weight = QFont::Medium, .alignment = Qt::AlignCenter}),
        [this] { confirm(); }, confirmOptions);
    confirm_->setObjectName(QStringLiteral("DatePickerConfirmButton"));
    // Makes confirm the dialog's default button.
    setZyDialogDefaultButton(confirm_);

    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 0);
    row->setSpacing(8);
    row->addWidget(timeButton_);
    row->addStretch(1);
    row->addWidget(confirm_);
    return footer;
}

QWidget *DatePickerSheetView::buildTimePage()
{
    auto *label = new QWidget;
    auto *labelRow = new QHBoxLayout(label);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(2);
    // The application's own "switch" glyph is not bundled; the icon font's
    // swap arrows stand in for it.
    labelRow->addWidget(sheetIconLabel(AppIcon::swapHoriz, 20));
    labelRow->addWidget(
        PageKit::text(translate(QStringLiteral("切换模式")),
                      PageKit::TextLook {.size = 13, .weight = QFont::Bold, .alignment = Qt::AlignCenter}));
    ZyTextButtonOptions options;
    ZyButtonStyle style = AppButtonStyle::instance().common();
    style.text = ZyContextExtensions::color54(this);
    options.style = style;
    options.height = 30;
    options.width = 90;
    modeButton_ = new ZyTextButton(
        label, [this] { toggleHourMinuteMode(); }, options);
    modeButton_->setObjectName(QStringLiteral("DatePickerModeButton"));
    // The host starts out empty. applyPage puts an editor in when the time page opens, and
    // toggleHourMinuteMode swaps it.
    timeEditor_ = new CrossFadeHost;
    timePage_ = new TimePage(timeEditor_, modeButton_);
    return timePage_;
}

QWidget *DatePickerSheetView::buildTimeEditor()
{
    // The editor shown before goes (its fading picture aside) with these.
    timePicker_ = nullptr;
    // refreshCells and focusPage go by these pointers, so those of the mode not in use have to be
    // null.
    hourGrid_ = nullptr;
    minuteGrid_ = nullptr;
    if (hourMinuteMode_)
        return buildButtonGrids();
    const QTime time = selectDate().time();
    // The picker gets hours and minutes only, and its changes come back through changeTime.
    timePicker_ = new TimePicker(QTime(time.hour(), time.minute()), [this](QTime chosen) { changeTime(chosen); });
    return timePicker_;
}

QWidget *DatePickerSheetView::buildButtonGrids()
{
    auto *grids = new QWidget;
    grids->setObjectName(QStringLiteral("DatePickerButtonGrids"));
    auto *column = new QVBoxLayout(grids);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(0);
    const auto heading = [this](const QString &text) {
        QLabel *label = PageKit::text(
            text, PageKit::TextLook {.size = 12, .weight = QFont::DemiBold, .alignment = Qt::AlignCenter});
        setSheetLabelColor(label, ZyContextExtensions::color54(this));
        return label;
    };
    column->addWidget(heading(translate(QStringLiteral("- 小时 -"))));
    column->addSpacing(16);
    // Cell index and hour are the same number, 0 to 23, padded to two digits: index 7 reads "07".
    hourGrid_ = buildCellGrid(
        24, [](int index) { return QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0')); },
        [this](int index) { return index == selectDate().time().hour(); }, [this](int index) { tapHour(index); });
    hourGrid_->setObjectName(QStringLiteral("DatePickerHourGrid"));
    column->addWidget(hourGrid_);
    column->addSpacing(16);
    QLabel *minuteHeading = heading(translate(QStringLiteral("- 分钟 -")));
    minuteHeading->setContentsMargins(12, 0, 12, 0);
    column->addWidget(minuteHeading);
    column->addSpacing(8);
    // Twelve cells in steps of five minutes: index 7 reads "35". The highlight uses whole
    // division, so minute 37 marks "35" (37 / 5 = 7) while the chosen time stays at 37 until a
    // cell is tapped.
    minuteGrid_ = buildCellGrid(
        12, [](int index) { return QStringLiteral("%1").arg(5 * index, 2, 10, QLatin1Char('0')); },
        [this](int index) { return index == selectDate().time().minute() / 5; },
        [this](int index) { tapMinuteCell(index); });
    minuteGrid_->setObjectName(QStringLiteral("DatePickerMinuteGrid"));
    column->addWidget(minuteGrid_);
    return grids;
}

ZyDynamicSizeGridView *DatePickerSheetView::buildCellGrid(int count, std::function<QString(int)> label,
                                                          std::function<bool(int)> isCurrent,
                                                          std::function<void(int)> onTap)
{
    ZyDynamicSizeGridViewOptions options;
    // Eight columns at any width: each cell is an eighth of the width, so
    // an item width of 1 capped at eight columns gives exactly that, with
    // the cells kept 30 high.
    options.maxCount = kTimeCellColumns;
    options.fixedHeight = true;
    options.childAspectRatio = 1.0 / kTimeCellHeight;
    options.crossAxisSpacing = kTimeCellSpacing;
    options.mainAxisSpacing = kTimeCellSpacing;
    options.physics = ZyScrollPhysics::neverScroll;
    options.shrinkWrap = true;
    // Called once for each cell that is built. isCurrent reads the choice at that moment, so
    // building the cells again is enough to move the highlight.
    const auto build = [this, label = std::move(label), isCurrent = std::move(isCurrent),
                        onTap = std::move(onTap)](int index) -> QWidget * {
        const bool current = isCurrent(index);
        ZyButtonStyle style = AppButtonStyle::instance().common();
        style.restFill = current ? ZyContextExtensions::foregroundColor(this) : ZyContextExtensions::color12(this);
        style.text = current ? QColor(Qt::white) : ZyContextExtensions::color87(this);
        style.padding = QMargins(0, 0, 0, 0);
        ZyTextButtonOptions buttonOptions;
        buttonOptions.style = style;
        buttonOptions.height = kTimeCellHeight;
        auto *cell = new ZyTextButton(
            PageKit::text(label(index),
                          PageKit::TextLook {.size = 14,
                                             .weight = current ? QFont::DemiBold : QFont::Normal,
                                             .alignment = Qt::AlignCenter}),
            [onTap, index] { onTap(index); }, buttonOptions);
        // The label serves as the object name. Names such as "05" or "10" occur in both grids, so
        // a lookup has to start from the right grid.
        cell->setObjectName(label(index));
        return cell;
    };
    return new ZyDynamicSizeGridView(build, count, 1, options);
}

void DatePickerSheetView::refreshCells()
{
    // The cells are built again in the colours of the new choice; the
    // keyboard stays on the cell it was on.
    for (ZyDynamicSizeGridView *grid : {hourGrid_.data(), minuteGrid_.data()}) {
        if (!grid)
            continue;
        int focused = -1;
        for (int index = 0; index < grid->itemCount(); ++index) {
            if (QWidget *cell = grid->cellAt(index); cell && cell->hasFocus())
                focused = index;
        }
        // Setting the same count again is what makes the grid build its cells anew. The focused
        // index is noted beforehand, because the cell is looked up afresh afterwards.
        grid->setItemCount(grid->itemCount());
        if (QWidget *cell = focused >= 0 ? grid->cellAt(focused) : nullptr)
            cell->setFocus(Qt::TabFocusReason);
    }
}

// Runs each time page 0 is applied, so a changed week start, lunar setting or language is picked
// up when the user comes back to the grid. Focused and chosen day are set again after the options.
void DatePickerSheetView::refreshGridOptions()
{
    DatePickerMonthGridOptions options = grid_->options();
    options.startingDayOfWeek = startingDayOfWeek();
    options.lunar = DataCenter::instance().profile().get().bill_setting.lunar;
    options.languageCode = DataCenter::instance().languageCode();
    grid_->setOptions(options);
    grid_->setFocusedDay(focusedDay().date());
    grid_->setSelectedDay(selectDate().date());
}

// Only sets the observable; the listener set up in the constructor then runs applyPage.
void DatePickerSheetView::setPageIndex(int index)
{
    pageIndex_.set(index);
}

void DatePickerSheetView::applyPage()
{
    const int page = pageIndex();
    if (page == 0) {
        refreshGridOptions();
    } else if (page == 1) {
        // A new picker is made on each visit, so it opens on the month focused now and not on the
        // one from the last visit.
        delete monthPicker_;
        monthPicker_ = new MonthPicker(focusedDay(), [this](const QDateTime &month) { changeYearMonth(month); });
        auto *column = static_cast<QVBoxLayout *>(monthPage_->layout());
        // Clears the stretches left from the last visit; without this they would pile up around
        // the picker.
        PageKit::clearLayout(column);
        column->addStretch(1);
        column->addWidget(monthPicker_);
        column->addStretch(1);
    } else if (page == 2 && showTime_) {
        // No fade here, since the whole page changes. The editor is built anew and so starts from
        // the time chosen now.
        timeEditor_->setContent(buildTimeEditor(), false);
    }
    if (page == 0)
        pages_->setCurrentWidget(grid_);
    else if (page == 1)
        pages_->setCurrentWidget(monthPage_);
    else
        pages_->setCurrentWidget(timePage_);
    refreshHeader();
    refreshTimeButton();
    // Comes last, because a widget on a page that is not current is hidden and cannot take the
    // keyboard focus.
    focusPage();
}

void DatePickerSheetView::focusPage()
{
    // Also skips the call made from the constructor, when nothing is on screen yet.
    if (!isVisible())
        return;
    QWidget *target = grid_;
    if (pageIndex() == 1 && monthPicker_)
        target = monthPicker_;
    else if (pageIndex() == 2 && timePicker_ && !hourMinuteMode_)
        target = timePicker_;
    else if (pageIndex() == 2 && hourGrid_)
        target = hourGrid_->cellAt(selectDate().time().hour());
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

void DatePickerSheetView::refreshHeader()
{
    titleLabel_->setText(titleText());
    titleBack_->setVisible(titleShowsBackArrow());
    // The arrow points down on page 1 alone; setTurned ignores calls that change nothing.
    titleArrow_->setTurned(pageIndex() == 1);
    chevrons_->setVisible(chevronsShown());
}

void DatePickerSheetView::refreshTimeButton()
{
    if (!timeButton_)
        return;
    timeText_->setText(timeButtonText());
    timeBack_->setVisible(pageIndex() != 0);
    timeForward_->setVisible(pageIndex() == 0);
}

QString DatePickerSheetView::titleText() const
{
    // The title follows the focused day, not the choice: paging to another month changes the title
    // and leaves the chosen date alone.
    return formatDateSkeleton(focusedDay().date(), QStringLiteral("yMMM"), DataCenter::instance().languageCode());
}

QString DatePickerSheetView::timeButtonText() const
{
    // Names what the button leads to. For 5 March 2024, 09:07, the grid page offers "09:07" and
    // the other pages "2024/3/5".
    if (pageIndex() == 0)
        return translateArgs(QStringLiteral("时间 %s"), {selectDate().toString(QStringLiteral("HH:mm"))});
    return translateArgs(QStringLiteral("日期 %s"), {selectDate().toString(QStringLiteral("yyyy/M/d"))});
}

bool DatePickerSheetView::titleShowsBackArrow() const
{
    // Without the footer there is no date button to lead back to the grid, so the title shows the
    // way.
    return pageIndex() != 0 && !showTime_;
}

bool DatePickerSheetView::chevronsShown() const
{
    return pageIndex() == 0;
}

bool DatePickerSheetView::titleArrowTurned() const
{
    return titleArrow_->isTurned();
}

void DatePickerSheetView::pressTitle()
{
    // Page 1 goes back to the grid; the grid and the time page both go to page 1.
    setPageIndex(pageIndex() == 1 ? 0 : 1);
}

void DatePickerSheetView::pressTimeButton()
{
    // The grid leads to the time page, while pages 1 and 2 both lead back to the grid.
    setPageIndex(pageIndex() != 0 ? 0 : 2);
}

// Takes the current time of day along with the day. The sheet stays open even without a time page;
// the result goes out with a tap on a day or with confirm.
void DatePickerSheetView::pressToday()
{
    const QDateTime now = DateTimeUtils::now();
    selectDate_.set(now);
    focusedDay_.set(now);
    setPageIndex(0);
}

void DatePickerSheetView::pageMonth(int delta)
{
    // The grid is made the current page before it turns. focusedDay_ is not set here: it follows
    // when the grid reports its new month, and the header follows from there.
    setPageIndex(0);
    grid_->pageMonth(delta);
}

void DatePickerSheetView::tapDay(QDate day)
{
    const QTime chosenTime = selectDate().time();
    const QTime focusedTime = focusedDay().time();
    // Only the day changes: with 14:30 chosen, a tap on the 20th gives the 20th at 14:30. The
    // focused day moves along but keeps its own time.
    selectDate_.set(chosenAt(day, chosenTime.hour(), chosenTime.minute()));
    focusedDay_.set(chosenAt(day, focusedTime.hour(), focusedTime.minute()));
    // With no confirm button on show, the tap itself is the answer.
    if (!showTime_)
        finish();
}

void DatePickerSheetView::changeYearMonth(const QDateTime &month)
{
    // Both keep their day of the month where the new month has it, else
    // take its last day (31 March to 30 April, 29 February 2024 to 28
    // February 2025).
    const int year = month.date().year();
    const int number = month.date().month();
    const QDateTime focused = focusedDay();
    // The shortened day is what gets stored, so it does not grow back: 31 March to April gives the
    // 30th, and going on to May keeps the 30th.
    focusedDay_.set(chosenAt(dayClampedInMonth(year, number, focused.date().day()), focused.time().hour(),
                             focused.time().minute()));
    const QDateTime chosen = selectDate();
    // The choice is fitted by its own day, apart from the focused one: in February 2025, a choice
    // on the 30th becomes the 28th while a focused 10th stays the 10th.
    selectDate_.set(
        chosenAt(dayClampedInMonth(year, number, chosen.date().day()), chosen.time().hour(), chosen.time().minute()));
}

void DatePickerSheetView::changeTime(QTime time)
{
    // The date stays; the listener on selectDate_ refreshes the button text.
    selectDate_.set(chosenAt(selectDate().date(), time.hour(), time.minute()));
}

void DatePickerSheetView::tapHour(int hour)
{
    selectDate_.set(chosenAt(selectDate().date(), hour, selectDate().time().minute()));
}

void DatePickerSheetView::tapMinuteCell(int index)
{
    // The index counts steps of five minutes, so cell 7 sets minute 35; the last one, 11, sets 55.
    // Date and hour stay.
    selectDate_.set(chosenAt(selectDate().date(), selectDate().time().hour(), 5 * index));
}

void DatePickerSheetView::toggleHourMinuteMode()
{
    hourMinuteMode_ = !hourMinuteMode_;
    // Stored at once, and read back by the constructor when the next sheet opens.
    KeyValueStore::instance().write(QString::fromLatin1(kHourMinuteModeKey), hourMinuteMode_);
    // On the other pages there is no editor to swap; applyPage builds one in the new mode when the
    // time page opens.
    if (pageIndex() == 2)
        timeEditor_->setContent(buildTimeEditor(), true);
}

void DatePickerSheetView::confirm()
{
    finish();
}

void DatePickerSheetView::finish()
{
    // The value is copied first, so signal and dialog answer carry the same moment even if a slot
    // changes the choice.
    const QDateTime chosen = selectDate();
    Q_EMIT finished(chosen);
    // Outside a dialog the signal is the only report, which lets the view be embedded elsewhere.
    if (isInZyDialog(this))
        closeZyDialog(this, QVariant::fromValue(chosen));
}

void DatePickerSheetView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Waits for the event loop, so the focus is set after the show event has been dealt with. The
    // timer is tied to this view and does not fire once the view is gone.
    QTimer::singleShot(0, this, [this] { focusPage(); });
}

QCoro::Task<std::optional<QDateTime>> DatePickerSheet::show(QWidget *context, std::optional<QDateTime> date,
                                                            bool noLimit, bool showTime)
{
    auto *view = new DatePickerSheetView(std::move(date), noLimit, showTime);
    ZyDialogOptions options = cardDialogOptions(DatePickerSheetView::kMaxWidth);
    options.constraints
        = SizeLimits {0, double(DatePickerSheetView::kMaxWidth), 0, double(DatePickerSheetView::kMaxHeight)};
    // Without a context the dialog opens over the application's root. The coroutine rests here
    // until the dialog closes.
    const std::optional<QVariant> answer = co_await showZyDialog(context ? context : zyRootContext(), view, options);
    // Closing the dialog without a choice gives none, not the date the sheet was opened with.
    if (!answer || !answer->canConvert<QDateTime>())
        co_return std::nullopt;
    co_return answer->toDateTime();
}
