/*
 * Builds the editor dialog for a shopping entry: name and remark fields, a type picker, photos or
 * a linked bill, and a bar of chips with the save button. The controller's `entry` is the one
 * shared state. Every chooser and field writes a changed copy into it, and the listener set up in
 * the constructor answers with refresh(), which redraws all that depends on the entry except the
 * two text fields. The linked bill follows a watched query of its own, renewed by
 * followLinkedBill() when the bill id changes. save() closes the dialog only once the controller
 * has written the entry.
 */
#include "features/functions/shopping/shopping_edit_sheet.h"
#include "widgets/page_kit/clear_layout.h"
#include "widgets/page_kit/page_body.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/beans/shopping_records.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/shopping/shoping_quantity_sheet.h"
#include "features/functions/shopping/shopping_bill_template_sheet.h"
#include "features/functions/shopping/shopping_chip.h"
#include "features/functions/shopping/shopping_controller.h"
#include "features/functions/shopping/shopping_edit_controller.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_card/bill_row_painter.h"
#include "widgets/bill_card/normal_bill_card.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/pull_down_menu.h"
#include "widgets/pull_down_menu_custom_item.h"
#include "widgets/record_presence_watch.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The height follows the text up to three lines, while the line limit itself is kept as a property
// for limitShoppingLines(). With a line spacing of 16 and a limit of 100, the field is between 28
// and 60 pixels high and scrolls beyond that.
QPlainTextEdit *shoppingTextField(const QString &hint, int lines, const QString &name)
{
    auto *field = new QPlainTextEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setFrameShape(QFrame::NoFrame);
    // Tab moves on to the next control instead of putting a tab character into the text.
    field->setTabChangesFocus(true);
    const int lineHeight = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(lineHeight + 12);
    field->setMaximumHeight(lineHeight * std::min(lines, 3) + 12);
    field->setProperty("maxLines", lines);
    return field;
}

// Keeps at most `lines` lines in the field.
void limitShoppingLines(QPlainTextEdit *field)
{
    // Runs from textChanged, and setPlainText() raises that signal again. The nested run finds the
    // text within the limit and stops, so this ends after one extra round. With a limit of 3, "a",
    // "b", "c", "d" on four lines becomes the first three.
    const int lines = field->property("maxLines").toInt();
    QString text = field->toPlainText();
    const QStringList parts = text.split(u'\n');
    if (lines > 0 && parts.size() > lines) {
        field->setPlainText(parts.mid(0, lines).join(u'\n'));
        // setPlainText() puts the cursor at the start, so without this the next typed character
        // would land before the text.
        field->moveCursor(QTextCursor::End);
    }
}

} // namespace

// A clickable and focusable row that draws one bill as a card. It only reports `tapped`; what
// opens is up to the sheet that connects to it.
ShoppingLinkedBillRow::ShoppingLinkedBillRow(const BillBean &bill, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ShoppingLinkedBillRow"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    NormalBillCardOptions options;
    options.groupEnable = false;
    card_ = std::make_unique<NormalBillCard>(bill, options);
    setAccessibleName(translate(QStringLiteral("关联账单")));
}

ShoppingLinkedBillRow::~ShoppingLinkedBillRow() = default;

QSize ShoppingLinkedBillRow::sizeHint() const
{
    // Measures at 300 pixels at least, since the width may still be small before the first layout.
    // Rounding up keeps the last fraction of a pixel from being cut off: 55.2 becomes 56.
    return QSize(300, int(std::ceil(BillRowPainter::height(*card_, std::max(width(), 300), this))));
}

bool ShoppingLinkedBillRow::hasHeightForWidth() const
{
    // Makes layouts ask heightForWidth(), so the row's height can change with the width it is
    // given.
    return true;
}

int ShoppingLinkedBillRow::heightForWidth(int width) const
{
    return int(std::ceil(BillRowPainter::height(*card_, width, this)));
}

void ShoppingLinkedBillRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset centres the outline on whole pixels. The same path serves as the
    // background and, further down, as the focus ring.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(box, ZyContextExtensions::secondaryBackgroundColor(this));
    BillRowPaintState state;
    state.hovered = underMouse();
    // Drawn after the background and before the focus ring, so that the card covers the one and
    // the ring stays visible on top.
    BillRowPainter::paint(painter, QRectF(rect()), *card_, state, this);
    if (hasFocus()) {
        painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
        painter.drawPath(box);
    }
}

void ShoppingLinkedBillRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The button must come up inside the row: dragging off it before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void ShoppingLinkedBillRow::keyPressEvent(QKeyEvent *event)
{
    // Gives keyboard users the same action as a click. Other keys go to the base class, so they
    // can travel on to the parent widgets.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Joins the parts that are set. Price 2.5 and quantity 3 without a unit give the price label with
// 2.5, then ", ×3". A unit alone adds nothing, as it is only written behind a quantity. With
// neither price nor quantity the result is empty, which refresh() takes as the sign to mute the
// chip.
QString ShoppingEditSheet::priceChipTitle(const ShoppingBean &entry)
{
    QStringList parts;
    if (entry.price)
        parts.append(translate(QStringLiteral("单价")) + NumExtension::toStringAsFixedWithoutZero(*entry.price, 3));
    if (entry.quantity)
        parts.append(u'×' + NumExtension::toStringAsFixedWithoutZero(*entry.quantity, 6)
                     + (entry.unit ? translate(*entry.unit) : QString()));
    return parts.join(QStringLiteral(", "));
}

// The controller gets the sheet as its context, not as its QObject parent, so the unique_ptr
// remains its only owner.
ShoppingEditSheet::ShoppingEditSheet(ShoppingBean entry, QWidget *parent)
    : QWidget(parent)
    , controller_(std::make_unique<ShoppingEditController>(std::move(entry), this))
{
    setObjectName(QStringLiteral("ShoppingEditSheet"));
    // Only a stored entry has a row whose presence can be watched; a new one has no sid yet.
    if (const std::optional<qint64> sid = controller_->entry.get().sid)
        RecordPresenceWatch::attach(this, {QStringLiteral("shopping"), QStringLiteral("sid"), *sid, {}, {}});
    // Has to run before the fields are built, because they are filled from nameText and
    // remarkText, which this sets.
    controller_->init();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 8, 16, 12);
    column->setSpacing(10);

    auto *inputRow = new QHBoxLayout;
    auto *picker = new QPushButton;
    picker->setObjectName(QStringLiteral("ShoppingTypePicker"));
    picker->setFlat(true);
    picker->setCursor(Qt::PointingHandCursor);
    picker->setFixedSize(64, 64);
    picker->setStyleSheet(QStringLiteral("QPushButton { border: none; } QPushButton:focus { border: 1px solid palette(highlight); border-radius: 6px; }"));
    auto *pickerColumn = new QVBoxLayout(picker);
    pickerColumn->setContentsMargins(2, 2, 2, 2);
    pickerColumn->setSpacing(2);
    connect(picker, &QPushButton::clicked, this, [this] {
        // A QCoro task starts running when called and goes on after its handle is dropped, so the
        // click handler need not wait for the chooser. The other chips start their coroutines in
        // the same way.
        QCoro::Task<> choosing = chooseType();
        Q_UNUSED(choosing);
    });
    typePicker_ = picker;
    inputRow->addWidget(picker, 0, Qt::AlignTop);
    auto *divider = new QFrame;
    divider->setFixedSize(1, 40);
    divider->setStyleSheet(QStringLiteral("background: rgba(128,128,128,80);"));
    typeDivider_ = divider;
    inputRow->addWidget(divider, 0, Qt::AlignTop);
    auto *fields = new QVBoxLayout;
    nameField_ = shoppingTextField(translate(QStringLiteral("准备买什么？")), 3, QStringLiteral("ShoppingNameField"));
    nameField_->setPlainText(controller_->nameText);
    // A stored entry may have a remark of up to 100 lines, a new one 3. The visible height is
    // capped at three lines in both cases.
    remarkField_ = shoppingTextField(translate(QStringLiteral("备注")), controller_->isModify() ? 100 : 3,
                                     QStringLiteral("ShoppingRemarkField"));
    remarkField_->setPlainText(controller_->remarkText);
    // Connected after the first setPlainText(), so filling the fields does not count as an edit.
    connect(nameField_, &QPlainTextEdit::textChanged, this, [this] {
        limitShoppingLines(nameField_);
        // Reads the field again after the limit was applied, so the controller gets the shortened
        // text and not the one that was typed.
        controller_->setName(nameField_->toPlainText());
    });
    connect(remarkField_, &QPlainTextEdit::textChanged, this, [this] {
        limitShoppingLines(remarkField_);
        controller_->setRemark(remarkField_->toPlainText());
    });
    fields->addWidget(nameField_);
    fields->addWidget(remarkField_);
    inputRow->addLayout(fields, 1);
    column->addLayout(inputRow);

    photosCard_ = new QFrame;
    photosCard_->setObjectName(QStringLiteral("ShoppingPhotosCard"));
    photosLayout_ = new QVBoxLayout(photosCard_);
    photosLayout_->setContentsMargins(8, 8, 8, 8);
    column->addWidget(photosCard_);

    linkedBill_ = new QWidget;
    linkedBill_->setObjectName(QStringLiteral("ShoppingLinkedBill"));
    linkedLayout_ = new QVBoxLayout(linkedBill_);
    linkedLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(linkedBill_);
    column->addStretch();
    // Only the part above scrolls. The bar with the chips and the save button goes into the outer
    // layout and stays in view however long the content grows.
    auto *scroll = PageKit::plainScroll(inner);
    outer->addWidget(scroll, 1);

    auto *bar = new QWidget;
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 6, 16, 12);
    auto *chips = new QWidget;
    auto *wrap = new WrapLayout(chips, 8, 8);
    wrap->setContentsMargins(0, 0, 0, 0);
    priorityChip_ = new ShoppingChip(QString());
    priorityChip_->setObjectName(QStringLiteral("ShoppingPriorityChip"));
    priorityChip_->setIcon(AppIcon::flag);
    priorityChip_->setAccessibleName(translate(QStringLiteral("优先级")));
    connect(priorityChip_, &QAbstractButton::clicked, this, [this] { openPriorityMenu(); });
    // Has no accessible name here because refresh() sets it to the name of the list.
    groupChip_ = new ShoppingChip(QString());
    groupChip_->setObjectName(QStringLiteral("ShoppingGroupChip"));
    groupChip_->setIcon(AppIcon::folder);
    connect(groupChip_, &QAbstractButton::clicked, this, [this] {
        QCoro::Task<> choosing = chooseGroup();
        Q_UNUSED(choosing);
    });
    priceChip_ = new ShoppingChip(QString());
    priceChip_->setObjectName(QStringLiteral("ShoppingPriceChip"));
    priceChip_->setIcon(AppIcon::attachMoney);
    priceChip_->setAccessibleName(translate(QStringLiteral("商品详情")));
    connect(priceChip_, &QAbstractButton::clicked, this, [this] {
        QCoro::Task<> editing = editQuantity();
        Q_UNUSED(editing);
    });
    templateChip_ = new ShoppingChip(QString());
    templateChip_->setObjectName(QStringLiteral("ShoppingTemplateChip"));
    templateChip_->setIcon(AppIcon::receipt);
    templateChip_->setAccessibleName(translate(QStringLiteral("预设账单")));
    connect(templateChip_, &QAbstractButton::clicked, this, [this] {
        QCoro::Task<> editing = editTemplate();
        Q_UNUSED(editing);
    });
    for (ShoppingChip *chip : {priorityChip_, groupChip_, priceChip_, templateChip_})
        wrap->addWidget(chip);
    barRow->addWidget(chips, 1);
    ZyIconButtonOptions saveOptions;
    saveOptions.key = QStringLiteral("ShoppingSave");
    auto *saveButton = new ZyIconButton(AppIcon::check, [this] { save(); }, saveOptions);
    saveButton->setObjectName(QStringLiteral("ShoppingSaveButton"));
    saveButton->setAccessibleName(translate(QStringLiteral("保存")));
    saveButton_ = saveButton;
    barRow->addWidget(saveButton, 0, Qt::AlignBottom);
    outer->addWidget(bar);

    // Follows controller_->init() and the building of all widgets, since refresh() touches every
    // one of them. The direct call then shows the starting entry.
    controller_->entry.listen(this, [this](const ShoppingBean &) { refresh(); });
    refresh();
    // A new entry starts with typing the name; an existing one opens without taking the focus
    // there.
    if (!controller_->isModify())
        nameField_->setFocus();
}

