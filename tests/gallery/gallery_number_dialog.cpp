// The number keypad: as embedded (empty, typed, calculator with its live
// result), its keys' states, and as the dialog over a page.
#include "gallery.h"

#include "app/toast_overlay.h"
#include "app/zy_context_extensions.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/number_dialog_widget.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/zy_cupertino_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include <functional>

namespace {

// Shows the number keypad by driving the real widget: asking fills a request, keypadWith builds
// the keypad and types into it, and sample registers the captioned result. Hover, press and focus
// looks are put on single keys after the typing. The last sample takes another way and opens the
// dialog itself over a BackdropPage, which is the overlay host only while the dialog is being
// opened.
NumberDialogRequest asking(const QString &title, bool calculator, std::optional<double> def = std::nullopt)
{
    NumberDialogRequest request;
    request.title = title;
    request.placeholder = QStringLiteral("请输入金额");
    request.calcutelate = calculator;
    request.def = def;
    return request;
}

// A keypad with `keys` typed on the keyboard.
NumberDialogWidget *keypadWith(const NumberDialogRequest &request, const QString &keys = QString())
{
    auto *keypad = new NumberDialogWidget(request, [](std::optional<double>) {});
    // Each character goes out as its own key press with an unknown key code, so the keypad can
    // recognise it only by the event's text. sendEvent delivers at once, which lets the event live
    // on the stack and means that all typing is done on return. No key release follows.
    for (const QChar character : keys) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(keypad, &press);
    }
    return keypad;
}

// The page behind the dialog: a few rows, so that the barrier shows.
class BackdropPage : public QWidget
{
public:
    BackdropPage() { setFixedSize(480, 600); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
        painter.setPen(Qt::NoPen);
        for (int row = 0; row < 9; ++row) {
            // Rows start 64 apart and are 56 high, leaving gaps of 8. The ninth ends at 16 + 8 *
            // 64 + 56 = 584, which leaves the same margin of 16 below it in the 600 high page.
            const QRectF box(16, 16 + row * 64, width() - 32, 56);
            painter.setBrush(ZyContextExtensions::color12(this));
            painter.drawRoundedRect(box, 8, 8);
        }
    }
};

// One keypad to a sample: two side by side would be squeezed below their
// width on the sheet.
void sample(const QString &title, const QString &caption, const std::function<NumberDialogWidget *()> &build)
{
    // The registration is a temporary that is gone after this statement, so its constructor must
    // do all the registering. The builder copies caption and build, because the references end
    // with this call.
    GalleryRegistration(QStringLiteral("numberdialog"), title, [=] { return galleryRow({{caption, build()}}); });
}

// The constant exists for its initialiser, which makes the registrations during static
// initialisation; its value carries nothing.
const bool numberDialogRegistered = [] {
    sample(QStringLiteral("Number keypad, 350 wide"), QStringLiteral("empty: the placeholder"),
           [] { return keypadWith(asking(QStringLiteral("金额"), false)); });
    sample(QStringLiteral("From a default"), QStringLiteral("def 12.5, then 3 typed"),
           [] { return keypadWith(asking(QStringLiteral("利率"), false, 12.5), QStringLiteral("3")); });
    // By the usual precedence the typed expression comes to 2.5 + 1.25 = 3.75.
    sample(QStringLiteral("Calculator mode"), QStringLiteral("no title; the live result"),
           [] { return keypadWith(asking(QString(), true), QStringLiteral("10/4+1.25")); });
    sample(QStringLiteral("A long entry"), QStringLiteral("wraps, and moves above the result"), [] {
        return keypadWith(asking(QStringLiteral("金额"), true), QStringLiteral("1234567.89+98765.4321*12-3333/7"));
    });
    sample(QStringLiteral("Key and button states"),
           QStringLiteral("8 hovered, 5 pressed, × and OK focused; 12+3* has no result"), [] {
               NumberDialogWidget *keypad = keypadWith(asking(QStringLiteral("手续费"), true), QStringLiteral("12+3*"));
               // Keys are looked up by their label and used without a null check, so the strings
               // here must match the keypad's labels exactly, including × and ⌫.
               keypad->key(QStringLiteral("8"))->showHoveredForPreview();
               keypad->key(QStringLiteral("5"))->showPressedForPreview();
               keypad->key(QStringLiteral("×"))->showFocusedForPreview();
               keypad->okButton()->showFocusedForPreview();
               return keypad;
           });
    sample(QStringLiteral("Cancel focused"), QStringLiteral("Cancel focused, ⌫ hovered"), [] {
        NumberDialogWidget *keypad = keypadWith(asking(QStringLiteral("手续费"), false), QStringLiteral("8"));
        keypad->cancelButton()->showFocusedForPreview();
        keypad->key(QStringLiteral("⌫"))->showHoveredForPreview();
        return keypad;
    });
    return true;
}();

const GalleryRegistration dialog(QStringLiteral("numberdialog"), QStringLiteral("As the dialog"), [] {
    auto *page = new BackdropPage;
    // showNumberDialog takes no parent, so the host must be set before the call. It is cleared
    // straight afterwards, and therefore the dialog has to be up by the time the call returns its
    // task.
    setOverlayHost(page);
    QCoro::Task<std::optional<double>> shown = showNumberDialog(asking(QStringLiteral("金额"), true, 36.5));
    // Nobody answers the dialog in a sample, so its result is never awaited.
    Q_UNUSED(shown);
    setOverlayHost(nullptr);
    // No event loop runs here that could carry an opening animation to its end, so each route is
    // settled by hand. The host may be null, in which case only the page is shown.
    if (ZyDialogHost *host = ZyDialogHost::of(page, false)) {
        for (ZyDialogRoute *route : host->routes())
            route->settleForPreview();
    }
    return galleryRow({{QStringLiteral("over a page: barrier, card centred"), page}});
});

} // namespace
