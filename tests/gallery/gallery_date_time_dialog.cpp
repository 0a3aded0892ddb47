// The desktop date-time panel: on its own as it opens (the field focused),
// with a list under the keyboard, and in the 450 by 420
// pop-up of the bill editor's time pill.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "app/app_button_style.h"
#include "widgets/calendar_date_picker/date_picker_fluent_dialog.h"
#include "widgets/popup_widget.h"
#include "widgets/zy_text_button.h"
#include "widgets/zy_text_field.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Registers two samples of the date-time panel: two panels set straight into a fixed box, and one
// opened by a PopupWidget under a button in a gallery window. Both take their panels from
// dateTimePanelSample, so none of them scrolls with animation. Widgets are made only inside the
// lambdas, because the registrations run as static initialisers, when no QApplication exists yet.
const QDateTime kDateTimeDialogSampleMoment(QDate(2024, 5, 7), QTime(21, 30, 45));

DatePickerFluentDialog *dateTimePanelSample(const QDateTime &initial)
{
    // The chosen moment is dropped: a picture has no use for the result.
    auto *dialog = new DatePickerFluentDialog(initial, [](const QDateTime &) {});
    dialog->setScrollAnimated(false);
    return dialog;
}

// The panel with the room of its pop-up around it, on the pop-up's colour.
QWidget *dateTimePanelInPopupRoom(DatePickerFluentDialog *dialog)
{
    auto *room = new QWidget;
    // A plain child widget doesn't paint its Window colour by itself; without this the palette set
    // below would not show.
    room->setAutoFillBackground(true);
    QPalette palette = room->palette();
    palette.setColor(QPalette::Window, ZyContextExtensions::popupBackgroundColor(room));
    room->setPalette(palette);
    auto *layout = new QVBoxLayout(room);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(dialog);
    // With the 6 px top margin the layout leaves the panel 450 by 414.
    room->setFixedSize(450, 420);
    return room;
}

const bool dateTimeDialogRegistered = [] {
    GalleryRegistration(QStringLiteral("datetimedialog"), QStringLiteral("Date-time panel"), [] {
        DatePickerFluentDialog *opened = dateTimePanelSample(kDateTimeDialogSampleMoment);
        opened->field()->showFocusedForPreview();

        // A leap day, with an hour and a minute of one digit each.
        DatePickerFluentDialog *keyboard = dateTimePanelSample(QDateTime(QDate(2024, 2, 29), QTime(6, 5)));
        keyboard->minuteList()->showFocusForPreview();
        keyboard->confirmButton()->showHoveredForPreview();

        return galleryRow(
            {{QStringLiteral("2024-05-07 21:30:45 as opened: field focused, lists at 21 and 30"),
              dateTimePanelInPopupRoom(opened)},
             {QStringLiteral("minute list under the keyboard, 确定 hovered"), dateTimePanelInPopupRoom(keyboard)}});
    });

    GalleryRegistration(QStringLiteral("datetimedialog"), QStringLiteral("In the time pill's pop-up"), [] {
        return galleryRow({{QStringLiteral("450 × 420 below its anchor"),
                            galleryPopupWindowWith(
                                [](QWidget *window) {
                                    auto *anchor = new ZyTextButton(
                                        galleryLabel(QStringLiteral("05-07 21:30")), [] {},
                                        {{}, AppButtonStyle::instance().commonBackground()}, window);
                                    // The button ends at y = 56 + 30 = 86, so 514 of the window's
                                    // 600 px remain below it for the 420 px pop-up.
                                    anchor->setGeometry(24, 56, 120, 30);
                                    auto *popup = new PopupWidget(
                                        window, QSizeF(450, 420), [](QWidget *, std::function<void()>) -> QWidget * {
                                            return dateTimePanelSample(kDateTimeDialogSampleMoment);
                                        });
                                    popup->setClosesOnDrag(false);
                                    popup->show(anchor);
                                    // Ties the pop-up object to the window: it is deleted when the
                                    // window goes, since nothing else here deletes it.
                                    QObject::connect(window, &QObject::destroyed, [popup] { delete popup; });
                                },
                                QSize(520, 600))}});
    });
    // The value only gives the constant something to be initialised with; the registrations are
    // the point of the lambda.
    return true;
}();

} // namespace
