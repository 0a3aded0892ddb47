/*
 * Shows the invoice editor: three cards of rows, a strip of attachment tiles and the buttons to
 * save and, for a stored invoice, delete. The constructor registers an `InvoiceEditController` and
 * builds the lasting parts; `rebuild` then fills the row slots, and does so again whenever the
 * controller's `invoice` changes. A tap on a row starts a coroutine that opens a dialog and hands
 * the answer to the controller, whose signal leads back to `rebuild`. The linked bill has a query
 * of its own and redraws apart from the other rows. Saving and deleting both end in
 * `closeWithResult`.
 */
#include "features/functions/invoice/invoice_edit_page.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/theme_follow.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/watched_query.h"
#include "core/managers/book_manager.h"
#include "core/managers/invoice_helper.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/gold/gold_manager_page.h"
#include "features/functions/invoice/invoice_edit_controller.h"
#include "features/functions/invoice/invoice_file_ocr_dialog.h"
#include "features/functions/reimburse/reimburse_group_sheet.h"
#include "features/home/cards/bill_list_card_view.h"
#include "platform/file_picker.h"
#include "platform/platform_registry.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/form_rows.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/responsive_navigator.h"
#include "widgets/sheet/bill_photo_viewer.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/merchant_choose_sheet.h"
#include "widgets/sheet/select_bill_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Space after each tile; `tileRect` and `sizeHint` both use it, so the width asked for matches the
// tiles drawn.
constexpr int kInvoiceStripGap = 8;

