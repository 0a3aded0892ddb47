// Pop-ups over a small window: the unit sheet, arrow pop-ups on either side
// of their control, a menu card with its rows, and the combo box closed in
// its states and open, as they stand once opened.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "app/app_button_style.h"
#include "app/app_theme.h"
#include "app/toast_overlay.h"
#include "app/zy_context_extensions.h"
#include "widgets/com_bo_box/zy_combo_box.h"
#include "widgets/dialogs/unit_sheet.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/popup_widget.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/zy_arrow_popup_trigger.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_gesture_detector.h"
#include "widgets/zy_text_button.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <functional>

namespace {

// Registers four samples under "popups", each made of small windows whose pop-ups are opened by a
// callback handed to galleryPopupWindowWith. The helpers build what those callbacks show: an arrow
// trigger, a menu of rows, and combo boxes over one shared list of periods. The callbacks open the
// pop-up first and then look up rows or chips under the window, because the preview states can be
// set only on widgets that exist by then. Hovered, focused and pressed looks come from the
// show...ForPreview calls, so no real pointer or keyboard is needed.
constexpr QSize kWindowSize(420, 360);

// A chip-like control at `place` in `window` that opens an arrow pop-up
// with a short list of choices.
ZyArrowPopupTrigger *filterTrigger(QWidget *window, const QRect &place)
{
    // The trigger takes two builders: the first makes the visible control and gets the callback
    // that toggles the pop-up, the second makes the pop-up's content and gets the callback that
    // closes it.
    ZyArrowPopupTrigger::Options options;
    options.popupPadding = QMargins(8, 8, 8, 8);
    auto *trigger = new ZyArrowPopupTrigger(
        [](QWidget *, std::function<void()> toggle) -> QWidget * {
            return new ZyTextButton(galleryLabel(QStringLiteral("本月 ▾")), std::move(toggle),
                                    {{}, AppButtonStyle::instance().commonBackground()});
        },
        [](QWidget *, std::function<void()> dismiss) -> QWidget * {
            auto *column = new QWidget;
            auto *layout = new QVBoxLayout(column);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            for (const QString &period : {QStringLiteral("本周"), QStringLiteral("本月"), QStringLiteral("本年")}) {
                PullDownMenuCustomItem::Options row;
                row.title = period;
                // Copied, not moved, because the loop hands the same callback to three rows; after
                // a move the later rows would hold an empty function.
                row.onTap = dismiss;
                layout->addWidget(new PullDownMenuCustomItem(row));
            }
            column->setFixedWidth(180);
            return column;
        },
        options, window);
    trigger->setGeometry(place);
    // Runs the layout at once instead of waiting for a layout event, since the callers toggle the
    // pop-up as soon as they have the trigger and it should find its control in place.
    trigger->layout()->activate();
    return trigger;
}

// Builds the menu's four rows. Three of them close the menu when tapped, so each gets its own copy
// of `dismiss`; the switch row gets none.
QWidget *menuRows(std::function<void()> dismiss)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PullDownMenuCustomItem::Options edit;
    edit.title = QStringLiteral("编辑");
    edit.onTap = dismiss;
    PullDownMenuCustomItem::Options share;
    share.title = QStringLiteral("共享账本");
    share.subtitle = QStringLiteral("邀请家人一起记账");
    share.showChevron = true;
    share.onTap = dismiss;
    PullDownMenuCustomItem::Options hidden;
    hidden.title = QStringLiteral("隐藏金额");
    // The row itself takes no taps: it carries a switch at its end, and tapping it is not meant to
    // close the menu.
    hidden.tappable = false;
    hidden.trailing = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(nullptr), [](bool) {}, ZyContextExtensions::switchTrackColor(nullptr), true);
    PullDownMenuCustomItem::Options remove;
    remove.title = QStringLiteral("删除");
    remove.onTap = dismiss;
    auto *first = new PullDownMenuCustomItem(edit);
    auto *second = new PullDownMenuCustomItem(share);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(new PullDownMenuCustomItem(hidden));
    layout->addWidget(new PullDownMenuCustomItem(remove));
    // The states are set on the rows' tap areas, which is why the first two rows are kept in
    // variables while the others go straight into the layout.
    first->tapArea()->showHoveredForPreview();
    second->tapArea()->showFocusedForPreview();
    return column;
}

