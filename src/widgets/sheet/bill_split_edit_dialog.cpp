/*
 * Edits one part of a split bill, or the parent bill itself, in a dialog with its own keypad. The
 * controller holds the edited copy in an observable; the keypad, type chooser, parameter strip and
 * remark history all write to that copy, and its listeners redraw the dialog. Saving checks the
 * input, uploads photos, writes the bill and hands the result back to the caller of show. The
 * keypad and remark field borrow objects owned by the controller, so they must be destroyed before
 * it. Code that resumes after a wait or timer first checks that its object still exists.
 */
#include "widgets/sheet/bill_split_edit_dialog.h"
#include "widgets/theme_follow.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/amount_expression.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/timer_source.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/bill_split_writes.h"
#include "core/managers/bill_type_manager.h"
#include "platform/haptics.h"
#include "widgets/animation/shaker_box.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/bill_card/bill_row_painter.h"
#include "widgets/bill_keyboard_widget.h"
#include "widgets/bill_remark_match_overlay.h"
#include "widgets/bill_split_params_widget.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/full_screen_input_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_node.h"
#include "widgets/focus_ring.h"
#include "widgets/sheet/bill_type_choose_sheet.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_field.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

BillSplitEditServices defaultSplitEditServices()
{
    BillSplitEditServices services;
    services.chooseType
        = [](QWidget *context, int income, qint64 bid) { return BillTypeChooseSheet::show(context, income, bid); };
    services.editRemark = [](QWidget *context, QString text, QString hint) {
        return FullscreenInputDialog::show(context, std::move(text), std::move(hint));
    };
    return services;
}

// True for empty text as well, so callers that care must test for emptiness themselves. A decimal
// point or an operator makes it false.
bool isDigitsOnly(const QString &text)
{
    for (const QChar character : text) {
        if (!character.isDigit())
            return false;
    }
    return true;
}

QFont splitFont(const QWidget *place, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = place->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

// The part's type, or the question mark before one is chosen; a tap opens
// the type chooser.
class SplitTypeIconButton : public QAbstractButton
{
public:
    explicit SplitTypeIconButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("billSplitTypeIcon"));
        setFixedSize(48, 48);
        setCursor(Qt::PointingHandCursor);
        // Lets both a click and the Tab key focus the icon; paintEvent then has to draw the focus
        // ring itself, as it replaces the base painting entirely.
        setFocusPolicy(Qt::StrongFocus);
    }

    void setType(std::optional<BillTypeBean> type)
    {
        type_ = std::move(type);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!type_) {
            // The picture is centred in the 48 pixel button: 6 + 36 + 6 = 48.
            AssetPicture::paint(painter, QRectF(6, 6, 36, 36), QStringLiteral("assets/images/question.png"));
        } else {
            BillTypeIconOptions icon;
            icon.type = *type_;
            icon.size = 48;
            BillTypeIcon::paint(painter, QRectF(QPointF(0, 0), BillTypeIcon::outerSize(icon)), icon, this);
        }
        if (hasFocus()) {
            QPainterPath outline;
            // Inset by one pixel on each side so that the ring's line is not clipped at the
            // widget's edge.
            outline.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
            FocusRing::paint(painter, outline, this);
        }
    }

private:
    std::optional<BillTypeBean> type_;
};

// Built on first use and returned by reference, so a replaced entry stays in force for later
// calls. An empty entry turns its action into a no-op: onTypeTapped and runFullscreenEdit both
// test for it.
BillSplitEditServices &BillSplitEditServices::instance()
{
    static BillSplitEditServices services = defaultSplitEditServices();
    return services;
}

// ---- controller ----

BillSplitEditController::BillSplitEditController(std::optional<BillBean> bill, BillBean parent)
    : parentBill_(std::move(parent))
    , remarkFocus_(new FocusNode(this))
    , shakeNotifier_(new ShakeNotifier(this))
{
    // billBeforeEdit_ is set only for a bill passed in. Later code relies on this: maxSplitAmount
    // measures against it, and saving takes the earlier photos from it. A new part starts with
    // just the parent's income kind and time; onInit copies the rest.
    if (bill) {
        editingBill_.replace(*bill);
        initialCanReimbursement_ = bill->canReimbursement;
        billBeforeEdit_ = bill->copy();
    } else {
        BillBean fresh;
        fresh.income = parentBill_.income;
        fresh.billTime = parentBill_.billTime;
        editingBill_.replace(fresh);
    }
    originalAmount_ = parentBill_.realAmount();
}

