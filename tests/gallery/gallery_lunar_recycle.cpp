// The lunar date picker and the repeat-cycle sheet, each as the dialog over
// a page.
#include "gallery_dialog_window.h"

#include "widgets/calendar_date_picker/lunar_date_picker.h"
#include "widgets/number_wheel.h"
#include "widgets/sheet/recycle_date_sheet.h"

namespace {

// Opens the lunar date picker and the repeat-cycle sheet over windows that the gallery supplies,
// two states to a sample. Both helpers keep the same order: show the dialog, pass the result to
// leaveOpen, then look up the dialog's view in the window and adjust it for the picture. The
// adjustment is skipped when no such view is found. The samples are registered during startup, but
// their openers run later, once a window is there.
void openGalleryLunarPicker(QWidget *window, const QDate &day, bool focused)
{
    leaveOpen(showCustomDatePicker(window, true, QDateTime(day, QTime(0, 0))));
    if (auto *picker = galleryTopDialogView<LunarDatePicker>(window); picker && focused)
        picker->monthWheel()->showFocusForPreview();
}

// An empty prepare tests false, so callers that leave it out get the sheet just as it opens. It is
// used only during this call and is not stored here.
void openGalleryCycleSheet(QWidget *window, const RecycleDate &date,
                           const std::function<void(RecycleDateSheet *)> &prepare = {})
{
    leaveOpen(RecycleDateSheet::show(window, date));
    if (auto *sheet = galleryTopDialogView<RecycleDateSheet>(window); sheet && prepare)
        prepare(sheet);
}

// The constant exists only so that its initializer runs during startup; plain calls cannot stand
// at namespace scope.
const bool lunarRecycleRegistered = [] {
    addGalleryWindowPair(
        QStringLiteral("lunarrecycle"), QStringLiteral("Lunar date picker, 400 × 500 at most"),
        QStringLiteral("2023: the leap second month chosen"),
        [](QWidget *window) { openGalleryLunarPicker(window, QDate(2023, 3, 25), false); },
        QStringLiteral("New Year 2024, the month wheel focused"),
        [](QWidget *window) { openGalleryLunarPicker(window, QDate(2024, 2, 10), true); });
    addGalleryWindowPair(
        QStringLiteral("lunarrecycle"), QStringLiteral("Repeat cycle: chosen days"),
        QStringLiteral("weekly on Monday and Wednesday"),
        [](QWidget *window) {
            // Days of the week are numbers with 1 for Monday and 3 for Wednesday. The chip index
            // counts from zero, so 4 focuses the fifth chip.
            openGalleryCycleSheet(window, RecycleDate {RecycleUnit::week, {1, 3}},
                                  [](RecycleDateSheet *sheet) { sheet->chips().at(4)->showFocusedForPreview(); });
        },
        QStringLiteral("monthly on the 1st, 15th and month end"),
        [](QWidget *window) {
            // Month end is written as 32, one past the largest real day, so it cannot be mistaken
            // for the 31st.
            openGalleryCycleSheet(window, RecycleDate {RecycleUnit::month, {1, 15, 32}});
        });
    addGalleryWindowPair(
        QStringLiteral("lunarrecycle"), QStringLiteral("Repeat cycle: counts"),
        QStringLiteral("every 30 days, the yearly tab focused"),
        [](QWidget *window) {
            // For this unit the single number is a count, 30 days between repeats, not a chosen
            // day as in the weekly and monthly samples.
            openGalleryCycleSheet(window, RecycleDate {RecycleUnit::day, {30}},
                                  [](RecycleDateSheet *sheet) { sheet->tabButton(4)->showFocusedForPreview(); });
        },
        QStringLiteral("every 2 quarters"),
        [](QWidget *window) {
            openGalleryCycleSheet(window, RecycleDate {RecycleUnit::quarter, {2}});
        });
    return true;
}();

} // namespace