ShoppingEditSheet::~ShoppingEditSheet() = default;

// Runs for every change of the entry, so also for each typed character. It leaves the name and
// remark fields alone: writing to them here would move the cursor and raise textChanged again.
void ShoppingEditSheet::refresh()
{
    const ShoppingBean &entry = controller_->entry.get();
    const bool attached = controller_->isAttached();
    typePicker_->setVisible(!attached);
    typeDivider_->setVisible(!attached);
    // An attached entry hides the picker, so its content is left as it was. It is rebuilt by the
    // next refresh() that finds the entry without a bill, for example after the linked bill was
    // deleted.
    if (!attached) {
        QLayout *pickerColumn = typePicker_->layout();
        PageKit::clearLayout(pickerColumn);
        std::optional<BillTypeBean> type;
        if (entry.tid) {
            const BillTypeBean found = BillTypeManager::instance().typeOfTid(*entry.tid);
            // The lookup returns a bean in any case, so the id is compared to see whether it is
            // the type asked for. If not, the question mark is shown as if no type were chosen.
            if (found.tid == entry.tid)
                type = found;
        }
        QLabel *name = nullptr;
        if (type) {
            BillTypeIconOptions options;
            options.type = *type;
            options.size = 32;
            pickerColumn->addWidget(new BillTypeIcon(options));
            name = new QLabel(translate(type->name.value_or(QString())));
            ThemeFollow::setStyleSheet(name, [=](const QWidget *place) {
                return QStringLiteral("color: %1;").arg(ZyContextExtensions::color87(place).name(QColor::HexArgb));
            });
        } else {
            auto *question = new QLabel;
            question->setAlignment(Qt::AlignCenter);
            QPixmap picture = QPixmap::fromImage(
                AssetPicture::image(QStringLiteral("assets/images/question.png"), QSize(64, 64)));
            // Asked for at 64 pixels and shown at a ratio of 2, the picture takes up 32 logical
            // pixels, the size of the type icon in the other branch, and stays sharp on dense
            // screens.
            picture.setDevicePixelRatio(2);
            question->setPixmap(picture);
            question->setFixedHeight(34);
            pickerColumn->addWidget(question);
            name = new QLabel(translate(QStringLiteral("预选分类")));
            ThemeFollow::setStyleSheet(name, [=](const QWidget *place) {
                return QStringLiteral("color: %1;").arg(ZyContextExtensions::color54(place).name(QColor::HexArgb));
            });
        }
        name->setAlignment(Qt::AlignCenter);
        QFont small = name->font();
        small.setPixelSize(11);
        name->setFont(small);
        pickerColumn->addWidget(name);
        typePicker_->setAccessibleName(name->text());
    }

    PageKit::clearLayout(photosLayout_);
    const bool photos = controller_->showPhotos();
    photosCard_->setVisible(photos);
    if (photos)
        photosLayout_->addWidget(new BillPhotoPreview(ShoppingRecords::templateBill(entry).photoUrls(), 60));

    priorityChip_->setColor(highColor(entry.high));
    const std::optional<CommonGroupBean> group = CommonGroupManager::instance().groupOf(entry.cmgid);
    // An entry without a list, or with one that cannot be found, is shown under the default list's
    // name.
    groupChip_->setText(group ? group->name : translate(QStringLiteral("默认")));
    groupChip_->setAccessibleName(groupChip_->text());
    groupChip_->setColor(entry.cmgid ? ZyContextExtensions::color87(this) : ZyContextExtensions::color54(this));
    // The chip's width depends on its text, so the wrap layout has to be told to place the chips
    // anew.
    groupChip_->updateGeometry();
    const QString price = priceChipTitle(entry);
    priceChip_->setText(price);
    priceChip_->setColor(price.isEmpty() ? ZyContextExtensions::color54(this) : ZyContextExtensions::color87(this));
    priceChip_->updateGeometry();
    templateChip_->setColor(ShoppingRecords::isBillSetted(entry) ? ZyContextExtensions::color87(this)
                                                                 : ZyContextExtensions::color54(this));
    followLinkedBill();
}