BillSplitEditController::~BillSplitEditController() = default;

// Completes what the constructor began: fills the remark, reads the family's discount as it stands
// before the edit, then either copies the parent's fields into a new part or loads the amount of
// an existing bill.
void BillSplitEditController::onInit()
{
    connect(remarkFocus_, &FocusNode::focusChanged, this, &BillSplitEditController::onRemarkFocusChanged);
    remark_.setText(editingBill_.get().remark.value_or(QString()));
    // The family is looked up by the parent's rid. When the edited bill is itself the parent, its
    // own rid is used; otherwise the rid comes from parentBill_.
    const std::optional<qint64> familyRid = isParentBill() ? editingBill_.get().rid : parentBill_.rid;
    initialTotalDiscount_ = BillSplitWrites::familyDiscount(familyRid, BillSplitWrites::discountOf(parentBill_));

    BillBean bill = editingBill_.get();
    // A new part inherits these fields from its parent and returns early, leaving the amount and
    // the keypad text as they are. The local copy is replaced as a whole, so listeners see one
    // change instead of one per field.
    if (!bill.rid) {
        bill.bid = parentBill_.bid;
        bill.sBid = parentBill_.sBid;
        bill.billTime = parentBill_.billTime;
        bill.cid = parentBill_.cid;
        bill.currencyCode = parentBill_.currencyCode;
        bill.payCode = parentBill_.payCode;
        bill.baseCode = parentBill_.baseCode;
        bill.exchangerate = parentBill_.exchangerate;
        bill.canReimbursement = parentBill_.canReimbursement;
        bill.reimburseGroup = parentBill_.reimburseGroup;
        editingBill_.replace(bill);
        return;
    }
    // The amount is entered gross, so the observable and the keypad must start from the same
    // figure. The keypad text drops trailing zeros, so 12.50 appears as 12.5.
    const double gross = BillSplitWrites::grossAmount(bill);
    splitAmount_.set(gross);
    keyboard_.express = NumExtension::toStringAsFixedWithoutZero(gross);
}

// The closing signal goes out first: the dialog handles it by deleting the widgets that use this
// controller's focus node and keypad state, while those still exist. Only then is the focus
// handler disconnected.
void BillSplitEditController::onClose()
{
    Q_EMIT closing();
    disconnect(remarkFocus_, nullptr, this, nullptr);
}

void BillSplitEditController::onRemarkFocusChanged(bool hasFocus)
{
    // Typed digits go to the amount again once the remark lets go.
    if (!hasFocus && keyboard_.restoreFocus)
        keyboard_.restoreFocus();
}

bool BillSplitEditController::isModify() const
{
    return editingBill_.get().rid.has_value();
}

bool BillSplitEditController::isParentBill() const
{
    return BillSplitWrites::modeOf(editingBill_.get()) == BillSplitWrites::SplitMode::editParent;
}

// Measures an existing bill by its state before the edit, so amounts typed meanwhile do not shift
// the limit. A new part has no earlier state and uses the edited copy.
double BillSplitEditController::maxSplitAmount() const
{
    return BillSplitWrites::maxSplitAmount(billBeforeEdit_.value_or(editingBill_.get()), parentBill_);
}

// Evaluates the keypad expression, so 12+3 stores 15; text that does not evaluate counts as 0. The
// value is kept both in splitAmount_, which the card shows and saving passes on, and in the bill's
// own amount, and the two must stay equal.
void BillSplitEditController::updateSplitAmount(const QString &text)
{
    const double value = StringExt::calculate(text).value_or(0.0);
    splitAmount_.set(value);
    BillBean bill = editingBill_.get();
    bill.amount = value;
    editingBill_.replace(bill);
}

// Returns a default bean both when no type is chosen and when the tid is unknown to the type
// manager. Callers that must tell these apart look at the bill's tid, as rebuildCard does.
BillTypeBean BillSplitEditController::type() const
{
    const std::optional<qint64> tid = editingBill_.get().tid;
    if (!tid)
        return BillTypeBean();
    return BillTypeManager::instance().typeOf(*tid).value_or(BillTypeBean());
}

