// The date picker sheet on each of its pages, with solar and lunar day cells,
// with and without the time of day and as the dialog over a window; and the
// wheel pickers it and other forms use.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "app/data_center.h"
#include "common/date_time_utils.h"
#include "platform/key_value_store.h"
#include "widgets/calendar_date_picker/date_picker_month_grid.h"
#include "widgets/calendar_date_picker/double_cupertino_picker.h"
#include "widgets/calendar_date_picker/month_picker.h"
#include "widgets/calendar_date_picker/single_cupertino_picker.h"
#include "widgets/calendar_date_picker/time_picker.h"
#include "widgets/number_wheel.h"
#include "widgets/sheet/date_picker_sheet.h"

#include <QPalette>

#include <functional>

namespace {

// A day of this month other than today, so that both marks show.
QDateTime chosenDay()
{
    // The clock is read once, so year, month and day belong to the same moment. The day is 12, or
    // 13 when today is the 12th, and both exist in every month. The minute 37 is not a multiple of
    // five, which the button page's caption relies on: 10:37 shows on "35".
    const QDateTime now = DateTimeUtils::now();
    const int day = now.date().day() == 12 ? 13 : 12;
    return QDateTime(QDate(now.date().year(), now.date().month(), day), QTime(10, 37));
}

// Runs `build` with the profile's lunar switch and week start set, then
// puts them back: the sheet reads them when it is made.
QWidget *withBillSetting(bool lunar, int startDay, const std::function<QWidget *()> &build)
{
    // Changes the shared profile for the length of the call, so `build` has to create the sheet
    // itself. Work it puts off until later would find the old settings again.
    Observable<ProfileBean> &profile = DataCenter::instance().profile();
    const ProfileBean before = profile.get();
    ProfileBean changed = before;
    changed.bill_setting.lunar = lunar;
    changed.bill_setting.calendarStartDay = startDay;
    profile.set(changed);
    QWidget *built = build();
    profile.set(before);
    return built;
}

// The same with the time page's editor chosen.
QWidget *withButtonGrids(const std::function<QWidget *()> &build)
{
    // The key is removed afterwards, whereas withBillSetting puts its old copy back; sheets made
    // later find no stored choice. The sheet must be opened inside `build`, while the key is still
    // set.
    const QString key = QString::fromLatin1(DatePickerSheetView::kHourMinuteModeKey);
    KeyValueStore::instance().write(key, true);
    QWidget *built = build();
    KeyValueStore::instance().remove(key);
    return built;
}

// Starts on the month grid and goes to another page by pressing the sheet's own controls: 1
// presses the title, 2 the time button. Any other number stays on the grid. The calls without the
// time of day use only pages 0 and 1.
DatePickerSheetView *sheetOn(int page, bool showTime = true)
{
    auto *view = new DatePickerSheetView(chosenDay(), false, showTime);
    view->setFixedWidth(DatePickerSheetView::kMaxWidth);
    if (page == 1)
        view->pressTitle();
    else if (page == 2)
        view->pressTimeButton();
    return view;
}

QWidget *onPage(QWidget *view)
{
    return galleryOnPage(view, 0, 12);
}

// The lambda is called on the spot, so initialising this constant at start-up is what registers
// the entries; the value itself carries nothing. The registrations are temporaries that end with
// their statement, so the gallery cannot rely on the objects themselves.
const bool sheetRegistered = [] {
    const QString sheet = QStringLiteral("datesheet");
    GalleryRegistration(sheet, QStringLiteral("Month grid, 400 wide, page area 294"), [] {
        // Each withBillSetting call finishes, old profile restored, before the next cell is built,
        // so the two sheets can have opposite lunar settings side by side.
        return galleryRow({{QStringLiteral("solar: chosen day on the accent circle, today ringed, weekends in accent"),
                            onPage(withBillSetting(false, 7, [] { return sheetOn(0); }))},
                           {QStringLiteral("lunar, week from Monday: chosen day on the tint box, today \"今\""),
                            onPage(withBillSetting(true, 1, [] { return sheetOn(0); }))}});
    });
    GalleryRegistration(sheet, QStringLiteral("Year and month, time of day"), [] {
        // The last two cells open the same page. Only the stored key, present while the third
        // sheet is built, makes the difference between wheels and buttons.
        return galleryRow({{QStringLiteral("page 1: the title's arrow turned"), onPage(sheetOn(1))},
                           {QStringLiteral("page 2: the wheels"), onPage(sheetOn(2))},
                           {QStringLiteral("page 2: the buttons, 10:37 on \"35\""),
                            onPage(withButtonGrids([] { return sheetOn(2); }))}});
    });
    GalleryRegistration(sheet, QStringLiteral("Without the time of day"), [] {
        return galleryRow({{QStringLiteral("no footer; the keyboard's focus day"), onPage([] {
                                DatePickerSheetView *view = sheetOn(0, false);
                                view->monthGrid()->showFocusForPreview();
                                return view;
                            }())},
                           {QStringLiteral("year and month: the title's back arrow"), onPage(sheetOn(1, false))}});
    });
    GalleryRegistration(sheet, QStringLiteral("As the dialog"), [] {
        QWidget *window = galleryWindowWith(
            [](QWidget *context) { leaveOpen(DatePickerSheet::show(context, chosenDay(), false, true)); });
        return galleryRow({{QStringLiteral("over a window: card of radius 8, at most 400 by 500"), window}});
    });
    return true;
}();

// Two linked levels: the outer value picks the rule, the inner one the day. Monthly offers 1 to
// 28, the days every month has, and then the month's end as 32, which no real date can clash with.
// The second rule counts 1 to 30 days after the statement. The empty last member marks an entry
// with no further level.
QList<PickerData<int>> repaymentEntries()
{
    PickerData<int> monthly {0, QStringLiteral("每月"), {}};
    for (int day = 1; day <= 28; ++day)
        monthly.children.append({day, QStringLiteral("%1日").arg(day), {}});
    monthly.children.append({32, QStringLiteral("月末"), {}});
    PickerData<int> afterStatement {1, QStringLiteral("出账日后"), {}};
    for (int days = 1; days <= 30; ++days)
        afterStatement.children.append({days, QStringLiteral("%1天").arg(days), {}});
    return {monthly, afterStatement};
}

// Fixes the size first, so the page wraps a picker that already has its final measure.
QWidget *sized(QWidget *widget, QSize size)
{
    widget->setFixedSize(size);
    return onPage(widget);
}

const bool wheelsRegistered = [] {
    const QString sheet = QStringLiteral("wheelpickers");
    GalleryRegistration(sheet, QStringLiteral("Time and month wheels"), [] {
        // Made ahead of the row because its minute wheel has to be marked before the picker is
        // wrapped in a page.
        auto *focused = new TimePicker(QTime(23, 5));
        focused->minuteWheel()->showFocusForPreview();
        return galleryRow({{QStringLiteral("TimePicker 200 + 20 high, 10 margins"),
                            sized(new TimePicker(QTime(9, 41)), QSize(320, 220))},
                           {QStringLiteral("keyboard on the minutes"), sized(focused, QSize(320, 220))},
                           {QStringLiteral("MonthPicker 180 + 20 high"),
                            sized(new MonthPicker(QDateTime(QDate(2024, 5, 1), QTime(0, 0))), QSize(320, 200))},
                           {QStringLiteral("at its first year and month"),
                            sized(new MonthPicker(QDateTime(QDate(1900, 1, 1), QTime(0, 0))), QSize(320, 200))}});
    });
    // The start value {0, 32} names entries, not rows: 0 is the monthly rule and 32 its month end,
    // which is the last of 29 children and so sits at row 28. The single picker starts at 0 in a
    // plain list of five names.
    GalleryRegistration(sheet, QStringLiteral("Linked and single wheels"), [] {
        return galleryRow(
            {{QStringLiteral("DoubleCupertinoPicker [0, 32]: rows of 50, not magnified"),
              sized(new DoubleCupertinoPicker<int>({0, 32}, repaymentEntries(), {}, QStringLiteral("还款日")),
                    QSize(360, 320))},
             {QStringLiteral("SingleCupertinoPicker, looping, at 0"),
              sized(
                  new SingleCupertinoPicker(0,
                                            {QStringLiteral("现金"), QStringLiteral("储蓄卡"), QStringLiteral("信用卡"),
                                             QStringLiteral("网络账户"), QStringLiteral("投资账户")},
                                            {}, QStringLiteral("账户类型")),
                  QSize(360, 290))}});
    });
    return true;
}();

} // namespace