// Cuts a value to one line with an ellipsis once the row is laid out.
class InvoiceElidedLabel : public QLabel
{
public:
    InvoiceElidedLabel(QString text, bool placeholder, const QWidget *)
        : full_(std::move(text))
    {
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setTextFormat(Qt::PlainText);
        setMinimumWidth(40);
        // With the Ignored policy the layout may squeeze the label below the width of its text,
        // down to the 40 px minimum. Otherwise a long merchant name would push the row wider
        // instead of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QFont f = font();
        f.setWeight(placeholder ? QFont::Normal : QFont::Medium);
        setFont(f);
        if (placeholder)
            ThemeFollow::setStyleSheet(this, [=](const QWidget *place) {
                return QStringLiteral("color: %1;").arg(ZyContextExtensions::color54(place).name(QColor::HexArgb));
            });
        // Keeps the whole value readable when the row shows it cut.
        setToolTip(full_);
        setText(full_);
    }
    // Measured from `full_`, because the label's own text may already be the cut one, and a hint
    // taken from that would stay short when room returns.
    QSize sizeHint() const override { return QSize(fontMetrics().horizontalAdvance(full_) + 4, QLabel::sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cuts from `full_` each time, so a wider row brings the text back; cutting the current
        // text again could only shorten it.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

// A caption in the widget's own font and colour.
const PageKit::TextLook kInvoiceCaption {.size = 0, .weight = -1};

QWidget *invoiceEditRow(QVBoxLayout *into, const QString &title, QWidget *trailing, std::function<void()> onTap,
                        const QString &name)
{
    MyListTileOptions options;
    options.title = title;
    options.trailing = trailing;
    options.expandTrailing = true;
    options.onTap = std::move(onTap);
    // Read from `options.onTap`, since the parameter was moved from just above. A row without a
    // handler shows no arrow.
    options.showArrow = bool(options.onTap);
    options.color = QColor(Qt::transparent);
    auto *tile = new MyListTile(options);
    tile->setObjectName(name);
    tile->setAccessibleName(title);
    into->addWidget(tile);
    return tile;
}

} // namespace

// --- attachment strip ---

InvoiceAttachmentStrip::InvoiceAttachmentStrip(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("invoiceAttachments"));
    // Without focus the strip would get no key events, and moving, opening and deleting by
    // keyboard would not work.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(translate(QStringLiteral("发票附件")));
    // A tile starts 6 px down, which leaves 2 px beneath it: just enough for the focus ring, drawn
    // 1 px outside the tile with a 2 px pen.
    setMinimumHeight(kTile + 8);
}

void InvoiceAttachmentStrip::setEntries(QStringList entries, QStringList readable)
{
    entries_ = std::move(entries);
    readable_ = std::move(readable);
    // Keeps the selection on a tile that exists. With three entries and the add tile, index 3 is
    // the last; if two entries go, it becomes 1. The inner max keeps the upper bound from falling
    // below zero, which `std::clamp` does not allow.
    current_ = std::clamp(current_, 0, std::max(0, tileCount() - 1));
    // The size hint depends on the number of tiles, so the layout has to ask for it again.
    updateGeometry();
    update();
}

bool InvoiceAttachmentStrip::hasAddTile() const
{
    return entries_.size() < InvoiceHelper::kMaxAttachments;
}

// The add tile, while there is one, has the index `entries_.size()`; painting, clicks and keys all
// rely on that.
int InvoiceAttachmentStrip::tileCount() const
{
    return int(entries_.size()) + (hasAddTile() ? 1 : 0);
}

QSize InvoiceAttachmentStrip::sizeHint() const
{
    return QSize(tileCount() * (kTile + kInvoiceStripGap), kTile + 8);
}

// The 6 px above the tile make room for the badge, which rises 4 px over its edge.
QRect InvoiceAttachmentStrip::tileRect(int index) const
{
    return QRect(index * (kTile + kInvoiceStripGap), 6, kTile, kTile);
}

// The badge covers the tile's top right corner and sticks out 3 px to the right. Even with the 3
// px added for clicks it ends before the next tile, which is 8 px away.
QRect InvoiceAttachmentStrip::badgeRect(int index) const
{
    const QRect tile = tileRect(index);
    return QRect(tile.right() - 14, tile.top() - 4, 18, 18);
}

void InvoiceAttachmentStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::Highlight);
    // An entry is drawn in one of three ways: a PDF as a tinted box with its name, a file picked
    // in this edit from disk, anything else through the thumbnail painter. The PDF test comes
    // first, so a picked PDF is not opened as an image.
    for (int i = 0; i < entries_.size(); ++i) {
        const QString &entry = entries_.at(i);
        const QRect box = tileRect(i);
        const bool pdf = InvoiceEditController::isPdf(entry);
        if (pdf) {
            QColor tint = primary;
            tint.setAlphaF(0.12);
            QPainterPath path;
            path.addRoundedRect(box, 8, 8);
            painter.fillPath(path, tint);
            QFont bold = font();
            bold.setBold(true);
            bold.setPixelSize(16);
            painter.setFont(bold);
            painter.setPen(QColor(0xE5, 0x39, 0x35));
            // The word takes the upper half of the tile and the file name the lower. The name is
            // cut in the middle, so its beginning and its extension stay visible.
            painter.drawText(box.adjusted(0, 8, 0, -kTile / 2), Qt::AlignCenter, QStringLiteral("PDF"));
            QFont small = font();
            small.setPixelSize(10);
            painter.setFont(small);
            painter.setPen(palette().color(QPalette::WindowText));
            const QString name = entry.section(QLatin1Char('/'), -1);
            painter.drawText(box.adjusted(4, kTile / 2, -4, -4), Qt::AlignCenter,
                             QFontMetrics(small).elidedText(name, Qt::ElideMiddle, box.width() - 8));
        } else if (readable_.contains(entry)) {
            // A file picked in this edit: its picture, cropped to fill.
            QImage image(entry);
            QPainterPath path;
            path.addRoundedRect(box, 8, 8);
            // The clip applies to this picture only. Without the matching `restore`, the ring and
            // the badge, which reach outside the box, would be cut off, as would all later tiles.
            painter.save();
            painter.setClipPath(path);
            // A picked file that cannot be decoded gets a plain grey box, and its badge still lets
            // the user remove it.
            if (image.isNull()) {
                painter.fillPath(path, palette().color(QPalette::Mid));
            } else {
                // Scaled until the shorter side fits, then cut evenly at both ends of the longer
                // one. In a 100 px box, a 400 x 200 picture becomes 200 x 100 and is drawn from x
                // = 50 on.
                const QImage scaled = image.scaled(box.size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                painter.drawImage(box, scaled,
                                  QRect((scaled.width() - box.width()) / 2, (scaled.height() - box.height()) / 2,
                                        box.width(), box.height()));
            }
            painter.restore();
        } else {
            // Web pictures load; other stored entries show the placeholder.
            paintBillPhotoThumbnail(painter, box, entry, 8, this);
        }
        if (hasFocus() && i == current_) {
            painter.setPen(QPen(primary, 2));
            painter.drawRoundedRect(QRectF(box).adjusted(-1, -1, 1, 1), 9, 9);
        }
        // Drawn last, so the badge lies over both the picture and the focus ring.
        const QRect badge = badgeRect(i);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xE5, 0x39, 0x35));
        painter.drawEllipse(badge);
        painter.setPen(QPen(Qt::white, 2));
        const QPoint c = badge.center();
        painter.drawLine(c + QPoint(-4, 0), c + QPoint(4, 0));
    }
    if (hasAddTile()) {
        const QRect box = tileRect(int(entries_.size()));
        QPen dashed(ZyContextExtensions::color38(this), 1.2, Qt::DashLine);
        painter.setPen(dashed);
        // The last badge leaves its red brush set; without this reset the add tile would be filled
        // with it.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        QFont plus = font();
        plus.setPixelSize(26);
        painter.setFont(plus);
        painter.setPen(ZyContextExtensions::color54(this));
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("+"));
        if (hasFocus() && current_ == int(entries_.size())) {
            painter.setPen(QPen(primary, 2));
            painter.drawRoundedRect(QRectF(box).adjusted(-1, -1, 1, 1), 9, 9);
        }
    }
}