// Menu cards stay open as long as their window; each keeps its card.
void showMenu(QWidget *window, const QRect &anchorPlace)
{
    auto *anchor = new ZyTextButton(
        galleryLabel(QStringLiteral("更多")), [] {}, {{}, AppButtonStyle::instance().commonBackground()}, window);
    anchor->setGeometry(anchorPlace);
    // The card is 200 by 226; its rows are built by the callback, which receives the function that
    // closes this menu.
    auto *menu = new PopupWidget(window, QSizeF(200, 226),
                                 [](QWidget *, std::function<void()> dismiss) { return menuRows(std::move(dismiss)); });
    menu->show(anchor);
    // Ties the menu's life to the window: the object must outlast this function, and it is deleted
    // when the window reports its destruction.
    QObject::connect(window, &QObject::destroyed, [menu] { delete menu; });
}

// The values run from 0 in list order, so a value is also its row's index. The open combo box
// sample relies on this when it compares a row index with the selected value; keep the two in step
// when adding a period.
QList<ZyComboBoxItem> periods()
{
    return {{QStringLiteral("每天"), 0},
            {QStringLiteral("每周"), 1},
            {QStringLiteral("每月"), 2},
            {QStringLiteral("每年"), 3},
            {QStringLiteral("自定义"), 4}};
}

ZyComboBox *comboBox(QList<ZyComboBoxItem> items, QVariant value)
{
    ZyComboBox::Options options;
    options.items = std::move(items);
    options.value = std::move(value);
    // The samples only show the box, so a change of value is accepted and ignored.
    options.onChanged = [](const QVariant &) {};
    return new ZyComboBox(options);
}

// The closed box on the page colour with a little room around it.
QWidget *onPaddedPage(QWidget *widget)
{
    return galleryOnPage(widget, 0, 8);
}