QCoro::Task<> BillSplitEditController::onTypeTapped(QWidget *context)
{
    const auto &choose = BillSplitEditServices::instance().chooseType;
    if (!choose)
        co_return;
    QPointer<BillSplitEditController> self(this);
    // Falls back step by step: the edited bill's bid, then the parent's, then 1.
    const qint64 bid = editingBill_.get().bid.value_or(parentBill_.bid.value_or(1));
    const std::optional<BillTypeBean> chosen = co_await choose(context, parentBill_.income, bid);
    if (!self)
        co_return;
    // The bill is read again after the wait rather than before it, so changes made while the
    // chooser was open are not overwritten.
    BillBean bill = editingBill_.get();
    bill.tid = chosen ? chosen->tid : std::nullopt;
    editingBill_.replace(bill);
}

// The feedback comes 250 ms after the error and the red text lasts 1000 ms, so it is red from
// about 250 to 1250 ms. Setting shaking_ makes the dialog redraw the expression, while the
// notifier drives the movement.
void BillSplitEditController::expressShake()
{
    QPointer<BillSplitEditController> self(this);
    TimerSource::current().start(std::chrono::milliseconds(250), this, [self] {
        if (!self)
            return;
        Haptics &haptics = Haptics::current();
        if (haptics.isAvailable())
            haptics.vibrate(500);
        self->shakeNotifier_->notifyListeners();
        self->shaking_.set(true);
        TimerSource::current().start(std::chrono::milliseconds(1000), self, [self] {
            if (self)
                self->shaking_.set(false);
        });
    });
}

// Returns the stored bill, or none when a save is already running, the input is refused, something
// throws or the controller goes away. Errors end here as toasts, so the caller only needs to test
// the result.
QCoro::Task<std::optional<BillBean>> BillSplitEditController::onSaveSplitBill(QWidget *context)
{
    // A second press on save while the first is still uploading must not write the bill twice.
    if (saving_)
        co_return std::nullopt;
    saving_ = true;
    QPointer<BillSplitEditController> self(this);
    std::optional<BillBean> saved;
    bool loading = false;
    try {
        if (!editingBill_.get().tid)
            co_await onTypeTapped(context);
        if (!self)
            co_return std::nullopt;
        // Takes a snapshot after the type has been asked for, so a type chosen just now is
        // included. Edits made during the upload do not reach this save.
        BillSplitWrites::SplitSave input {.editing = editingBill_.get(),
                                          .before = billBeforeEdit_,
                                          .parent = parentBill_,
                                          .splitAmount = splitAmount_.get(),
                                          .initialTotalDiscount = initialTotalDiscount_.value_or(0.0),
                                          .initialCanReimbursement = initialCanReimbursement_};
        // Runs before the loading indicator appears, so refused input costs no upload. The loading
        // flag records whether a handler below has an indicator to take down.
        BillSplitWrites::checkSave(input);
        showLoading();
        loading = true;
        const std::optional<QStringList> earlier
            = billBeforeEdit_ ? std::optional<QStringList>(billBeforeEdit_->photoUrls()) : std::nullopt;
        // Only files picked in this edit are uploaded; the others stay as they are.
        const std::optional<QString> photos
            = co_await images_.uploadImages(input.editing.photoUrls(), earlier, input.editing.bid);
        // The upload may outlast the controller. The indicator does not belong to it and has to be
        // hidden even then, but nothing is written and no member may be touched.
        if (!self) {
            hideLoading();
            co_return std::nullopt;
        }
        // The stored bill must carry the photo list as it is after the upload, so this assignment
        // has to come before the write. The image helper is told only once the write has
        // succeeded.
        input.editing.photos = photos;
        saved = BillSplitWrites::save(input);
        images_.onRecordSaved();
        hideLoading();
        loading = false;
        showToast(translate(input.editing.rid ? QStringLiteral("修改成功") : QStringLiteral("拆分成功")));
    } catch (const AppException &error) {
        if (loading)
            hideLoading();
        // An application error carries a message meant for the user. Other exceptions are logged
        // instead and shown as one general message.
        showToast(translate(error.message()));
        saved.reset();
    } catch (const std::exception &error) {
        if (loading)
            hideLoading();
        logError(QStringLiteral("保存拆分账单"), error);
        showToast(translate(QStringLiteral("发生错误，请重新保存")));
        saved.reset();
    }
    if (self)
        saving_ = false;
    co_return saved;
}

// ---- dialog ----