// Clicks and keys both end here. An index past the entries means the add tile; a callback that was
// not set is skipped.
void InvoiceAttachmentStrip::activate(int index)
{
    if (index < entries_.size()) {
        if (onOpen)
            onOpen(index);
    } else if (hasAddTile() && onAdd) {
        onAdd();
    }
}

void InvoiceAttachmentStrip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    // Badges are tested before tiles because they overlap them; the other way round, a click on a
    // badge would open the picture. The 3 px margin makes the small circle easier to hit.
    for (int i = 0; i < entries_.size(); ++i) {
        if (badgeRect(i).adjusted(-3, -3, 3, 3).contains(at)) {
            if (onRemove)
                onRemove(i);
            // Leave at once: the callback changes the invoice, and the page's redraw then replaces
            // `entries_` while this loop is still on the stack.
            return;
        }
    }
    for (int i = 0; i < tileCount(); ++i) {
        if (tileRect(i).contains(at)) {
            current_ = i;
            activate(i);
            return;
        }
    }
}

void InvoiceAttachmentStrip::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        // The selection stops at either end and does not wrap around.
        current_ = std::max(0, current_ - 1);
        update();
        return;
    case Qt::Key_Right:
        current_ = std::min(tileCount() - 1, current_ + 1);
        update();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate(current_);
        return;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // The add tile can be selected but not removed. After a removal `setEntries` brings the
        // selection back into range.
        if (current_ < entries_.size() && onRemove)
            onRemove(current_);
        return;
    default:
        // The base class ignores the key, so it travels up to the page; that is how Escape pressed
        // on the strip reaches `InvoiceEditPage::keyPressEvent`.
        QWidget::keyPressEvent(event);
    }
}

// --- page ---

