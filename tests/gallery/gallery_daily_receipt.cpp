// The daily receipt: its painters on their own, and the receipt dialog
// with the notched edge and as a rounded card (each on its own sheet, since
// one receipt is open at a time).
#include "gallery.h"

#include "features/functions/daily_bill/daily_bill_controller.h"
#include "features/functions/daily_bill/daily_bill_dialog.h"
#include "features/functions/daily_bill/receipt_painters.h"
#include "widgets/clippers.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// Shows the receipt's painters alone and then the finished dialog. The widget here lends a painter
// and its own size to a stored function, so a painter class can be drawn without the dialog.
// galleryReceiptDialog makes a dialog, sets the values on its controller and lays it on a dark
// backdrop. The last two registrations call it with opposite flags, which gives one notched
// receipt with income and one card without.
class GalleryReceiptPaint : public QWidget
{
public:
    GalleryReceiptPaint(QSize size, std::function<void(QPainter &, QSizeF)> paint)
        : paint_(std::move(paint))
    {
        setFixedSize(size);
    }

protected:
    // The painter lives for one paint event only, so the function must not keep the reference. It
    // draws in the widget's logical coordinates, from (0, 0) to the fixed size.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_(painter, QSizeF(size()));
    }

private:
    // Must hold a callable: paintEvent calls it unchecked, and an empty std::function throws.
    std::function<void(QPainter &, QSizeF)> paint_;
};

// Returns the backdrop, not the dialog. Both flags go to the controller before the dialog is laid
// out, and the view mode is a year whichever flags are given.
QWidget *galleryReceiptDialog(bool zigzag, bool hideIncome)
{
    openGalleryDatabase();
    auto *dialog = new DailyBillDialog(0);
    DailyBillController &controller = dialog->controller();
    controller.receiptBgBorder.set(zigzag);
    controller.hideIncome.set(hideIncome);
    controller.viewMode.set(ReceiptUnit::year);
    dialog->setFixedWidth(380);
    // The dialog's buttons are white, as over the dark barrier.
    auto *backdrop = new QWidget;
    // A plain child widget does not fill its background by itself, so without this the palette
    // colour below would not show. An alpha of 140 out of 255 is about 55 percent black.
    backdrop->setAutoFillBackground(true);
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 0, 140));
    backdrop->setPalette(palette);
    auto *layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(16, 16, 16, 16);
    // Adding the dialog to the layout makes it a child of the backdrop, which then deletes it.
    layout->addWidget(dialog);
    return backdrop;
}

const GalleryRegistration
    receiptPaper(QStringLiteral("daily_receipt"), QStringLiteral("Paper, barcode and shadow"), [] {
        // The painter classes are built anew on every repaint, so nothing carries over between two
        // paints; the fixed seeds give each barcode the same input every time.
        return galleryRow({
            {QStringLiteral("paper 200×280"),
             new GalleryReceiptPaint(
                 QSize(200, 280),
                 [](QPainter &painter, QSizeF size) { ReceiptBackgroundPainter(0.2).paint(painter, size); })},
            {QStringLiteral("barcode 88×30, seed 4711"),
             new GalleryReceiptPaint(
                 QSize(88, 30),
                 [](QPainter &painter, QSizeF size) { BarcodePainter(4711, Qt::black).paint(painter, size); })},
            {QStringLiteral("barcode 176×40, seed 12"),
             new GalleryReceiptPaint(
                 QSize(176, 40),
                 [](QPainter &painter, QSizeF size) { BarcodePainter(12, QColor(0x1565C0)).paint(painter, size); })},
            {QStringLiteral("notched outline's shadow"),
             new GalleryReceiptPaint(QSize(200, 140),
                                     [](QPainter &painter, QSizeF size) {
                                         // Leaves 12 pixels free on each side for the shadow: 200
                                         // by 140 becomes 176 by 116, moved by (12, 12). Shadow
                                         // and outline get the same inner size so that they line
                                         // up. The white fill comes last, since the shadow would
                                         // otherwise lie over the paper.
                                         const QSizeF inner(size.width() - 24, size.height() - 24);
                                         painter.translate(12, 12);
                                         ReceiptShadowPainter().paint(painter, inner);
                                         painter.fillPath(ReceiptClipper().getClip(inner), Qt::white);
                                     })},
        });
    });

const GalleryRegistration receiptNotched(QStringLiteral("daily_receipt_notched"),
                                         QStringLiteral("Receipt: notched edge, a year of all books"),
                                         [] { return galleryReceiptDialog(true, false); });

const GalleryRegistration receiptCard(QStringLiteral("daily_receipt_card"),
                                      QStringLiteral("Receipt: rounded card, income hidden"),
                                      [] { return galleryReceiptDialog(false, true); });

} // namespace
