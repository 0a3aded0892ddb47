/*
 * Draws the daily receipt as a dialog body and steers the controller that holds its state. The
 * constructor registers the controller, lays out the slot and the two buttons, and ties the
 * observables that shape the receipt to rebuildReceipt, which throws the old widget tree away and
 * builds a new one. Taps, arrow keys, sideways drags and menu entries change the controller, and
 * its change signals bring the result back to the screen. For the shared picture the same builders
 * run again with isCapturing set and leave out the date's arrow and the table's scroll area. A
 * shake takes another path and recolours the date label in place through dateValue_.
 */
#include "features/functions/daily_bill/daily_bill_dialog.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/color_ext.h"
#include "common/image_source.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/db/countable_amount.h"
#include "features/functions/daily_bill/daily_bill_controller.h"
#include "features/functions/daily_bill/receipt_painters.h"
#include "widgets/animation/shaker_box.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/capture_widget.h"
#include "widgets/clippers.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/image_loader.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int kReceiptPadding = 20;
// Room kept above and below the paper: this much for a notched receipt being captured,
// kReceiptShadowRoom on screen. ReceiptSurface picks between them.
constexpr int kReceiptCaptureEdge = 20;
constexpr int kReceiptShadowRoom = 8;
constexpr int kReceiptMenuWidth = 240;
const char *const kReceiptTagline = "不止记账，更是生活的留声机";
const char *const kReceiptNameAsset = "assets/images/name.png";

// Three strengths of the one text colour the user picks, so a new colour restyles the whole
// receipt: primary for labels and values, secondary for quiet lines and dashes, full for the
// barcode.
struct ReceiptInk
{
    QColor primary;
    QColor secondary;
    QColor full;
};

ReceiptInk receiptInkOf(const QColor &text)
{
    return {ColorExt::withSafeOpacity(text, 0.87), ColorExt::withSafeOpacity(text, 0.54), text};
}