InvoiceEditPage::InvoiceEditPage(InvoiceBean invoice, std::function<void()> onClose, bool hideAppBar,
                                 QStringList pickedLocalPaths, QWidget *parent)
    : QWidget(parent)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("InvoiceEditPage"));
    // Needs the id while `invoice` is still whole, so it comes before the controller takes the
    // bean by move. A new invoice is watched with id 0.
    RecordPresenceWatch::attach(
        this,
        {QStringLiteral("invoice"), QStringLiteral("invId"), invoice.invId.value_or(0), {}, {QStringLiteral("del")}});
    // The registry owns the controller and `controller_` only points to it; the destructor takes
    // it out again.
    controller_ = &PageControllerRegistry::instance().put(
        std::make_unique<InvoiceEditController>(std::move(invoice), std::move(pickedLocalPaths)));
    QPointer<InvoiceEditPage> self(this);
    const bool isNew = controller_->isNew();

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(8, 8, 8, 16);
    column->setSpacing(10);

    auto *first = new QWidget;
    auto *firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(0, 4, 0, 4);
    firstColumn->setSpacing(0);
    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(10, 6, 10, 6);
    statusRow->addWidget(PageKit::text(translate(QStringLiteral("发票状态")), kInvoiceCaption));
    statusRow->addStretch(1);
    ZySlidingControlOptions statusOptions;
    statusOptions.mini = true;
    statusOptions.height = 30;
    // Any status other than 1 is shown as the first segment, here and in `rebuild` alike.
    status_ = new ZySlidingControl(
        qint64(controller_->invoice.get().status == 1 ? 1 : 0),
        [self](const QVariant &value) {
            if (self)
                self->controller_->updateStatus(value.toInt());
        },
        {{qint64(0), translate(QStringLiteral("待开票"))}, {qint64(1), translate(QStringLiteral("已开票"))}},
        statusOptions);
    status_->setObjectName(QStringLiteral("invoiceStatusControl"));
    statusRow->addWidget(status_);
    firstColumn->addLayout(statusRow);
    // The slots are the parts that `rebuild` empties and fills. The status control stands outside
    // them, so it survives a redraw along with its focus.
    firstRows_ = FormRows::rowSlot(firstColumn);
    column->addWidget(new ZyCard(first));

    auto *second = new QWidget;
    auto *secondColumn = new QVBoxLayout(second);
    secondColumn->setContentsMargins(0, 4, 0, 8);
    secondColumn->setSpacing(0);
    detailRows_ = FormRows::rowSlot(secondColumn);
    auto *attachmentTitle = PageKit::text(translate(QStringLiteral("发票附件")), kInvoiceCaption);
    attachmentTitle->setContentsMargins(10, 8, 10, 4);
    secondColumn->addWidget(attachmentTitle);
    // Stands in for the strip while there are no attachments. Clicking it runs the recognition,
    // whereas the strip's add tile only attaches a file.
    emptyAttachments_ = new QPushButton(QStringLiteral("⇪  ") +
                                        translate(QStringLiteral("点击上传发票附件，可以自动识别发票信息")));
    emptyAttachments_->setObjectName(QStringLiteral("invoiceUploadArea"));
    static_cast<QPushButton *>(emptyAttachments_)->setFlat(true);
    emptyAttachments_->setMinimumHeight(64);
    connect(static_cast<QPushButton *>(emptyAttachments_), &QPushButton::clicked, this, [self] {
        if (self) {
            // A QCoro task starts at the call and goes on after its handle is dropped, so nothing
            // here waits for it. The other click handlers start their steps in the same way.
            QCoro::Task<> opening = self->openSingleInvoiceOcrSheet();
            Q_UNUSED(opening);
        }
    });
    secondColumn->addWidget(emptyAttachments_);
    attachments_ = new InvoiceAttachmentStrip;
    attachments_->setContentsMargins(10, 0, 10, 0);
    // `rebuild` hides the strip through its parent widget, so it needs a holder of its own; placed
    // straight in the card, it would take the whole card with it.
    auto *stripHolder = new QWidget;
    auto *stripRow = new QHBoxLayout(stripHolder);
    stripRow->setContentsMargins(12, 0, 10, 0);
    stripRow->addWidget(attachments_);
    stripRow->addStretch(1);
    secondColumn->addWidget(stripHolder);
    attachments_->onAdd = [self] {
        if (self) {
            QCoro::Task<> picking = self->controller_->pickExtraAttachment();
            Q_UNUSED(picking);
        }
    };
    attachments_->onRemove = [self](int index) {
        if (self)
            self->controller_->removeAttachment(index);
    };
    // The viewer gets the same list, in the same order, that the strip was filled from, so the
    // tile's index is also the picture's.
    attachments_->onOpen = [self](int index) {
        if (self)
            BillPhotoViewer::open(self, index, self->controller_->invoice.get().fileUrls(), QStringLiteral("invoice_edit_"));
    };
    column->addWidget(new ZyCard(second));

    auto *third = new QWidget;
    auto *thirdColumn = new QVBoxLayout(third);
    thirdColumn->setContentsMargins(0, 4, 0, 4);
    thirdColumn->setSpacing(0);
    linkRows_ = FormRows::rowSlot(thirdColumn);
    billRows_ = FormRows::rowSlot(thirdColumn);
    column->addWidget(new ZyCard(third));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Only a stored invoice can be deleted, so a new one has the confirm button alone, across the
    // full width.
    if (!isNew) {
        auto *remove = new QPushButton(translate(QStringLiteral("删除")));
        remove->setObjectName(QStringLiteral("invoiceDeleteButton"));
        remove->setMinimumHeight(44);
        remove->setStyleSheet(QStringLiteral("QPushButton { color: #E53935; border: 1px solid #E53935; border-radius: 8px; "
                                             "background: transparent; padding: 0 18px; }"));
        connect(remove, &QPushButton::clicked, this, [self] {
            if (self) {
                QCoro::Task<> deleting = self->deleteAndClose();
                Q_UNUSED(deleting);
            }
        });
        buttons->addWidget(remove, 1);
    }
    auto *confirm = new ZyConfirmButton(translate(isNew ? QStringLiteral("创建") : QStringLiteral("保存")), [self] {
        if (self) {
            QCoro::Task<> saving = self->saveAndClose();
            Q_UNUSED(saving);
        }
    });
    confirm->setObjectName(QStringLiteral("invoiceSaveButton"));
    buttons->addWidget(confirm, 2);
    column->addSpacing(12);
    column->addLayout(buttons);
    column->addStretch(1);

    QScrollArea *scroll = PageKit::scrollingBody(body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Used inside a dialog that brings its own title; the page then has no bar, no back button and
    // no save action at the top.
    if (hideAppBar) {
        outer->addWidget(scroll);
    } else {
        auto *title = PageKit::text(translate(isNew ? QStringLiteral("新建发票") : QStringLiteral("编辑发票")),
                                    PageKit::TextRole::BarTitle);
        title->setObjectName(QStringLiteral("invoiceEditTitle"));
        auto *action = new ZyTextButton(
            PageKit::text(translate(isNew ? QStringLiteral("创建") : QStringLiteral("保存")), kInvoiceCaption), [self] {
                if (self) {
                    QCoro::Task<> saving = self->saveAndClose();
                    Q_UNUSED(saving);
                }
            });
        action->setObjectName(QStringLiteral("invoiceSaveAction"));
        AdaptiveScaffoldOptions scaffold;
        scaffold.title = title;
        scaffold.actions = {action};
        // Going back returns no result, and edits not yet saved are dropped with the controller.
        // The stack's callback comes first, then the route, and the dialog is closed only if there
        // was no route to pop.
        scaffold.onBack = [self] {
            if (!self)
                return;
            if (self->onClose_)
                self->onClose_();
            else if (!ResponsiveNavigator::popRoute(self))
                closeZyDialog(self);
        };
        outer->addWidget(new AdaptiveScaffold(scroll, scaffold));
    }

    // The first `rebuild` is called by hand, as no change has been signalled yet; it also creates
    // the bill row and its query.
    connect(&controller_->invoice, &ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
    status_->setFocus();
}

InvoiceEditPage::~InvoiceEditPage()
{
    // Ends the subscription before the rest is torn down, so no bill arrives at a page that is
    // half gone.
    billQuery_.reset();
    // The registry looks up by type, and a second editor may have put its own controller there.
    // Comparing the pointers keeps this page from removing that one.
    if (InvoiceEditController::find() == controller_)
        PageControllerRegistry::instance().remove<InvoiceEditController>();
}

QCoro::Task<std::optional<QVariant>> InvoiceEditPage::show(QWidget *context, InvoiceBean invoice,
                                                           std::optional<QString> dialogTitle,
                                                           QStringList pickedLocalPaths)
{
    // A given title asks for a dialog in any layout. The page gets no close callback, so it closes
    // the dialog itself and can pass its result along.
    if (dialogTitle) {
        auto *page = new InvoiceEditPage(std::move(invoice), {}, true, std::move(pickedLocalPaths));
        ZyDialogOptions options;
        options.title = *dialogTitle;
        options.constraints = ResponsiveLayoutPush::fallbackConstraints(context);
        co_return co_await showZyDialog(context, page, options);
    }
    // The captures are copied into the page and not moved, so the builder can run more than once.
    // Only a page of the stack is given `close`, which takes no result.
    ResponsivePushPageBuilder builder = [invoice, pickedLocalPaths](int, bool isDialog,
                                                                    std::function<void()> close) -> QWidget * {
        // In a dialog the page closes itself with its result.
        return new InvoiceEditPage(invoice, isDialog ? std::function<void()>() : std::move(close), false,
                                   pickedLocalPaths);
    };
    co_return co_await ResponsiveLayoutPush::pushOrShowResult(context, std::move(builder), false,
                                                              ResponsiveLayoutPush::fallbackConstraints(context),
                                                              std::nullopt);
}

void InvoiceEditPage::rebuild()
{
    QPointer<InvoiceEditPage> self(this);
    InvoiceEditController *c = controller_;
    // Refers to the bean inside the observable, so nothing in this method may change the invoice;
    // a `replace` would alter the values while the rows are being built.
    const InvoiceBean &inv = c->invoice.get();
    // The status can change without a touch on this control: adding an attachment sets it to 1.
    status_->setValue(qint64(inv.status == 1 ? 1 : 0));
    // Turns a step without arguments into a tap handler that does nothing once the page is gone.
    // `editText` needs an argument, so its two rows write their own handlers.
    const auto tap = [self](QCoro::Task<> (InvoiceEditPage::*step)()) {
        return [self, step] {
            if (self) {
                QCoro::Task<> running = (self.data()->*step)();
                Q_UNUSED(running);
            }
        };
    };

    // Rows are replaced as a whole at every change, so do not keep a pointer to one across a
    // redraw. Without the clearing, new rows would pile up below the old.
    PageKit::clearLayout(firstRows_);
    const std::optional<CommonGroupBean> merchant = c->merchant();
    invoiceEditRow(firstRows_, translate(QStringLiteral("商家")),
                   new InvoiceElidedLabel(merchant ? merchant->name : translate(QStringLiteral("请选择")),
                                          !merchant, this),
                   tap(&InvoiceEditPage::chooseMerchant), QStringLiteral("invoiceMerchantRow"));
    auto *amountBox = new QWidget;
    auto *amountRow = new QHBoxLayout(amountBox);
    amountRow->setContentsMargins(0, 0, 0, 0);
    amountRow->addStretch(1);
    // The button sits within the amount row but has its own click: it changes the currency, while
    // a tap elsewhere on the row edits the amount.
    if (DataCenter::instance().profile().get().ext_setting.currencyEnable) {
        auto *currency = new QPushButton(c->effectiveCurrencyCode());
        currency->setObjectName(QStringLiteral("invoiceCurrencyButton"));
        currency->setAccessibleName(translate(QStringLiteral("币种")));
        connect(currency, &QPushButton::clicked, this, [self] {
            if (self) {
                QCoro::Task<> choosing = self->controller_->onCurrencyTap(self);
                Q_UNUSED(choosing);
            }
        });
        amountRow->addWidget(currency);
    }
    // The amount in medium weight, or the prompt for one in the secondary colour.
    QLabel *amount = PageKit::text(
        inv.amount ? NumExtension::numCurrencyWithCode(*inv.amount, c->effectiveCurrencyCode(), true)
                   : translate(QStringLiteral("点击输入...")),
        PageKit::TextLook {.size = 0,
                           .weight = inv.amount ? QFont::Medium : QFont::Normal,
                           .color = inv.amount ? ThemeColor() : ThemeColor(ZyContextExtensions::color54),
                           .colorBySheet = true,
                           .alignment = Qt::AlignRight | Qt::AlignVCenter});
    amount->setMinimumWidth(40);
    if (inv.amount)
        amount->setFont(AppTheme::instance().numberStyle());
    ThemeFollow::useNumberFont(amount);
    amount->setObjectName(QStringLiteral("invoiceAmountValue"));
    amountRow->addWidget(amount);
    invoiceEditRow(firstRows_, translate(QStringLiteral("金额")), amountBox, tap(&InvoiceEditPage::editAmount),
                   QStringLiteral("invoiceAmountRow"));

    PageKit::clearLayout(detailRows_);
    // An invoice without a date shows today's, but that is display only: the date is written to
    // the invoice when the user picks one.
    invoiceEditRow(detailRows_, translate(QStringLiteral("开票日期")),
                   new InvoiceElidedLabel(formatDate(inv.invoiceTime.value_or(Clock::now())), false, this),
                   tap(&InvoiceEditPage::editDate), QStringLiteral("invoiceDateRow"));
    const auto textValue = [this](const std::optional<QString> &text) -> QWidget * {
        // Absent and empty look the same here. An emptied field stays an empty text in the working
        // copy until `save` turns it into none.
        const bool blank = !text || text->isEmpty();
        return new InvoiceElidedLabel(blank ? translate(QStringLiteral("点击输入")) : *text, blank, this);
    };
    invoiceEditRow(detailRows_, translate(QStringLiteral("发票号码")), textValue(inv.number),
                   [self] {
                       if (self) {
                           QCoro::Task<> editing = self->editText(false);
                           Q_UNUSED(editing);
                       }
                   },
                   QStringLiteral("invoiceNumberRow"));
    invoiceEditRow(detailRows_, translate(QStringLiteral("纳税人识别号")), textValue(inv.taxNumber),
                   [self] {
                       if (self) {
                           QCoro::Task<> editing = self->editText(true);
                           Q_UNUSED(editing);
                       }
                   },
                   QStringLiteral("invoiceTaxNumberRow"));
    const QStringList files = inv.fileUrls();
    // The upload area and the strip are opposites: exactly one of them is shown.
    emptyAttachments_->setVisible(files.isEmpty());
    attachments_->parentWidget()->setVisible(!files.isEmpty());
    attachments_->setEntries(files, c->pickedLocalPaths());

    PageKit::clearLayout(linkRows_);
    const std::optional<CommonGroupBean> group = c->reimburseGroup();
    invoiceEditRow(linkRows_, translate(QStringLiteral("报销项目")),
                   new InvoiceElidedLabel(group ? group->name : translate(QStringLiteral("(选填)")),
                                          !group, this),
                   tap(&InvoiceEditPage::chooseGroup), QStringLiteral("invoiceGroupRow"));

    // The linked bill follows its row; a new subscription only when the link changed.
    if (!billShown_ || shownBillId_ != inv.billId) {
        // Needed for the first run: with no linked bill, `shownBillId_` and `inv.billId` are both
        // none and compare equal, and the bill row would not be built at all.
        billShown_ = true;
        shownBillId_ = inv.billId;
        // The old query goes before the row is cleared, so a late answer about the previous bill
        // cannot fill the row of the new one.
        billQuery_.reset();
        // Shows the row as unlinked until the query delivers; it also stays that way if there is
        // no bill or the query cannot be made.
        rebuildBill(std::nullopt);
        try {
            billQuery_ = c->linkedBill();
        } catch (const std::exception &error) {
            // A failure costs only the bill's details. `shownBillId_` is already set, so later
            // redraws do not try again until the link changes.
            logError(QStringLiteral("invoice linked bill"), error);
        }
        if (billQuery_) {
            billQuery_->listen(this, [self](const std::optional<BillBean> &bill) {
                if (self)
                    self->rebuildBill(bill);
            });
        }
    }
}

// Runs on its own when the bill changes and touches `billRows_` only, so an edit to the bill
// leaves the other rows alone. None means no link, no answer yet, or a bill the query does not
// find.
void InvoiceEditPage::rebuildBill(const std::optional<BillBean> &bill)
{
    QPointer<InvoiceEditPage> self(this);
    PageKit::clearLayout(billRows_);
    const auto choose = [self] {
        if (self) {
            QCoro::Task<> choosing = self->chooseBill();
            Q_UNUSED(choosing);
        }
    };
    // With a bill, the trailing side is an empty widget, because the bill is listed in full
    // beneath the row; without one it shows the prompt. The tap opens the same choice either way.
    invoiceEditRow(billRows_, translate(QStringLiteral("关联账单")),
                   bill ? static_cast<QWidget *>(new QWidget)
                        : static_cast<QWidget *>(new InvoiceElidedLabel(translate(QStringLiteral("(选填)")), true, this)),
                   choose, QStringLiteral("invoiceBillRow"));
    if (bill) {
        auto *rows = new BillRowsView(NormalBillCardOptions::fromProfile());
        rows->setObjectName(QStringLiteral("invoiceLinkedBill"));
        rows->setBills({*bill});
        billRows_->addWidget(rows);
    }
}

// Labels come first and buttons after them, so the order is not the one on screen. `isVisibleTo`
// asks whether a widget would show if the page did, so this also works before the page is on
// screen. A value cut to fit is returned as cut.
QStringList InvoiceEditPage::rowTexts() const
{
    QStringList texts;
    for (const QLabel *label : findChildren<QLabel *>()) {
        if (label->isVisibleTo(this) && !label->text().isEmpty())
            texts << label->text();
    }
    for (const QPushButton *button : findChildren<QPushButton *>()) {
        if (button->isVisibleTo(this) && !button->text().isEmpty())
            texts << button->text();
    }
    return texts;
}

// The stack's callback takes no argument, so `result` reaches the caller only through a route or a
// dialog. Callers must touch nothing of the page afterwards, as it may be closing.
void InvoiceEditPage::closeWithResult(const QVariant &result)
{
    if (onClose_) {
        onClose_();
        return;
    }
    if (!ResponsiveNavigator::popRoute(this, result))
        closeZyDialog(this, result);
}

QCoro::Task<> InvoiceEditPage::saveAndClose()
{
    // `busy_` stays set while the save is suspended, so a second tap, on the bar or on the lower
    // button, does not store the invoice twice.
    if (busy_ || !ensureRecordPresent(this))
        co_return;
    busy_ = true;
    QPointer<InvoiceEditPage> self(this);
    const std::optional<InvoiceBean> saved = co_await controller_->save(this);
    if (!self)
        co_return;
    // Cleared before the result is looked at: a refused save returns none, the page stays open and
    // the user can correct the entry and try again.
    busy_ = false;
    if (saved)
        closeWithResult(QVariant::fromValue(*saved));
}

QCoro::Task<> InvoiceEditPage::deleteAndClose()
{
    // Shares `busy_` with saving, so the two cannot overlap. If nothing was deleted, the page
    // stays open.
    if (busy_)
        co_return;
    busy_ = true;
    QPointer<InvoiceEditPage> self(this);
    const std::optional<QVariantMap> result = co_await controller_->remove();
    if (!self)
        co_return;
    busy_ = false;
    if (result)
        closeWithResult(*result);
}

QCoro::Task<> InvoiceEditPage::editAmount()
{
    QPointer<InvoiceEditPage> self(this);
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("金额"));
    request.placeholder = translate(QStringLiteral("点击输入..."));
    request.def = controller_->invoice.get().amount;
    const std::optional<double> value = co_await showNumberDialog(request);
    // A closed dialog gives none and leaves the amount as it was. `controller_` belongs to the
    // page, so `self` has to be tested before it is read; the other steps do the same.
    if (self && value)
        controller_->updateAmount(*value);
}