// The constant exists so that its initialiser runs during static initialisation and makes the
// registrations. The GalleryRegistration objects are temporaries, each gone at the end of its
// statement.
const bool popupsRegistered = [] {
    GalleryRegistration(QStringLiteral("popups"), QStringLiteral("Unit sheet"), [] {
        return galleryRow(
            {{QStringLiteral("current unit 个: highlighted in every kind that lists it"),
              galleryPopupWindowWith([](QWidget *window) { leaveOpen(showUnitSheet(window, QStringLiteral("个"))); },
                                     QSize(460, 480))},
             {QStringLiteral("keyboard on 千克"),
              galleryPopupWindowWith(
                  [](QWidget *window) {
                      // No current unit is passed here, unlike in the first sample, so the marked
                      // chips are set apart by their preview states alone.
                      leaveOpen(showUnitSheet(window, std::nullopt));
                      // The chips are searched for right after the sheet is opened, so they must
                      // already be descendants of `window`. Matching goes by key without stopping
                      // at the first hit: a unit listed under several kinds is marked in each.
                      for (auto *chip : window->findChildren<UnitChip *>()) {
                          if (chip->key() == QStringLiteral("千克"))
                              chip->showFocusedForPreview();
                          if (chip->key() == QStringLiteral("克"))
                              chip->showHoveredForPreview();
                      }
                  },
                  QSize(460, 480))}});
    });
    GalleryRegistration(QStringLiteral("popups"), QStringLiteral("Arrow pop-up"), [] {
        // The places decide the side. In a window 360 high, the first control ends at 60 + 30 = 90
        // and leaves 270 below it; the second ends at 300 + 30 = 330 and leaves only 30, and its
        // right edge at 410 is 10 from the window's.
        return galleryRow(
            {{QStringLiteral("below its control"),
              galleryPopupWindowWith(
                  [](QWidget *window) { filterTrigger(window, QRect(40, 60, 80, 30))->togglePopup(); }, kWindowSize)},
             {QStringLiteral("above, near the bottom right"),
              galleryPopupWindowWith(
                  [](QWidget *window) { filterTrigger(window, QRect(330, 300, 80, 30))->togglePopup(); },
                  kWindowSize)}});
    });
    GalleryRegistration(QStringLiteral("popups"), QStringLiteral("Pop-up menu"), [] {
        // The card is 226 high. Under the first anchor, which ends at 80, there are 280 free;
        // under the second, which ends at 330, just 30, but 300 above it. A card 200 wide starting
        // at x = 330 would also pass the window's right edge at 420.
        return galleryRow(
            {{QStringLiteral("below: hovered row, keyboard row, switch row"),
              galleryPopupWindowWith([](QWidget *window) { showMenu(window, QRect(20, 50, 80, 30)); }, kWindowSize)},
             {QStringLiteral("above, at the right edge"),
              galleryPopupWindowWith([](QWidget *window) { showMenu(window, QRect(330, 300, 80, 30)); },
                                     kWindowSize)}});
    });
    GalleryRegistration(QStringLiteral("popups"), QStringLiteral("Combo box"), [] {
        auto *hovered = comboBox(periods(), 2);
        hovered->showHoveredForPreview();
        auto *focused = comboBox(periods(), 1);
        focused->showFocusedForPreview();
        auto *pressed = comboBox(periods(), 3);
        pressed->showPressedForPreview();
        // The last two boxes cover the edge cases: 9 is the value of no period, since those run
        // from 0 to 4, and the other box has neither items nor a value.
        QWidget *closed = galleryRow({{QStringLiteral("rest"), onPaddedPage(comboBox(periods(), 0))},
                                      {QStringLiteral("hovered"), onPaddedPage(hovered)},
                                      {QStringLiteral("pressed"), onPaddedPage(pressed)},
                                      {QStringLiteral("focused"), onPaddedPage(focused)},
                                      {QStringLiteral("no match"), onPaddedPage(comboBox(periods(), 9))},
                                      {QStringLiteral("no items"), onPaddedPage(comboBox({}, {}))}});
        const auto openAt = [](QPoint place, QVariant value, const QString &hoveredRow) {
            // The inner lambda captures by copy, and that includes `hoveredRow`, which comes in as
            // a reference to a caller's temporary. Capturing it by reference could leave the
            // callback with a dangling string.
            return galleryPopupWindowWith(
                [=](QWidget *window) {
                    // The box is placed and sized inside the window before it opens, so that the
                    // pop-up has a final position to open from.
                    auto *box = comboBox(periods(), value);
                    box->setParent(window);
                    box->move(place);
                    box->resize(box->sizeHint());
                    box->openPopup();
                    const QList<ZyTapSurface *> rows
                        = window->findChildren<ZyTapSurface *>(QStringLiteral("ComboBoxItemButton"));
                    for (ZyTapSurface *row : rows) {
                        // The position among the found widgets is taken as the item's index, which
                        // holds while the rows are created in item order and no other widget under
                        // the window has this object name.
                        const int index = int(rows.indexOf(row));
                        if (index == value.toInt())
                            row->showFocusedForPreview();
                        if (periods().value(index).child == hoveredRow)
                            row->showHoveredForPreview();
                    }
                },
                kWindowSize);
        };
        // In the first window value 2 focuses the row at index 2, 每月, while 每年 at index 3 is
        // hovered. The second box sits 8 from the top, with its first row selected.
        QWidget *open = galleryRow(
            {{QStringLiteral("open on 每月, 每年 hovered"), openAt(QPoint(60, 150), 2, QStringLiteral("每年"))},
             {QStringLiteral("open near the top on 每天"), openAt(QPoint(220, 8), 0, QString())}});
        auto *both = new QWidget;
        auto *column = new QVBoxLayout(both);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(closed);
        column->addWidget(open);
        return both;
    });
    return true;
}();

} // namespace