BillSplitEditDialog::BillSplitEditDialog(BillBean parent, std::optional<BillBean> bill, QWidget *parentWidget)
    : QWidget(parentWidget)
{
    setObjectName(QStringLiteral("billSplitEditDialog"));
    // The registry owns the controller; the dialog keeps a plain pointer. That is why the
    // destructor asks the registry before removing it.
    controller_ = &PageControllerRegistry::instance().put(
        std::make_unique<BillSplitEditController>(std::move(bill), std::move(parent)));

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(16, 12, 16, 12);
    column_->setSpacing(10);

    // Header: the title, the available amount, the close button.
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    // The qualified call is needed because the new local variable hides the method of the same
    // name. The header is built once, so this text and the available amount below do not follow
    // later edits.
    auto *title = new QLabel(this->title(), this);
    title->setObjectName(QStringLiteral("billSplitEditTitle"));
    title->setFont(splitFont(this, 15, QFont::DemiBold));
    titles->addWidget(title);
    if (!controller_->isParentBill()) {
        auto *available
            = new QLabel(translate(QStringLiteral("可拆分金额")) + QStringLiteral(": ")
                             + NumExtension::numCurrencyWithCode(controller_->maxSplitAmount(),
                                                                 controller_->parentBill().currencyCodeOrBaseCode()),
                         this);
        available->setObjectName(QStringLiteral("billSplitAvailable"));
        available->setFont(splitFont(this, 12));
        ThemeFollow::setColor(available, QPalette::WindowText, ZyContextExtensions::color54);
        titles->addWidget(available);
    }
    header->addLayout(titles, 1);
    ZyIconButtonOptions closeOptions;
    closeOptions.iconSize = 18;
    closeOptions.radius = 16;
    closeOptions.key = QStringLiteral("billSplitEditClose");
    header->addWidget(new ZyIconButton(
        AppIcon::close, [this] { close(std::nullopt); }, closeOptions, this));
    column_->addLayout(header);

    card_ = new QWidget(this);
    card_->setObjectName(QStringLiteral("billSplitEditCard"));
    column_->addWidget(card_);
    auto *cardRow = new QHBoxLayout(card_);
    cardRow->setContentsMargins(12, 10, 12, 10);
    cardRow->setSpacing(10);
    auto *typeIcon = new SplitTypeIconButton(card_);
    // The returned task is not awaited here; it goes on by itself, so onTypeTapped has to check
    // its own lifetime after the chooser closes.
    connect(typeIcon, &QAbstractButton::clicked, this, [this] { controller_->onTypeTapped(this); });
    typeIcon_ = typeIcon;
    cardRow->addWidget(typeIcon_, 0, Qt::AlignTop);
    auto *right = new QVBoxLayout;
    auto *firstRow = new QHBoxLayout;
    typeName_ = new QLabel(card_);
    typeName_->setObjectName(QStringLiteral("billSplitTypeName"));
    typeName_->setFont(splitFont(this, 14));
    firstRow->addWidget(typeName_, 1);
    amount_ = new QLabel(card_);
    amount_->setObjectName(QStringLiteral("billSplitAmount"));
    amount_->setFont(splitFont(this, 24, QFont::DemiBold));
    firstRow->addWidget(amount_);
    right->addLayout(firstRow);
    auto *secondRow = new QHBoxLayout;
    ZyIconButtonOptions upOptions;
    upOptions.iconSize = 14;
    upOptions.padding = QMargins(3, 3, 3, 3);
    upOptions.constraints = QSize(20, 20);
    upOptions.key = QStringLiteral("billSplitRemarkExpand");
    secondRow->addWidget(new ZyIconButton(
        AppIcon::keyboardArrowUp, [this] { onFullscreenTap(); }, upOptions, card_));
    // The field works directly on the controller's text and focus node, so text the controller
    // sets appears here and focus changes here reach the controller.
    remarkField_ = new ZyTextField(&controller_->remarkController(), card_);
    remarkField_->setObjectName(QStringLiteral("billSplitRemark"));
    remarkField_->setFocusNode(&controller_->remarkFocusNode());
    remarkField_->setHint(translate(QStringLiteral("点击输入备注")));
    remarkField_->setTextStyle(TextStyleData {.size = 12});
    remarkField_->setOnChanged([this](const QString &text) { onTextChanged(text); });
    secondRow->addWidget(remarkField_, 1);
    express_ = new QLabel(card_);
    express_->setObjectName(QStringLiteral("billSplitExpress"));
    express_->setFont(splitFont(this, 13));
    secondRow->addWidget(new ShakerBox(controller_->shakeNotifier(), express_, 4, card_));
    right->addLayout(secondRow);
    cardRow->addLayout(right, 1);

    paramsHolder_ = new QVBoxLayout;
    paramsHolder_->setContentsMargins(0, 0, 0, 0);
    column_->addLayout(paramsHolder_);
    // A dialog taller than its rows keeps them together at the top and the
    // keypad at the bottom, rather than spreading the gap between them.
    column_->addStretch(1);

    // The keypad reports through these callbacks: changes go to the controller's amount, errors
    // start the shake, and the again key closes the dialog without a result.
    BillKeyboardOptions keys;
    keys.onSave = [this] { save(); };
    keys.onAgain = [this] { close(std::nullopt); };
    keys.onChanged = [this](const QString &text) { controller_->updateSplitAmount(text); };
    keys.onError = [this] { controller_->expressShake(); };
    keyboard_ = new BillKeyboardWidget(controller_->keyboardController(), keys, this);
    column_->addWidget(keyboard_);

    // The controller can end before the dialog does. Its views are dropped at once, and the flag
    // stops the destructor from removing it from the registry.
    connect(controller_, &BillSplitEditController::closing, this, [this] {
        controllerGone_ = true;
        releaseControllerViews();
    });
    // A changed bill can affect both the card and the strip. The amount and the shake show only on
    // the card, so their listeners leave the strip alone.
    controller_->editingBill().listen(this, [this](const BillBean &) {
        rebuildCard();
        rebuildParams();
    });
    controller_->splitAmount().listen(this, [this](double) { rebuildCard(); });
    controller_->shaking().listen(this, [this](bool) { rebuildCard(); });
    rebuildCard();
    rebuildParams();
    setTabOrder(remarkField_, keyboard_);
}