QCoro::Task<> InvoiceEditPage::editDate()
{
    QPointer<InvoiceEditPage> self(this);
    const std::optional<QDateTime> chosen
        = co_await DatePickerSheet::show(this, controller_->invoice.get().invoiceTime.value_or(Clock::now()), true, true);
    if (self && chosen)
        controller_->updateInvoiceTime(*chosen);
}

QCoro::Task<> InvoiceEditPage::editText(bool taxNumber)
{
    QPointer<InvoiceEditPage> self(this);
    TextFieldDialogOptions options;
    // This reference is used only up to the dialog; the answer goes through the controller, which
    // may hold other values by then.
    const InvoiceBean &inv = controller_->invoice.get();
    options.defaultText = (taxNumber ? inv.taxNumber : inv.number).value_or(QString());
    const std::optional<QString> text = co_await showTextFieldDialog(
        translate(taxNumber ? QStringLiteral("纳税人识别号") : QStringLiteral("发票号码")),
        translate(QStringLiteral("点击输入...")), options);
    // None means the dialog was dismissed and nothing changes; an empty text is an answer and
    // empties the field.
    if (!self || !text)
        co_return;
    if (taxNumber)
        controller_->updateTaxNumber(*text);
    else
        controller_->updateNumber(*text);
}

QCoro::Task<> InvoiceEditPage::chooseMerchant()
{
    QPointer<InvoiceEditPage> self(this);
    const std::optional<CommonGroupBean> chosen = co_await MerchantChooseSheet::show(this, controller_->invoice.get().merchantId);
    // A choice that carries no id clears the merchant, while closing the sheet leaves it alone.
    if (self && chosen)
        controller_->updateMerchantId(chosen->cmgid);
}