void ShoppingEditSheet::followLinkedBill()
{
    // Gives none for an entry that is not attached, so one comparison covers a new link, another
    // link and a removed one.
    const std::optional<qint64> rid = controller_->isAttached() ? controller_->entry.get().rid : std::nullopt;
    // refresh() calls this on every change, and starting a new query each time would rebuild the
    // bill row with every typed character. With the same id and a running query, or no id at all,
    // there is nothing to do.
    if (rid == followedRid_ && (billQuery_ || !rid))
        return;
    followedRid_ = rid;
    // The old query goes before its widgets, so the row of the former bill is not filled in again
    // behind the cleared layout.
    billQuery_.reset();
    PageKit::clearLayout(linkedLayout_);
    linkedBill_->setVisible(false);
    if (!rid)
        return;
    billQuery_ = BillController::instance().billOfAsStream(*rid);
    billQuery_->listen(this, [this, rid](const std::optional<BillBean> &bill) {
        // Each result rebuilds the header and the row from nothing, so an edit to the bill shows
        // up here as well. A result without a bill, as after its deletion, hides the whole block.
        PageKit::clearLayout(linkedLayout_);
        linkedBill_->setVisible(bill.has_value());
        if (!bill)
            return;
        auto *header = new QHBoxLayout;
        header->addWidget(new QLabel(translate(QStringLiteral("关联账单"))));
        header->addStretch();
        ZyIconButtonOptions red;
        red.key = QStringLiteral("ShoppingDeleteLinkedBill");
        // The value has no alpha part; QColor takes it as fully opaque.
        red.color = QColor(0xF44336);
        auto *remove = new ZyIconButton(AppIcon::deleteOutline, [this] {
            // Once the bill is deleted and the entry written, the controller replaces `entry`, and
            // refresh() comes back here without an id and drops the query.
            QCoro::Task<> deleting = controller_->deleteAttachBill();
            Q_UNUSED(deleting);
        }, red);
        remove->setObjectName(QStringLiteral("ShoppingDeleteLinkedBill"));
        remove->setAccessibleName(translate(QStringLiteral("删除")));
        header->addWidget(remove);
        auto *headerBox = new QWidget;
        headerBox->setLayout(header);
        linkedLayout_->addWidget(headerBox);
        // The result is const, so a copy is made for loadAll() to fill before the row measures and
        // paints it.
        BillBean shown = *bill;
        shown.loadAll();
        auto *row = new ShoppingLinkedBillRow(shown);
        connect(row, &ShoppingLinkedBillRow::tapped, this, [this, rid] {
            QCoro::Task<> opening = BillDetailSheet::show(this, *rid);
            Q_UNUSED(opening);
        });
        linkedLayout_->addWidget(row);
    });
}