BillSplitEditDialog::~BillSplitEditDialog()
{
    releaseControllerViews();
    // A newer dialog may have replaced this one's controller already.
    if (!controllerGone_ && PageControllerRegistry::instance().find<BillSplitEditController>() == controller_)
        PageControllerRegistry::instance().remove<BillSplitEditController>();
}

// Can run twice, on the controller's closing signal and again in the destructor; the second run
// finds no children left. The pop-up is hidden separately because its parent is the window, not
// this dialog.
void BillSplitEditDialog::releaseControllerViews()
{
    hideOverlay();
    // The keypad and the remark field borrow the controller's parts: they go first.
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    keyboard_ = nullptr;
    remarkField_ = nullptr;
    params_ = nullptr;
}

QString BillSplitEditDialog::title() const
{
    return translate(controller_->isParentBill() ? QStringLiteral("编辑账单") : QStringLiteral("账单拆分"));
}

// Limits the height to 92 percent of the window: 1000 pixels give 920. Without a context 800 is
// assumed, which gives 736.
SizeLimits BillSplitEditDialog::layoutConstraints(const QWidget *context)
{
    SizeLimits limits;
    limits.maxWidth = 400;
    const QWidget *window = context ? context->window() : nullptr;
    const int height = window ? window->height() : 800;
    limits.maxHeight = height * 0.92;
    return limits;
}

QCoro::Task<std::optional<BillBean>> BillSplitEditDialog::show(QWidget *context, BillBean parent,
                                                               std::optional<BillBean> bill)
{
    if (!context)
        co_return std::nullopt;
    // The holder lives in this coroutine until the dialog is done, and the dialog gets only its
    // address through a property. It stays empty unless close writes to it, so any other way of
    // ending yields none.
    auto result = std::make_shared<std::optional<BillBean>>();
    auto *dialog = new BillSplitEditDialog(std::move(parent), std::move(bill));
    dialog->setProperty("splitResultHolder", QVariant::fromValue(static_cast<void *>(result.get())));
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    options.constraints = layoutConstraints(context);
    co_await showZyDialog(context, dialog, options);
    co_return *result;
}