QCoro::Task<> InvoiceEditPage::chooseGroup()
{
    QPointer<InvoiceEditPage> self(this);
    const std::optional<CommonGroupBean> chosen
        = co_await ReimburseGroupSheet::show(this, controller_->invoice.get().rgId, true);
    // `chosen` is passed on untested because `applyGroupChoice` itself tells a closed sheet from
    // the choice of no project.
    if (self)
        controller_->applyGroupChoice(chosen);
}

QCoro::Task<> InvoiceEditPage::chooseBill()
{
    QPointer<InvoiceEditPage> self(this);
    const auto item = [](const char *title, int value) {
        return QVariantMap {{QStringLiteral("title"), translate(QString::fromUtf8(title))}, {QStringLiteral("value"), value}};
    };
    QVariantMap unlink = item("取消关联", 3);
    unlink.insert(QStringLiteral("color"), QColor(0xE5, 0x39, 0x35));
    const QVariantList items {item("新建账单", 1), item("选择已有账单", 2), unlink};
    const std::optional<QVariant> answer = co_await showActionSheetDialog(this, translate(QStringLiteral("关联账单")), items);
    if (!self || !answer)
        co_return;
    // Read after the sheet has closed, so the new bill starts from the values the invoice has now.
    const InvoiceBean inv = controller_->invoice.get();
    switch (answer->toInt()) {
    case 1: {
        // The new bill starts as an expense with the invoice's amount and creation time. A new
        // invoice has no id yet, so `initialInvoiceId` is then none and the link is made by
        // `applyNewBill`.
        BillEditPageArgs args;
        BillBean bill;
        bill.amount = inv.amount;
        bill.billTime = inv.createTime;
        bill.income = BillKind::expense;
        args.bill = bill;
        args.pinIncome = true;
        args.initialInvoiceId = inv.invId;
        const std::optional<BillBean> saved = co_await BillEditPage::show(this, args);
        if (self)
            controller_->applyNewBill(saved);
        break;
    }
    case 2: {
        // Offers expenses from each local book that has an id, not just from one book. Unlike a
        // newly created bill, a picked one sets only the link and leaves the invoice's amount as
        // it is.
        BillQueryFilter filter;
        for (const BillBookBean &book : BookManager::instance().localBooks()) {
            if (book.bid)
                filter.bids.append(*book.bid);
        }
        filter.income = BillKind::expense;
        filter.includeSubType = true;
        filter.chartIncomeList = false;
        const std::optional<BillBean> picked = co_await SelectBillSheet::show(filter);
        if (self && picked && picked->rid)
            controller_->updateBillId(picked->rid);
        break;
    }
    case 3:
        // Only the link is removed; an amount taken over from the bill stays.
        controller_->updateBillId(std::nullopt);
        break;
    default:
        break;
    }
}