// The receipt's figures are set in its typewriter face.
QFont receiptValueFont(const QWidget *place, double size, int weight)
{
    // Without a place the application's default font is the base; with one, the widget's own font
    // passes on the properties that are not set below.
    QFont font = place ? place->font() : QFont();
    font.setFamily(QStringLiteral("courier"));
    // Where no courier family is installed, the hint and the fixed pitch steer Qt to another
    // monospaced face, so that digits keep equal widths from row to row.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    // Pixel sizes are whole numbers, so a fraction is dropped: 12.5 would give 12.
    font.setPixelSize(int(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// A flat, uncoloured tap target around a view: the receipt's date and book.
ZyTextButton *receiptTapTarget(QWidget *child, std::function<void()> onTap)
{
    ZyButtonStyle style = ZyTextButton::defaultStyle();
    // The paper has to show through the button at rest. The other fills stay those of the default
    // style.
    style.restFill = Qt::transparent;
    style.padding = QMargins(0, 0, 0, 0);
    ZyTextButtonOptions options;
    options.style = style;
    options.height = 0;
    return new ZyTextButton(child, std::move(onTap), options);
}

// A dashed line 1 thick: dashes of 3 with gaps of 2.
class ReceiptDashedLine : public QWidget
{
public:
    explicit ReceiptDashedLine(QColor color)
        : color_(color)
    {
        // The width comes from the layout; only the height is pinned, so the line spans whatever
        // column it is put in.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A step of 5 is one dash of 3 and one gap of 2. The last dash is cut at the edge: at a
        // width of 12 the dashes cover 0 to 3, 5 to 8 and 10 to 12.
        for (double x = 0; x < width(); x += 5)
            painter.fillRect(QRectF(x, 0, std::min(3.0, width() - x), 1), color_);
    }

private:
    QColor color_;
};

// The header's name picture, tinted.
class ReceiptNamePicture : public QWidget
{
public:
    explicit ReceiptNamePicture(QColor color)
        : color_(color)
    {
        const QSizeF natural = AssetPicture::naturalSize(QString::fromLatin1(kReceiptNameAsset));
        // Keeps the picture's proportions at a height of 20: a natural size of 120 by 40 gives a
        // width of 60. A picture without a height would divide by zero, so it gets 60 as well.
        const double width = natural.height() > 0 ? 20 * natural.width() / natural.height() : 60;
        // Rounded up, so that a fractional width such as 61.3 gets 62 and not a box narrower than
        // the picture.
        setFixedSize(int(std::ceil(width)), 20);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        AssetPicture::paintTinted(painter, QRectF(rect()), QString::fromLatin1(kReceiptNameAsset), color_);
    }

private:
    QColor color_;
};

// The barcode of the footer, 88 by 30.
class ReceiptBarcodeView : public QWidget
{
public:
    // The painter is made once and reused by every paint event. Its colour cannot change
    // afterwards; a new text colour reaches the bars because a rebuild makes a new view.
    ReceiptBarcodeView(int seed, QColor color)
        : painter_(seed, color)
    {
        setFixedSize(88, 30);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter_.paint(painter, QSizeF(size()));
    }

private:
    BarcodePainter painter_;
};

// The paper under the content: the notched outline over its shadow, or a
// card of corners 8 with a soft shadow (square and unclipped while it is
// captured); the picked picture, or the painted paper, fills it.
class ReceiptSurface : public QWidget
{
public:
    ReceiptSurface(bool zigzag, bool capturing, QString background)
        : zigzag_(zigzag)
        , capturing_(capturing)
        , background_(std::move(background))
    {
        // Four cases: captured with notches 20, captured as a plain card 0, and on screen 8 with
        // either outline. The captured plain card needs no room, since it is filled to its edges
        // and has no shadow.
        const int edge = zigzag && capturing ? kReceiptCaptureEdge : (capturing ? 0 : kReceiptShadowRoom);
        // The margins serve twice: paperRect is what they leave over, and the layout set on this
        // widget keeps inside the same rectangle, so the content cannot lie outside the paper.
        setContentsMargins(capturing ? 0 : 2, edge, capturing ? 0 : 2, edge);
        // A picture may become ready after the first paint, which then shows the painted paper
        // instead. The signal repaints with the picture; with `this` as context the connection
        // ends together with the surface.
        if (!background_.isEmpty())
            connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    }

    // The paper in widget coordinates, without the room for the shadow. Shadow, outline and fill
    // all start from it, so they stay aligned.
    QRectF paperRect() const { return QRectF(contentsRect()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF paper = paperRect();
        QPainterPath outline;
        // The shadow is painted before the clip is set further down, because the clip would cut
        // off the part that lies outside the paper.
        if (zigzag_) {
            painter.save();
            // The shadow painter gets only a size, so the origin is moved to the paper's corner.
            // The move is undone before the outline is made, since that path is translated by
            // itself and would otherwise be shifted twice.
            painter.translate(paper.topLeft());
            ReceiptShadowPainter().paint(painter, paper.size());
            painter.restore();
            outline = ReceiptClipper().getClip(paper.size()).translated(paper.topLeft());
        } else if (capturing_) {
            outline.addRect(paper);
        } else {
            QPainterPath card;
            card.addRoundedRect(paper.translated(0, 2), 8, 8);
            // Imitates a blur with four nested shapes, the largest and faintest first. Integer
            // division gives alphas of 5, 6, 8 and 13 for rings 4 to 1, and as the shapes overlap,
            // the shadow grows darker towards the paper.
            for (int ring = 4; ring >= 1; --ring) {
                QPainterPath blur;
                blur.addRoundedRect(paper.translated(0, 2).adjusted(-ring, -ring, ring, ring), 8 + ring, 8 + ring);
                painter.fillPath(blur, QColor(0, 0, 0, 26 / (ring + 1)));
            }
            outline.addRoundedRect(paper, 8, 8);
        }
        // From here on everything painted stays inside the outline, which keeps the picture out of
        // the rounded corners and the notches.
        painter.setClipPath(outline);
        bool painted = false;
        if (!background_.isEmpty())
            painted = ImageLoader::instance().paint(painter, paper, getImageProvider(background_), ImageFit::cover);
        // The painted paper stands in both when no background is set and when the loader could not
        // paint the picture, so the receipt is not left without a ground.
        if (!painted) {
            painter.translate(paper.topLeft());
            ReceiptBackgroundPainter(0.2).paint(painter, paper.size());
        }
    }

private:
    bool zigzag_;
    bool capturing_;
    QString background_;
};

// Puts two widgets at opposite ends of one line, with the stretch between them taking the spare
// width. `right` may be null, which leaves the left one alone. The caller has to place the
// returned row, which has no parent yet.
QWidget *receiptRow(QWidget *left, QWidget *right)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(left);
    layout->addStretch(1);
    if (right)
        layout->addWidget(right);
    return row;
}

// The category table's scroll area asks for the whole table.
class ReceiptTableScroll : public QScrollArea
{
public:
    // QScrollArea limits its own hint to a multiple of the font height, so a long table would
    // scroll even in a window tall enough for it. This hint passes on the table's full height plus
    // 2; without a widget it stays near zero.
    QSize sizeHint() const override
    {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return QSize(inner.width(), inner.height() + 2);
    }
};

// The pull-down menu's divider entry: a wider gap.
class ReceiptMenuGap : public QWidget
{
public:
    ReceiptMenuGap() { setFixedHeight(6); }
};

} // namespace

DailyBillDialog::DailyBillDialog(qint64 bookId, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dailyBillDialog"));
    // The arrow keys arrive in keyPressEvent only while this widget has the focus, so it must be
    // able to take it.
    setFocusPolicy(Qt::StrongFocus);
    setMaximumWidth(kMaxWidth);
    // The registry takes ownership and the dialog keeps a pointer. This has to come before the
    // subscriptions and the first build, both of which read the controller; the destructor takes
    // it out again.
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<DailyBillController>(bookId));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Room beyond what the receipt asks for goes above and below it.
    layout->addStretch(1);
    // A layout of its own holds the receipt's place between the upper stretch and the buttons, so
    // a rebuilt receipt can be appended without working out an index.
    receiptSlot_ = new QVBoxLayout;
    receiptSlot_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(receiptSlot_);

    // Makes one of the two round-ended buttons under the paper. They are white on a transparent
    // fill because they lie on the dialog's transparent ground and not on the receipt, so the
    // receipt's text colour does not touch them.
    const auto pill = [this](AppIcon icon, const QString &text, std::function<void()> onTap) {
        auto *body = new QWidget;
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto *glyph = new QLabel;
        glyph->setPixmap(AppIcons::pixmap(icon, 16, Qt::white, devicePixelRatioF()));
        row->addWidget(glyph);
        row->addWidget(PageKit::text(text, PageKit::TextLook {.size = 14, .weight = 500, .color = Qt::white}));
        ZyButtonStyle style = ZyTextButton::defaultStyle();
        style.restFill = Qt::transparent;
        style.hoveredFill = QColor(255, 255, 255, 40);
        style.pressedFill = QColor(255, 255, 255, 70);
        style.text = QColor(Qt::white);
        style.shape = ZyButtonStyle::Shape::stadium;
        style.padding = QMargins(14, 6, 14, 6);
        ZyTextButtonOptions options;
        options.style = style;
        options.height = 34;
        return new ZyTextButton(body, std::move(onTap), options, this);
    };
    settingsButton_ = pill(AppIcon::settings, translate(QStringLiteral("设置")), [this] { openSettingMenu(); });
    settingsButton_->setObjectName(QStringLiteral("dailyBillSettings"));
    shareButton_ = pill(AppIcon::share, translate(QStringLiteral("分享")), [this] {
        // A QCoro task starts when it is called and runs on after its handle is gone, so the tap
        // does not wait for the picture to be rendered and saved.
        QCoro::Task<> sharing = controller_->shareReceipt();
        Q_UNUSED(sharing);
    });
    shareButton_->setObjectName(QStringLiteral("dailyBillShare"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(settingsButton_);
    buttons->addWidget(shareButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    DailyBillController *controller = controller_;
    // Each signal causes a full rebuild of its own, so a new date that also brings a new summary
    // builds the receipt twice. showEntrance is not among them, as nothing on the receipt reads
    // it.
    const auto rebuildOn = [this](ObservableBase &value) {
        connect(&value, &ObservableBase::changed, this, [this] { rebuildReceipt(); });
    };
    rebuildOn(controller->selectedDate);
    rebuildOn(controller->bookId);
    rebuildOn(controller->viewMode);
    rebuildOn(controller->hideIncome);
    rebuildOn(controller->categoryType);
    rebuildOn(controller->sortType);
    rebuildOn(controller->receiptBg);
    rebuildOn(controller->receiptTextColor);
    rebuildOn(controller->receiptBgBorder);
    rebuildOn(controller->summary);
    rebuildOn(controller->isCapturing);
    // The shake colours the date only: rebuilding would cut its animation.
    controller->isShaking.listen(this, [this](bool shaking) {
        if (!dateValue_)
            return;
        // The end of the shake restores the primary ink, the same colour buildDateRow gives the
        // label, read afresh in case the text colour has changed meanwhile.
        QPalette palette = dateValue_->palette();
        palette.setColor(QPalette::WindowText,
                         shaking ? QColor(Qt::red) : receiptInkOf(controller_->receiptTextColor.get()).primary);
        dateValue_->setPalette(palette);
    });
    // The observables report changes only, so the first receipt has to be built by hand.
    rebuildReceipt();
}

DailyBillDialog::~DailyBillDialog()
{
    // The menu's switches hold references to the controller's fields, so the menu is closed before
    // the controller is removed below.
    if (menu_)
        menu_->close();
    // Closing the controller deletes the last shared picture. A receipt
    // opened after this one took the place over and keeps it.
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    if (registry.find<DailyBillController>() == controller_)
        registry.remove<DailyBillController>();
}

QCoro::Task<> DailyBillDialog::show(QWidget *context, qint64 bookId)
{
    auto *dialog = new DailyBillDialog(bookId);
    ZyDialogOptions options;
    // The receipt brings its own paper, outline and shadow, so the surrounding dialog shows
    // neither a header nor a background.
    options.showHeader = false;
    options.backgroundColor = QColor(Qt::transparent);
    options.barrierDismissible = true;
    options.dismissWithEsc = true;
    SizeLimits limits;
    limits.maxWidth = kMaxWidth;
    options.constraints = limits;
    // The task is held and not awaited at once. It runs up to its first suspension inside this
    // call, so the dialog can be given the focus, which the arrow keys need, before this coroutine
    // waits for it to close.
    QCoro::Task<std::optional<QVariant>> shown = showZyDialog(context, dialog, options);
    QPointer<DailyBillDialog> alive(dialog);
    if (alive)
        dialog->setFocus(Qt::OtherFocusReason);
    // Suspends until the dialog has closed. Its result is not used, since settings are stored as
    // they are changed.
    co_await shown;
}

// Replaces the whole receipt with one built from the controller's present state. Nothing inside
// the old tree survives, so anything that must outlast a rebuild belongs in the controller or in
// this dialog.
void DailyBillDialog::rebuildReceipt()
{
    if (receipt_) {
        receiptSlot_->removeWidget(receipt_);
        // Hidden at once, as the old tree lives on until the event loop deletes it and would
        // otherwise show beside the new one.
        receipt_->hide();
        // Deletion has to be deferred: the change may come from a tap handler of a button inside
        // this very tree, which is still running.
        receipt_->deleteLater();
    }
    receipt_ = buildReceipt();
    receiptSlot_->addWidget(receipt_);
}

// Wraps the content in the paper and the paper in the capture boundary. On screen the boundary
// itself is returned; for a capture it is put in a scrolling strip, so that the window's height
// does not squeeze the picture.
QWidget *DailyBillDialog::buildReceipt()
{
    const DailyBillController &c = *controller_;
    const bool capturing = c.isCapturing.get();
    auto *surface = new ReceiptSurface(c.receiptBgBorder.get(), capturing, c.receiptBg.get());
    surface->setObjectName(QStringLiteral("dailyBillReceipt"));
    auto *surfaceLayout = new QVBoxLayout(surface);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    surfaceLayout->addWidget(buildReceiptContent());
    // The key lives in the controller and is handed to each new boundary, so shareReceipt reaches
    // the receipt through it without knowing this dialog's widgets.
    auto *boundary = new CaptureWidget(surface, &controller_->receiptKey);
    if (!capturing)
        return boundary;
    // Laid out at its full natural height for the picture.
    QScrollArea *scroll = PageKit::scrollingStrip(boundary);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    boundary->adjustSize();
    // The strip is pinned to the boundary's own height, so no row is cut off at the bottom.
    scroll->setFixedHeight(boundary->sizeHint().height());
    return scroll;
}

// Builds the line with the shown period. It also renews dateValue_, which the shake listener
// recolours, so the listener works on the label of the newest receipt.
QWidget *DailyBillDialog::buildDateRow()
{
    DailyBillController &c = *controller_;
    const ReceiptInk ink = receiptInkOf(c.receiptTextColor.get());
    const bool capturing = c.isCapturing.get();
    auto *label = PageKit::text(translate(QStringLiteral("消费日期")) + QStringLiteral("："),
                                PageKit::TextLook {.size = 12, .color = ink.primary});
    // The shaking state is read here too: a rebuild in the middle of a shake makes a new label,
    // and the listener is not called again until the shake ends.
    auto *value
        = PageKit::text(c.detailedDateTime(),
                        PageKit::TextLook {.size = 12, .color = c.isShaking.get() ? QColor(Qt::red) : ink.primary});
    value->setFont(receiptValueFont(this, 12, 400));
    value->setObjectName(QStringLiteral("dailyBillDateValue"));
    dateValue_ = value;
    QWidget *shown = value;
    // In the picture the date is a plain label; on screen it is wrapped in a button that opens the
    // date picker.
    if (!capturing) {
        QPointer<DailyBillDialog> self(this);
        auto *tap = receiptTapTarget(value, [self] {
            if (!self)
                return;
            QCoro::Task<> picking = self->controller_->onDateTap(self);
            Q_UNUSED(picking);
        });
        tap->setObjectName(QStringLiteral("dailyBillDateButton"));
        shown = tap;
    }
    // The notifier belongs to the controller, so the box of a rebuilt receipt is tied to the same
    // one as its predecessor.
    auto *shaker = new ShakerBox(&c.shakeNotifier, shown, 6);
    auto *right = new QWidget;
    auto *layout = new QHBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(shaker);
    if (!capturing) {
        auto *arrow = new QLabel;
        arrow->setObjectName(QStringLiteral("dailyBillDateArrow"));
        arrow->setPixmap(AppIcons::pixmap(AppIcon::arrowDropDown, 16, ink.secondary, devicePixelRatioF()));
        QPointer<DailyBillDialog> self(this);
        auto *arrowTap = receiptTapTarget(arrow, [self] {
            if (!self)
                return;
            QCoro::Task<> picking = self->controller_->onDateTap(self);
            Q_UNUSED(picking);
        });
        // The arrow does the same as the date text. Without focus of its own, the Tab key stops
        // once for this action and not twice.
        arrowTap->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(arrowTap);
    }
    return receiptRow(label, right);
}

// Builds one row for each category under a heading, or a single centred line when there is none.
// The rows keep the order of summary.categories; no sorting happens here.
QWidget *DailyBillDialog::buildCategoryTable()
{
    const DailyBillController &c = *controller_;
    const ReceiptInk ink = receiptInkOf(c.receiptTextColor.get());
    const DailySummary &summary = c.summary.get();
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("dailyBillTable"));
    auto *layout = new QVBoxLayout(table);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    if (summary.categories.isEmpty()) {
        // The wording for a day is the default, so a view mode that matches no case reads as a
        // day, just as in unitText.
        const char *empty = "今日暂无消费记录";
        switch (c.viewMode.get()) {
        case ReceiptUnit::year:
            empty = "本年暂无消费记录";
            break;
        case ReceiptUnit::month:
            empty = "本月暂无消费记录";
            break;
        case ReceiptUnit::week:
            empty = "本周暂无消费记录";
            break;
        default:
            break;
        }
        auto *line = PageKit::text(translate(QString::fromUtf8(empty)),
                                   PageKit::TextLook {.size = 12, .color = ink.secondary});
        line->setAlignment(Qt::AlignCenter);
        line->setObjectName(QStringLiteral("dailyBillEmpty"));
        layout->addWidget(line);
        return table;
    }
    // Each row is a layout of its own, so nothing aligns the columns by itself. Equal stretches
    // give the name one half and the count with the amount the other, which puts the counts at the
    // same x in every row.
    const auto tableRow = [&](QWidget *name, QWidget *count, QWidget *amount) {
        auto *row = new QWidget;
        auto *grid = new QHBoxLayout(row);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(4);
        grid->addWidget(name, 1);
        auto *right = new QWidget;
        auto *rightLayout = new QHBoxLayout(right);
        rightLayout->setContentsMargins(0, 0, 0, 0);
        rightLayout->addWidget(count);
        rightLayout->addStretch(1);
        rightLayout->addWidget(amount);
        grid->addWidget(right, 1);
        // The name's own width is ignored. Otherwise a long category name would widen its half and
        // push that row's count out of line with the others.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return row;
    };
    layout->addWidget(tableRow(PageKit::text(translate(QStringLiteral("类目")),
                                             PageKit::TextLook {.size = 12, .weight = 600, .color = ink.primary}),
                               PageKit::text(translate(QStringLiteral("笔数")),
                                             PageKit::TextLook {.size = 12, .weight = 600, .color = ink.primary}),
                               PageKit::text(translate(QStringLiteral("小计")),
                                             PageKit::TextLook {.size = 12, .weight = 600, .color = ink.primary})));
    for (const CategorySummary &category : summary.categories) {
        // The value 2 marks spending and gets a minus; any other value gets a plus. The sign is
        // set before the formatted amount, so a category of spending with three bills shows x3 and
        // a leading minus.
        const QString sign = category.income == 2 ? QStringLiteral("-") : QStringLiteral("+");
        QLabel *count = PageKit::text(QStringLiteral("x") + QString::number(category.count),
                                      PageKit::TextLook {.size = 12, .weight = 600, .color = ink.primary});
        count->setFont(receiptValueFont(this, 12, 600));
        QLabel *amount = PageKit::text(sign + NumExtension::formatCurrency(category.amount),
                                       PageKit::TextLook {.size = 12, .weight = 600, .color = ink.primary});
        amount->setFont(receiptValueFont(this, 12, 600));
        auto *row = tableRow(PageKit::text(category.name, PageKit::TextLook {.size = 12, .color = ink.primary}), count,
                             amount);
        row->setObjectName(QStringLiteral("dailyBillCategoryRow"));
        layout->addWidget(row);
    }
    // Takes up spare height when the scroll area stretches the table, so the rows stay together at
    // the top.
    layout->addStretch(1);
    return table;
}

// Stacks the receipt from top to bottom in one column: book, name picture, date and number, table,
// totals, note and footer. Widgets appear in the order they are added, so moving a block of code
// moves it on the paper.
QWidget *DailyBillDialog::buildReceiptContent()
{
    DailyBillController &c = *controller_;
    const ReceiptInk ink = receiptInkOf(c.receiptTextColor.get());
    const DailySummary &summary = c.summary.get();
    const bool capturing = c.isCapturing.get();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dailyBillContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kReceiptPadding, kReceiptPadding + 4, kReceiptPadding, kReceiptPadding + 4);
    column->setSpacing(8);

    // The book selector at the top left, over the header's line.
    QPointer<DailyBillDialog> self(this);
    auto *book = new QWidget;
    auto *bookRow = new QHBoxLayout(book);
    bookRow->setContentsMargins(0, 0, 0, 0);
    bookRow->setSpacing(0);
    auto *bookName
        = PageKit::text(c.selectedBook().name, PageKit::TextLook {.size = 12, .weight = 500, .color = ink.primary});
    bookName->setObjectName(QStringLiteral("dailyBillBookName"));
    bookRow->addWidget(bookName);
    auto *bookArrow = new QLabel;
    bookArrow->setPixmap(AppIcons::pixmap(AppIcon::arrowDropDown, 14, ink.secondary, devicePixelRatioF()));
    bookRow->addWidget(bookArrow);
    // The tap goes through a guarded pointer, so it does nothing once the dialog is gone. The
    // picker changes the controller's bookId, and that signal rebuilds the receipt with the new
    // name.
    auto *bookTap = receiptTapTarget(book, [self] {
        if (!self)
            return;
        QCoro::Task<> picking = self->controller_->onBookkeepingTap(self);
        Q_UNUSED(picking);
    });
    bookTap->setObjectName(QStringLiteral("dailyBillBookButton"));
    auto *topRow = new QHBoxLayout;
    topRow->addWidget(bookTap);
    topRow->addStretch(1);
    column->addLayout(topRow);

    auto *name = new ReceiptNamePicture(ink.primary);
    column->addWidget(name, 0, Qt::AlignHCenter);
    auto *tagline = PageKit::text(translate(QString::fromUtf8(kReceiptTagline)),
                                  PageKit::TextLook {.size = 10, .color = ink.secondary});
    tagline->setObjectName(QStringLiteral("dailyBillTagline"));
    column->addWidget(tagline, 0, Qt::AlignHCenter);
    column->addSpacing(4);

    column->addWidget(buildDateRow());
    auto *number = PageKit::text(summary.receiptNo, PageKit::TextLook {.size = 12, .color = ink.primary});
    number->setFont(receiptValueFont(this, 12, 400));
    number->setObjectName(QStringLiteral("dailyBillReceiptNo"));
    column->addWidget(receiptRow(PageKit::text(translate(QStringLiteral("交易单号")) + QStringLiteral("："),
                                               PageKit::TextLook {.size = 12, .color = ink.primary}),
                                 number));
    column->addWidget(new ReceiptDashedLine(ink.secondary));

    QWidget *table = buildCategoryTable();
    // A scroll area would bring only its visible part into the picture, so for a capture the table
    // stands in the column directly, at full height.
    if (capturing) {
        column->addWidget(table);
    } else {
        // On screen the table may shrink. Its minimum is its height plus 2, but at most 120: a
        // table 60 high asks for at least 62, one 400 high for 120, and it scrolls when it gets
        // less than it wants.
        auto *scroll = new ReceiptTableScroll;
        scroll->setObjectName(QStringLiteral("dailyBillTableScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // Lets the table take the viewport's width, so its two halves fill the paper. With the
        // horizontal bar off there is no sideways scrolling.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setAutoFillBackground(false);
        scroll->setWidget(table);
        // The paper shows through: setWidget gives the table a fill.
        table->setAutoFillBackground(false);
        // As tall as the table where the window has room; the dialog's
        // height limit shrinks it, and it scrolls.
        scroll->setMinimumHeight(std::min(120, table->sizeHint().height() + 2));
        column->addWidget(scroll);
    }
    column->addWidget(new ReceiptDashedLine(ink.secondary));

    // Appends one total directly to the column, so the order of the calls is the order on the
    // paper. Without a colour the value takes the primary ink; the object name is set on the value
    // and not on the row.
    const auto summaryRow = [&](const QString &label, const QString &value, std::optional<QColor> color, int weight,
                                const QString &objectName) {
        auto *shown = PageKit::text(
            value, PageKit::TextLook {.size = 12, .weight = weight, .color = color.value_or(ink.primary)});
        shown->setFont(receiptValueFont(this, 12, weight));
        shown->setObjectName(objectName);
        column->addWidget(
            receiptRow(PageKit::text(label, PageKit::TextLook {.size = 12, .color = ink.primary}), shown));
    };
    summaryRow(translate(QStringLiteral("总笔数")), QString::number(summary.billCount), std::nullopt, 600,
               QStringLiteral("dailyBillCount"));
    // With income shown there are two totals and a balance. With income hidden, spending alone
    // remains: a balance beside it would let a reader work the income out.
    if (!c.hideIncome.get()) {
        summaryRow(translate(QStringLiteral("支出合计")),
                   QStringLiteral("-") + NumExtension::numCurrencyWithCode(summary.totalExpense), std::nullopt, 600,
                   QStringLiteral("dailyBillExpense"));
        summaryRow(translate(QStringLiteral("收入合计")),
                   QStringLiteral("+") + NumExtension::numCurrencyWithCode(summary.totalIncome), std::nullopt, 600,
                   QStringLiteral("dailyBillIncome"));
        column->addWidget(new ReceiptDashedLine(ink.secondary));
        const char *balanceLabel = "今日结余";
        switch (c.viewMode.get()) {
        case ReceiptUnit::year:
            balanceLabel = "本年结余";
            break;
        case ReceiptUnit::month:
            balanceLabel = "本月结余";
            break;
        case ReceiptUnit::week:
            balanceLabel = "本周结余";
            break;
        default:
            break;
        }
        // Both totals are subtracted as positive amounts, which is why the rows above put their
        // signs in by hand.
        const double balance = summary.totalIncome - summary.totalExpense;
        // Income of 100 and spending of 40 give 60 and a plus; 40 and 100 give -60, and no sign is
        // added here. The zero test is for sums of doubles: 0.1 + 0.2 - 0.3 comes out slightly
        // above 0, which the first test alone would mark with a plus.
        const QString sign = balance > 0 && !NumExtension::isZero(balance) ? QStringLiteral("+") : QString();
        summaryRow(translate(QString::fromUtf8(balanceLabel)), sign + NumExtension::numCurrencyWithCode(balance),
                   c.getBalanceColor(), 700, QStringLiteral("dailyBillBalance"));
    } else {
        // The payout colour is fixed for this row, while the balance asks the controller for its
        // colour.
        summaryRow(translate(QStringLiteral("合计")),
                   QStringLiteral("-") + NumExtension::numCurrencyWithCode(summary.totalExpense),
                   DailyBillController::receiptPayoutColor(), 700, QStringLiteral("dailyBillTotal"));
    }

    // The totals do not cover these bills, so the note says how many there are. At 0 the line is
    // left out altogether.
    if (summary.leftOut > 0) {
        auto *leftOut = PageKit::text(CountableAmount::leftOutNote(summary.leftOut),
                                      PageKit::TextLook {.size = 10, .color = ink.secondary});
        leftOut->setObjectName(QStringLiteral("dailyBillLeftOut"));
        leftOut->setWordWrap(true);
        column->addWidget(leftOut);
    }
    column->addSpacing(4);
    auto *footer = new QHBoxLayout;
    footer->setSpacing(8);
    // The slogan is translated here, at display time, so the controller holds the untranslated
    // text. It and the serial come from the controller, so the captured receipt carries the same
    // ones as the receipt on screen.
    auto *saying = PageKit::text(translate(c.slogan()), PageKit::TextLook {.size = 10, .color = ink.secondary});
    saying->setObjectName(QStringLiteral("dailyBillSlogan"));
    saying->setWordWrap(true);
    // The slogan takes all the width the barcode leaves and wraps within it; the barcode has a
    // fixed size and stays at the right.
    footer->addWidget(saying, 1);
    footer->addWidget(new ReceiptBarcodeView(c.receiptSerial(), ink.full), 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(footer);
    return content;
}

// ---- the settings menu ----

QString DailyBillDialog::unitText(int viewMode)
{
    // The text for a stored view mode. A value outside the known units falls back to the day, so
    // an unexpected setting still shows a label.
    switch (viewMode) {
    case ReceiptUnit::week:
        return translate(QStringLiteral("按周"));
    case ReceiptUnit::month:
        return translate(QStringLiteral("按月"));
    case ReceiptUnit::year:
        return translate(QStringLiteral("按年"));
    default:
        return translate(QStringLiteral("按日"));
    }
}

QString DailyBillDialog::categoryText(int categoryType)
{
    // Only 0 and 1 are tested; 2 and anything else read as the full name.
    if (categoryType == 0)
        return translate(QStringLiteral("二级分类"));
    if (categoryType == 1)
        return translate(QStringLiteral("一级分类"));
    return translate(QStringLiteral("全名"));
}

QString DailyBillDialog::sortText(int sortType)
{
    // Here the fallback is the total amount, which covers both 1, the controller's default, and
    // values that are not known.
    if (sortType == 0)
        return translate(QStringLiteral("分类"));
    if (sortType == 2)
        return translate(QStringLiteral("数量"));
    return translate(QStringLiteral("总金额"));
}

// Offers the choices in an action sheet and hands the chosen number to `store`. It returns at
// once; the answer comes later, if at all.
void DailyBillDialog::chooseOption(int current, QList<QPair<QString, int>> choices, std::function<void(int)> store)
{
    QVariantList items;
    for (const auto &[title, value] : choices) {
        QVariantMap item;
        item.insert(QStringLiteral("title"), title);
        item.insert(QStringLiteral("value"), value);
        items.append(item);
    }
    // The lambda below is a coroutine, so its data is passed as parameters, which are kept in the
    // coroutine's frame. Captures would live in the temporary lambda object, which is gone when
    // this function returns while the sheet is still open.
    QPointer<DailyBillDialog> self(this);
    [](QPointer<DailyBillDialog> self, QVariantList items, int current,
       std::function<void(int)> store) -> QCoro::Task<> {
        const std::optional<QVariant> chosen = co_await showActionSheetDialog(self, QVariant(), items);
        // Nothing is stored when the dialog has gone, the sheet was dismissed or the current
        // option was picked again; the last saves a needless reload. The check of self must come
        // before store, since the callbacks hold a plain pointer to the controller, which is
        // removed together with the dialog.
        if (!self || !chosen || chosen->toInt() == current)
            co_return;
        store(chosen->toInt());
    }(self, std::move(items), current, std::move(store));
}

PullDownMenu *DailyBillDialog::settingsMenu() const
{
    return menu_;
}

void DailyBillDialog::openSettingMenu()
{
    // The settings button toggles: a tap while the menu is open closes it and does not build a
    // second one.
    if (menu_) {
        menu_->close();
        return;
    }
    PullDownMenuOptions options;
    options.itemsOrder = PullDownMenuItemsOrder::automatic;
    options.routeTheme.width = kReceiptMenuWidth;
    options.routeTheme.borderRadius = 8;
    QPointer<DailyBillDialog> self(this);
    // The menu calls the builder below to get its entries. It captures a guarded pointer and not
    // `this`, and gives no entries when the dialog has gone.
    menu_ = PullDownMenu::open(
        settingsButton_,
        [self](PullDownMenu *menu) -> QList<QWidget *> {
            if (!self)
                return {};
            DailyBillController *c = self->controller_;
            QList<QWidget *> entries;
            const auto valueText = [](const QString &text) {
                auto *label = new QLabel(text);
                // The menu takes its colours from the app's theme, not from the receipt's ink, and
                // follows a change of appearance while it is open.
                ThemeFollow::setColor(label, QPalette::WindowText, ZyContextExtensions::color54);
                return label;
            };
            // Ties a switch to a field both ways: a flick sets the field, and a change from
            // elsewhere moves the switch. The field is captured by reference, so it must outlive
            // the switch; the dialog's destructor sees to that by closing the menu first.
            const auto switchFor = [menu](Observable<bool> &field, const char *name) {
                auto *toggle = new ZyCupertinoSwitch(
                    ZyContextExtensions::foregroundColor(menu), [&field](bool on) { field.set(on); },
                    ZyContextExtensions::switchTrackColor(menu), field.get());
                toggle->setObjectName(QString::fromLatin1(name));
                field.listen(toggle, [toggle](bool on) { toggle->setValue(on); });
                return toggle;
            };
            const auto entry = [&entries](const QString &title, QWidget *trailing, bool chevron,
                                          std::function<void()> onTap, const char *name) {
                PullDownMenuCustomItem::Options item;
                item.title = title;
                item.trailing = trailing;
                item.showChevron = chevron;
                item.onTap = std::move(onTap);
                // Read from the item, since the parameter has just been moved from. Rows with a
                // switch pass an empty callback and so are not tappable; there the switch takes
                // the click.
                item.tappable = bool(item.onTap);
                auto *made = new PullDownMenuCustomItem(item);
                made->setObjectName(QString::fromLatin1(name));
                entries.append(made);
            };
            auto *unit = valueText(unitText(c->viewMode.get()));
            // Listening with the label as owner ties the subscription to it, so it ends when the
            // menu's widgets are deleted.
            c->viewMode.listen(unit, [unit](int value) { unit->setText(unitText(value)); });
            entry(
                translate(QStringLiteral("时间单位")), unit, true,
                [self, menu] {
                    // The menu closes before the action sheet opens, so the two do not lie over
                    // each other.
                    menu->close();
                    if (!self)
                        return;
                    DailyBillController *c = self->controller_;
                    // The numbers go into viewMode as they are, and unitText and the receipt
                    // compare them with ReceiptUnit's, so the two sets have to agree.
                    self->chooseOption(c->viewMode.get(),
                                       {{translate(QStringLiteral("按日")), 0},
                                        {translate(QStringLiteral("按周")), 1},
                                        {translate(QStringLiteral("按月")), 2},
                                        {translate(QStringLiteral("按年")), 3}},
                                       [c](int value) { c->viewMode.set(value); });
                },
                "dailyBillMenuUnit");
            entry(translate(QStringLiteral("隐藏收入")), switchFor(c->hideIncome, "dailyBillHideIncomeSwitch"), false,
                  {}, "dailyBillMenuHideIncome");
            auto *level = valueText(categoryText(c->categoryType.get()));
            c->categoryType.listen(level, [level](int value) { level->setText(categoryText(value)); });
            entry(
                translate(QStringLiteral("类目")), level, true,
                [self, menu] {
                    menu->close();
                    if (!self)
                        return;
                    DailyBillController *c = self->controller_;
                    // The sheet lists these from 2 down to 0. What counts is the number beside
                    // each title, not its place, so the order can change without touching stored
                    // settings.
                    self->chooseOption(c->categoryType.get(),
                                       {{translate(QStringLiteral("全名")), 2},
                                        {translate(QStringLiteral("一级分类")), 1},
                                        {translate(QStringLiteral("二级分类")), 0}},
                                       [c](int value) { c->categoryType.set(value); });
                },
                "dailyBillMenuCategory");
            auto *sort = valueText(sortText(c->sortType.get()));
            c->sortType.listen(sort, [sort](int value) { sort->setText(sortText(value)); });
            entry(
                translate(QStringLiteral("排序")), sort, true,
                [self, menu] {
                    menu->close();
                    if (!self)
                        return;
                    DailyBillController *c = self->controller_;
                    // Storing sortType is all that happens here. The controller acts on the
                    // change, and the receipt is rebuilt through its signals.
                    self->chooseOption(c->sortType.get(),
                                       {{translate(QStringLiteral("分类")), 0},
                                        {translate(QStringLiteral("总金额")), 1},
                                        {translate(QStringLiteral("数量")), 2}},
                                       [c](int value) { c->sortType.set(value); });
                },
                "dailyBillMenuSort");
            // Divides the settings of the receipt's content above from those of its looks and its
            // entrance below.
            entries.append(new ReceiptMenuGap);
            // An empty path means the painted paper, the same test ReceiptSurface makes. The entry
            // tells only whether a picture is set, not which one.
            const auto backgroundText = [](const QString &bg) {
                return bg.isEmpty() ? translate(QStringLiteral("默认")) : translate(QStringLiteral("已设置"));
            };
            auto *background = valueText(backgroundText(c->receiptBg.get()));
            c->receiptBg.listen(background, [background, backgroundText](const QString &bg) {
                background->setText(backgroundText(bg));
            });
            entry(
                translate(QStringLiteral("小票背景")), background, true,
                [self, menu] {
                    menu->close();
                    if (!self)
                        return;
                    QCoro::Task<> picking = self->controller_->onReceiptBgTap(self);
                    Q_UNUSED(picking);
                },
                "dailyBillMenuBackground");
            entry(translate(QStringLiteral("锯齿边框")), switchFor(c->receiptBgBorder, "dailyBillBorderSwitch"), false,
                  {}, "dailyBillMenuBorder");
            auto *swatch = new QLabel;
            swatch->setFixedSize(20, 20);
            const auto paintSwatch = [swatch](const QColor &color) {
                // The pixmap is made in device pixels and then told its ratio, so drawing goes on
                // in logical units and stays sharp: at a ratio of 2 it holds 40 by 40 pixels for a
                // swatch of 20 by 20.
                QPixmap square(QSize(20, 20) * swatch->devicePixelRatioF());
                square.setDevicePixelRatio(swatch->devicePixelRatioF());
                square.fill(Qt::transparent);
                QPainter painter(&square);
                PageKit::fillRounded(painter, QRectF(0, 0, 20, 20), color, 5);
                // QPixmap shares its data implicitly, so the painter has to let go of it before
                // the label takes its copy.
                painter.end();
                swatch->setPixmap(square);
            };
            // Painted once for the present colour; the listener repaints it when another is
            // picked.
            paintSwatch(c->receiptTextColor.get());
            c->receiptTextColor.listen(swatch, paintSwatch);
            entry(
                translate(QStringLiteral("小票文字颜色")), swatch, true,
                [self, menu] {
                    menu->close();
                    if (!self)
                        return;
                    QCoro::Task<> picking = self->controller_->onReceiptBgColorTap(self);
                    Q_UNUSED(picking);
                },
                "dailyBillMenuTextColor");
            entry(translate(QStringLiteral("首页小票入口")), switchFor(c->showEntrance, "dailyBillEntranceSwitch"),
                  false, {}, "dailyBillMenuEntrance");
            return entries;
        },
        options);
}

// ---- stepping ----

void DailyBillDialog::dragStart()
{
    // Clears all three values. dragChanged_ is reset here and not in dragEnd, so a new press is
    // what allows the next step.
    dragChanged_ = false;
    dragX_ = 0;
    dragY_ = 0;
}

void DailyBillDialog::dragUpdate(QPointF delta)
{
    // Adds up the distance travelled, not the displacement: moves of (8, 2) and (-3, 1) leave
    // dragX_ at 11 and dragY_ at 3.
    dragX_ += std::abs(delta.x());
    dragY_ += std::abs(delta.y());
    // A step needs a movement that is more sideways than upright and longer than kSwipeDistance,
    // and it happens once per drag.
    if (dragChanged_ || dragX_ <= dragY_ || dragX_ <= kSwipeDistance)
        return;
    // The direction is that of the latest movement, not of the whole drag. Moving right goes back
    // in time and moving left goes forward, as when leafing through pages.
    if (delta.x() > 0)
        controller_->switchToPreviousDay();
    else if (delta.x() < 0)
        controller_->switchToNextDay();
    // Keeps a long drag from running through several periods, since each further movement would
    // pass the distance test again.
    dragChanged_ = true;
}

void DailyBillDialog::dragEnd()
{
    dragX_ = 0;
    dragY_ = 0;
}

void DailyBillDialog::keyPressEvent(QKeyEvent *event)
{
    // Only the bare key steps. With Ctrl or Shift held the event falls through to the base class.
    if (event->key() == Qt::Key_Left && event->modifiers() == Qt::NoModifier) {
        controller_->switchToPreviousDay();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Right && event->modifiers() == Qt::NoModifier) {
        controller_->switchToNextDay();
        event->accept();
        return;
    }
    // The base class ignores keys it has no use for, so they travel on to the parent widget; this
    // is how Esc can get to the surrounding dialog.
    QWidget::keyPressEvent(event);
}

void DailyBillDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragStart();
    // Setting dragLast_ marks a drag as running, which the move and release handlers test. Global
    // coordinates are used because a step rebuilds the receipt and may shift this widget under the
    // pointer.
    dragLast_ = event->globalPosition();
    event->accept();
}

void DailyBillDialog::mouseMoveEvent(QMouseEvent *event)
{
    // Movement without a left press before it is not a drag and goes to the base class.
    if (!dragLast_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF now = event->globalPosition();
    // dragUpdate expects the movement since the previous event, so dragLast_ may be moved on only
    // after this call.
    dragUpdate(now - *dragLast_);
    dragLast_ = now;
    event->accept();
}

void DailyBillDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (!dragLast_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Clearing the position ends the drag: further movement takes the early return above until the
    // next left press.
    dragLast_.reset();
    dragEnd();
    event->accept();
}