QCoro::Task<> ShoppingEditSheet::chooseType()
{
    // The sheet, and the controller with it, can be destroyed while a chooser is open. Each
    // coroutine below therefore tests such a pointer after its wait, before it touches a member.
    const QPointer<ShoppingEditSheet> self = this;
    const std::optional<BillTypeBean> type =
        co_await BillTypeChooseSheet::show(this, 2, std::nullopt, false, controller_->entry.get().tid);
    if (!self)
        co_return;
    // Read again after the wait, so that changes made to the entry in the meantime are not
    // overwritten by an older copy.
    ShoppingBean edited = controller_->entry.get();
    // Closing the chooser clears the preselected type.
    edited.tid = type ? type->tid : std::nullopt;
    controller_->entry.replace(edited);
}

QCoro::Task<> ShoppingEditSheet::chooseGroup()
{
    const QPointer<ShoppingEditSheet> self = this;
    const std::optional<ShoppingGroup> chosen =
        co_await ShoppingController::chooseGroup(this, controller_->entry.get().cmgid, std::nullopt);
    // Dismissing this chooser leaves the list as it was, unlike chooseType(), where closing clears
    // the type.
    if (!self || !chosen)
        co_return;
    ShoppingBean edited = controller_->entry.get();
    edited.cmgid = chosen->group().cmgid;
    controller_->entry.replace(edited);
}