QCoro::Task<> InvoiceEditPage::openSingleInvoiceOcrSheet()
{
    // One recognition at a time: a second click while the picker or the dialog is open does
    // nothing.
    if (recognizing_)
        co_return;
    recognizing_ = true;
    QPointer<InvoiceEditPage> self(this);
    // Lives in the coroutine's frame and so runs at every exit, the early returns included. The
    // page may be gone by then, hence the test before the flag is written.
    const auto done = qScopeGuard([self] {
        if (self)
            self->recognizing_ = false;
    });
    FilePickerOptions options;
    options.allowedExtensions = InvoiceFileOcrDialog::fileExtensions();
    std::optional<QStringList> picked;
    try {
        picked = co_await PlatformRegistry::instance().get<FilePicker>().pickFiles(options);
    } catch (const std::exception &error) {
        logError(QStringLiteral("invoice attachment"), error);
        co_return;
    }
    if (!self || !picked || picked->isEmpty() || picked->constFirst().isEmpty())
        co_return;
    const InvoiceBean &inv = controller_->invoice.get();
    // The invoice's own date wins, then its creation time, then now. An invoice created on the 3rd
    // and dated the 1st offers the 1st.
    const QDateTime date = inv.invoiceTime ? *inv.invoiceTime : inv.createTime.value_or(Clock::now());
    InvoiceFileOcrDialog::Inputs inputs;
    inputs.defaultDate = date;
    inputs.initialFilePath = picked->constFirst();
    const std::optional<InvoiceOcrSheetResult> result = co_await InvoiceFileOcrDialog::show(this, inputs);
    // All recognised values, the file among them, arrive as one change, so the page redraws once.
    if (self && result)
        controller_->applyOcrSheetResult(*result);
}

void InvoiceEditPage::keyPressEvent(QKeyEvent *event)
{
    // In a dialog Escape dismisses the dialog; a page of the stack leaves.
    if (event->key() == Qt::Key_Escape && onClose_) {
        // Return right after the callback, since it may close this page. Without a callback Escape
        // goes to the base class, which ignores it and so passes it up to the dialog.
        onClose_();
        return;
    }
    QWidget::keyPressEvent(event);
}