// Only the first call counts, so a late save cannot replace a result already given. The result is
// written before the dialog is closed, because closing lets show continue and read it. If
// closeZyDialog returns false, the widget deletes itself.
void BillSplitEditDialog::close(std::optional<BillBean> result)
{
    if (closing_)
        return;
    closing_ = true;
    hideOverlay();
    if (void *holder = property("splitResultHolder").value<void *>())
        *static_cast<std::optional<BillBean> *>(holder) = std::move(result);
    if (!closeZyDialog(this))
        deleteLater();
}

void BillSplitEditDialog::rebuildCard()
{
    const BillBean &bill = controller_->editingBill().get();
    const BillTypeBean type = controller_->type();
    // The type: a question mark until one is chosen.
    static_cast<SplitTypeIconButton *>(typeIcon_)->setType(bill.tid ? std::optional<BillTypeBean>(type) : std::nullopt);
    typeName_->setText(bill.tid ? type.fullname() : translate(QStringLiteral("选择分类")));
    amount_->setText(
        NumExtension::numCurrencyWithCode(controller_->splitAmount().get(), bill.currencyCodeOrBaseCode()));
    QPalette amountPalette = amount_->palette();
    // Everything that is not income takes the expense colour.
    amountPalette.setColor(
        QPalette::WindowText,
        BillRowPainter::toneColor(bill.income == BillKind::income ? BillTone::income : BillTone::expense, this));
    amount_->setPalette(amountPalette);

    const QString &express = controller_->keyboardController().express;
    // The expression is shown only when it says more than a whole number: 12 stays hidden, while
    // 12.5 and 12+3 appear beside the remark.
    const bool showsExpress = !express.isEmpty() && !isDigitsOnly(express);
    express_->setText(showsExpress ? express : QString());
    express_->setVisible(showsExpress);
    QPalette expressPalette = express_->palette();
    expressPalette.setColor(QPalette::WindowText,
                            controller_->shaking().get() ? QColor(Qt::red) : ZyContextExtensions::color54(this));
    express_->setPalette(expressPalette);
}

// Replaces the whole strip instead of updating it. A change in the strip reaches the edited bill
// on the next turn of the event loop, and the bill's listener then comes back here with the new
// values.
void BillSplitEditDialog::rebuildParams()
{
    if (params_) {
        paramsHolder_->removeWidget(params_);
        params_->deleteLater();
    }
    const QList<BillEditMenu> menu = DataCenter::instance().profile().get().bill_setting.editMenu;
    auto *params = new BillSplitParamsWidget(menu, controller_->editingBill().get(), [this](const BillBean &bill) {
        // The strip reports from inside its own handler: rebuild afterwards.
        QPointer<BillSplitEditDialog> self(this);
        QTimer::singleShot(0, this, [self, bill] {
            if (self)
                self->controller_->editingBill().replace(bill);
        });
    });
    params->setOnPhotoPicked([this](const QString &path) { controller_->images().notePickedFile(path); });
    params_ = params;
    paramsHolder_->addWidget(params_);
    // Links the tab stops again, as the old strip's are gone. With stops A and B the chain is
    // remark, A, B, keypad; with none the keypad follows the remark directly.
    QWidget *previous = remarkField_;
    for (QWidget *stop : params->tabStops()) {
        setTabOrder(previous, stop);
        previous = stop;
    }
    setTabOrder(previous, keyboard_);
}

void BillSplitEditDialog::onTextChanged(const QString &text)
{
    BillBean bill = controller_->editingBill().get();
    bill.remark = text;
    // Writes the remark without rebuilding the strip under the typing.
    QSignalBlocker blocker(&controller_->editingBill());
    controller_->editingBill().replace(bill);
    blocker.unblock();
    if (DataCenter::instance().profile().get().bill_setting.historyRemark)
        onRemarkInput();
}