QCoro::Task<> ShoppingEditSheet::editQuantity()
{
    const QPointer<ShoppingEditSheet> self = this;
    const std::optional<ShoppingBean> edited = co_await ShopingQuantitySheet::show(this, controller_->entry.get());
    if (!self || !edited)
        co_return;
    // Takes over just the three values the quantity sheet is for. The returned bean started as a
    // copy from before the wait, and using it whole would bring back its older name, list or
    // priority.
    ShoppingBean entry = controller_->entry.get();
    entry.price = edited->price;
    entry.quantity = edited->quantity;
    entry.unit = edited->unit;
    controller_->entry.replace(entry);
}

QCoro::Task<> ShoppingEditSheet::editTemplate()
{
    const QPointer<ShoppingEditSheet> self = this;
    // The sheet works on the template bill and on the controller's picture session. That session
    // outlives it, since the pictures are only settled when the entry is saved.
    const std::optional<BillBean> bill = co_await ShoppingBillTemplateSheet::show(
        this, ShoppingRecords::templateBill(controller_->entry.get()), controller_->images());
    if (!self || !bill)
        co_return;
    controller_->setTemplate(*bill);
}

void ShoppingEditSheet::openPriorityMenu()
{
    // The menu's callbacks may run after the sheet is gone, so they hold a guarded pointer and not
    // `this`.
    QPointer<ShoppingEditSheet> self(this);
    PullDownMenu::open(priorityChip_, [self](PullDownMenu *menu) -> QList<QWidget *> {
        QList<QWidget *> entries;
        // Four entries, for the priorities 0 to 3. The chosen value goes through replace(), and
        // refresh() then recolours the chip.
        for (qint64 high = 0; high <= 3; ++high) {
            entries.append(shoppingPriorityEntry(menu, high, [self, high] {
                if (!self)
                    return;
                ShoppingBean edited = self->controller_->entry.get();
                edited.high = high;
                self->controller_->entry.replace(edited);
            }));
        }
        return entries;
    });
}

bool ShoppingEditSheet::save()
{
    // The order matters: the presence check comes first, so an entry that fails it is never handed
    // to onSave(). If either one fails the dialog stays open with the edits.
    if (!ensureRecordPresent(this) || !controller_->onSave())
        return false;
    closeZyDialog(this, true);
    return true;
}

void ShoppingEditSheet::keyPressEvent(QKeyEvent *event)
{
    // Plain Enter is left alone because the fields take several lines; together with Ctrl it
    // saves, on the main keys and the number pad alike.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        save();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<> ShoppingEditSheet::show(QWidget *context, ShoppingBean entry, std::optional<QString> title)
{
    // Read before the entry is moved into the sheet, and used for the default title only: a
    // caller's own title takes its place.
    const bool stored = entry.sid.has_value();
    auto *sheet = new ShoppingEditSheet(std::move(entry));
    ZyDialogOptions options;
    options.title = title.value_or(translate(stored ? QStringLiteral("编辑待办") : QStringLiteral("添加待办")));
    ZyDialogStyle style;
    // No padding from the dialog, because the sheet sets its own margins around the content and
    // the bar.
    style.bodyPadding = QMargins();
    options.contentDialogStyle = style;
    co_await showZyDialog(context, sheet, std::move(options));
}