// Looks up earlier remarks for the current text and places the pop-up one event loop turn later.
// If a second letter arrives before that, the serial goes from 1 to 2, and the waiting lookup
// holding 1 gives up. A failed lookup is only logged, so typing goes on.
void BillSplitEditDialog::onRemarkInput()
{
    // Every lookup raises the serial, the empty ones too: a pop-up an older
    // lookup still has to place never shows after a newer one hid it.
    const int serial = ++remarkLookupSerial_;
    const QString text = controller_->remarkController().text();
    if (text.isEmpty()) {
        hideOverlay();
        return;
    }
    try {
        BillRemarkMatchOptions options = BillRemarkMatchOverlay::optionsFor(text);
        if (options.history.isEmpty()) {
            hideOverlay();
            return;
        }
        hideOverlay();
        QPointer<BillSplitEditDialog> self(this);
        QTimer::singleShot(0, this, [self, serial, options = std::move(options)]() mutable {
            if (!self || serial != self->remarkLookupSerial_ || !self->remarkField_->isVisible())
                return;
            self->hideOverlay();
            QWidget *window = self->window();
            BillRemarkMatchOverlay::anchorAt(options, self->remarkField_, window);
            // The pop-up belongs to the window and may outlive the dialog, so its callbacks hold a
            // guarded pointer.
            options.onHistory = [self](const RemarkHistoryEntry &entry) {
                if (self)
                    self->pickHistory(entry);
            };
            options.onDismiss = [self] {
                if (self)
                    self->hideOverlay();
            };
            auto *overlay = new BillRemarkMatchOverlay(std::move(options), window);
            overlay->setGeometry(window->rect());
            overlay->show();
            overlay->raise();
            self->overlay_ = overlay;
        });
    } catch (const std::exception &error) {
        logError(QStringLiteral("onRemarkInput"), error);
    }
}

void BillSplitEditDialog::hideOverlay()
{
    if (!overlay_)
        return;
    QWidget *overlay = overlay_;
    // Cleared before hiding, so a nested call returns at once. The pop-up is deleted later, not
    // here, because its own dismiss callback can be what called this.
    overlay_ = nullptr;
    overlay->hide();
    overlay->deleteLater();
}

// Takes over the remark in any case, but the type only if it is still known and of the same income
// kind: picking an income entry for an expense changes the text and keeps the present type.
void BillSplitEditDialog::pickHistory(const RemarkHistoryEntry &entry)
{
    BillBean bill = controller_->editingBill().get();
    if (entry.tid) {
        const std::optional<BillTypeBean> type = BillTypeManager::instance().typeOf(*entry.tid);
        if (type && type->income == bill.income)
            bill.tid = entry.tid;
    }
    bill.remark = entry.remark;
    controller_->remarkController().setText(entry.remark);
    controller_->editingBill().replace(bill);
    QPointer<BillSplitEditDialog> self(this);
    // The pick arrives from within the pop-up, so it is taken down shortly afterwards and not
    // during its own callback.
    TimerSource::current().start(std::chrono::milliseconds(50), this, [self] {
        if (self)
            self->hideOverlay();
    });
}

// Releasing the focus may pass it to the keypad through onRemarkFocusChanged. The 100 ms wait lets
// that happen before the editor opens.
void BillSplitEditDialog::onFullscreenTap()
{
    controller_->remarkFocusNode().unfocus();
    QPointer<BillSplitEditDialog> self(this);
    TimerSource::current().start(std::chrono::milliseconds(100), this, [self] {
        if (self)
            self->runFullscreenEdit();
    });
}

QCoro::Task<> BillSplitEditDialog::runFullscreenEdit()
{
    const auto &edit = BillSplitEditServices::instance().editRemark;
    if (!edit)
        co_return;
    QPointer<BillSplitEditDialog> self(this);
    const std::optional<QString> text
        = co_await edit(this, controller_->remarkController().text(), translate(QStringLiteral("点击输入备注")));
    // No value leaves the remark as it was, while an empty text is a real answer and clears it.
    // Unlike typing in the field, this write notifies the listeners, so the card and the strip are
    // rebuilt.
    if (!self || !text)
        co_return;
    controller_->remarkController().setText(*text);
    BillBean bill = controller_->editingBill().get();
    bill.remark = *text;
    controller_->editingBill().replace(bill);
    if (DataCenter::instance().profile().get().bill_setting.historyRemark)
        onRemarkInput();
}

// Closes only when a bill came back. After a refused or failed save the dialog stays open with
// everything that was entered.
QCoro::Task<> BillSplitEditDialog::save()
{
    QPointer<BillSplitEditDialog> self(this);
    const std::optional<BillBean> saved = co_await controller_->onSaveSplitBill(this);
    if (self && saved)
        close(saved);
}

void BillSplitEditDialog::keyPressEvent(QKeyEvent *event)
{
    // Digits, operators and Enter typed outside the remark reach the keypad.
    if (keyboard_ && keyboard_->handleHardwareKey(event))
        return;
    // Keys the keypad does not take get the default handling. The same happens once the views are
    // released, when keyboard_ is null.
    QWidget::keyPressEvent(event);
}
