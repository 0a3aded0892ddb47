/*
 * Edits one gold holding, new or existing, and stores it as an asset. The controller keeps a
 * working copy in an observable value, with the extra values beside it; a tap on a row opens a
 * dialog, its answer goes through an apply method that replaces the copy, and the page answers the
 * change by building its rows again. Changes to the extra values are copied into the holding, so
 * the page listens to one value only. Saving checks the figures, asks for a missing name, uploads
 * the photos and then writes the record. The controller or page can be gone after a dialog, which
 * is why guarded pointers are tested after waiting.
 */
#include "features/functions/gold/gold_edit_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/amount_expression.h"
#include "common/clock.h"
#include "common/date_time_utils.h"
#include "common/errors.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/daos/asset_bean_dao.h"
#include "core/db/db.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/book_manager.h"
#include "core/managers/gold_holdings.h"
#include "features/functions/bill_edit/bill_edit_page.h"
#include "features/functions/bill_edit/linked_bill_actions.h"
#include "features/functions/gold/gold_manager_page.h"
#include "widgets/bill_photo_preview.h"
#include "widgets/book_cover.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/editor_leave.h"
#include "widgets/form_rows.h"
#include "widgets/my_list_tile.h"
#include "widgets/number_entry.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/record_presence_watch.h"
#include "widgets/response_layouts/adaptive_scaffold.h"
#include "widgets/response_layouts/responsive_layout_push.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/bill_image_choose_sheet.h"
#include "widgets/sheet/book_choose_sheet.h"
#include "widgets/sheet/date_picker_sheet.h"
#include "widgets/sheet/select_bill_sheet.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kGoldEditAccent(0xFFB8860B);

// Treats tiny amounts as not entered. A NaN is not negligible by this test, so callers that take
// outside input ask std::isfinite as well.
bool goldNegligible(double value)
{
    return std::abs(value) < 1e-10;
}

// The editor's texts keep the font of the row or button they sit in.
PageKit::TextLook editLook(const ThemeColor &color = {})
{
    return PageKit::TextLook {.size = 0, .weight = -1, .color = color, .colorBySheet = true};
}

} // namespace

// Starts from the given holding or from an empty one. The extra values are set before onInit
// connects them, so this first value is not copied back.
GoldEditController::GoldEditController(std::optional<AssetBean> holding)
    : images_(std::make_unique<BillImageMixin>())
{
    AssetBean start;
    if (holding) {
        start = holding->copy();
    } else {
        start.type = 1;
        start.name = QString();
        start.quantity = 0;
        start.unitPrice = 0;
        start.totalCost = 0;
    }
    goldExtra.replace(GoldHoldings::extraOf(start));
    remarkText = start.remark.value_or(QString());
    // A weight of 0 becomes an empty text, which lets the field show its placeholder.
    quantityText = goldNegligible(start.quantity) ? QString() : NumExtension::toStringAsFixedWithoutZero(start.quantity, 6);
    // The photos as they were on opening. Later they tell new picks from photos the record already
    // had, so they must not follow the edits.
    initialPhotos = start.photoUrls();
    gold.replace(std::move(start));
}

GoldEditController::~GoldEditController() = default;

GoldEditController *GoldEditController::find()
{
    return PageControllerRegistry::instance().find<GoldEditController>();
}

// Copies the extra values into the holding whenever they change. The holding's own change signal
// then follows, and that is how a new mode or giver reaches the page. Nothing runs the other way:
// code that sets the holding's extra must set goldExtra too.
void GoldEditController::onInit()
{
    connect(&goldExtra, &ObservableBase::changed, this, [this] {
        AssetBean changed = gold.get();
        changed.setExtraInfo(goldExtra.get());
        gold.replace(std::move(changed));
    });
}

bool GoldEditController::isModify() const
{
    // The id alone decides between adding and changing, here for the page's wording and in store
    // for insert or update.
    return gold.get().aid.has_value();
}

int GoldEditController::mode() const
{
    // Mode 0 is a total price, 1 a price per gram with an optional fee, 2 a gift.
    return goldExtra.get().mode();
}

// Leaves weight, unit price and total untouched, so figures already entered are still there when
// the user switches back.
void GoldEditController::setMode(int value)
{
    GoldExtra extra = goldExtra.get();
    extra.setMode(value);
    goldExtra.replace(std::move(extra));
}

// The cost as the current mode sees it, which can differ from the stored total until checkFigures
// writes it back. In mode 1, 10 g at 600 with a fee of 200 cost 6200; a gift costs 0 even if a
// total is still stored.
double GoldEditController::totalCost() const
{
    const AssetBean &holding = gold.get();
    switch (mode()) {
    case 1:
        return holding.quantity * holding.unitPrice + goldExtra.get().serviceFee().value_or(0.0);
    case 2:
        return 0;
    default:
        return holding.totalCost;
    }
}

// Keeps the typed text apart from its value, so unfinished input is not rewritten under the user's
// hands.
void GoldEditController::setQuantityText(const QString &text)
{
    quantityText = text;
    AssetBean changed = gold.get();
    const std::optional<double> value = StringExt::calculate(text);
    // Text that yields no finite number counts as a weight of 0, which checkFigures refuses on
    // saving.
    changed.quantity = value && std::isfinite(*value) ? *value : 0;
    // With a given total the price per gram follows the weight: 6000 over 12 g is 500. In mode 1
    // the user enters the price, so it stays, and a weight of 0 would divide by zero.
    if (NumExtension::isNotZero(changed.quantity) && mode() != 1)
        changed.unitPrice = changed.totalCost / changed.quantity;
    gold.replace(std::move(changed));
}

// Takes the total price and derives the price per gram. A missing value counts as 0 and is refused
// like a negative one, with a message and the holding unchanged.
bool GoldEditController::applyCost(std::optional<double> value)
{
    const double cost = value.value_or(0);
    if (!std::isfinite(cost) || goldNegligible(cost) || cost < 0) {
        showToast(translate(QStringLiteral("请输入正确价格")));
        return false;
    }
    AssetBean changed = gold.get();
    changed.totalCost = cost;
    // Before a weight is entered there is nothing to divide by; setQuantityText works the price
    // out later.
    if (!goldNegligible(changed.quantity))
        changed.unitPrice = cost / changed.quantity;
    gold.replace(std::move(changed));
    return true;
}

// The counterpart of applyCost for mode 1: the price per gram is given and the total follows from
// weight and fee.
bool GoldEditController::applyPrice(std::optional<double> value)
{
    const double price = value.value_or(0);
    if (!std::isfinite(price) || goldNegligible(price) || price < 0) {
        showToast(translate(QStringLiteral("请输入正确价格")));
        return false;
    }
    AssetBean changed = gold.get();
    changed.unitPrice = price;
    changed.totalCost = changed.quantity * price + goldExtra.get().serviceFee().value_or(0.0);
    gold.replace(std::move(changed));
    return true;
}

// A missing, zero, negative or infinite fee clears the stored one, since the fee is optional. No
// message is shown.
void GoldEditController::applyServiceFee(std::optional<double> value)
{
    GoldExtra extra = goldExtra.get();
    extra.setServiceFee(value && std::isfinite(*value) && *value > 0 && NumExtension::isNotZero(*value)
                            ? value
                            : std::nullopt);
    AssetBean changed = gold.get();
    // Reads the fee from the local extra, because goldExtra still holds the old one at this point.
    changed.totalCost = changed.quantity * changed.unitPrice + extra.serviceFee().value_or(0.0);
    changed.setExtraInfo(extra);
    // The holding already carries the new extra when it goes out, so listeners never see the new
    // total with the old fee. The replacement of goldExtra after it copies the same extra in once
    // more.
    gold.replace(std::move(changed));
    goldExtra.replace(std::move(extra));
}

void GoldEditController::applyGiver(const QString &giver)
{
    GoldExtra extra = goldExtra.get();
    extra.setGiver(giver);
    goldExtra.replace(std::move(extra));
}

void GoldEditController::applyName(const QString &name)
{
    // An empty answer keeps the present name.
    if (name.isEmpty())
        return;
    AssetBean changed = gold.get();
    changed.name = name;
    gold.replace(std::move(changed));
}

// Links a bill and takes over its date and book. Its amount is used only while no cost is known,
// so figures the user entered are not overwritten.
void GoldEditController::applyBill(const BillBean &bill)
{
    AssetBean changed = gold.get();
    changed.date = bill.billTime;
    changed.rid = bill.rid;
    changed.bid = bill.bid;
    // Passed as a copy, not moved, because the lines below go on changing it.
    gold.replace(changed);
    if (!goldNegligible(totalCost()))
        return;
    const double amount = bill.realAmount();
    if (mode() == 1) {
        // Detail mode has no field for a total, so the amount becomes the price of a single gram:
        // a bill of 5000 gives 1 g at 5000, and the product is right until the user enters the
        // weight.
        changed.unitPrice = amount;
        changed.quantity = 1;
        // Set ahead of the last replace, as the page reads this text while it handles that change.
        quantityText = QStringLiteral("1");
    } else {
        changed.totalCost = amount;
    }
    gold.replace(std::move(changed));
}

// Prefills a bill made from this editor with the cost in the current mode, the purchase date and
// the book, or book 1 when none is chosen. Its income value is the one the bill picker filters by.
BillBean GoldEditController::newBill() const
{
    BillBean bill;
    bill.amount = totalCost();
    bill.billTime = gold.get().date;
    bill.income = 2;
    bill.bid = gold.get().bid.value_or(1);
    return bill;
}

void GoldEditController::setRid(std::optional<qint64> rid)
{
    AssetBean changed = gold.get();
    changed.rid = rid;
    gold.replace(std::move(changed));
}

// Checks the figures the current mode needs and writes the derived one back. It returns the
// message of the first failure, untranslated, and then leaves the holding as it was; no value
// means all passed.
std::optional<QString> GoldEditController::checkFigures()
{
    AssetBean changed = gold.get();
    // The finite test is needed by itself: a NaN is neither negligible nor below 0 and would pass
    // the other two.
    if (!std::isfinite(changed.quantity) || goldNegligible(changed.quantity) || changed.quantity < 0)
        return QStringLiteral("请输入正确的黄金重量");
    // What was sold or given away stays covered by the weight bought.
    if (!GoldHoldings::weightCoversTransactions(changed))
        return QStringLiteral("请输入正确的黄金重量");
    // Detail mode derives the total from the unit price, total mode the unit price from the total.
    // A gift passes with its weight alone.
    if (mode() == 1) {
        if (goldNegligible(changed.unitPrice) || changed.unitPrice < 0)
            return QStringLiteral("请输入正确的黄金净价");
        changed.totalCost = totalCost();
    } else if (mode() == 0) {
        if (goldNegligible(changed.totalCost) || changed.totalCost < 0)
            return QStringLiteral("请输入正确的购入价格");
        // The weight was found to be above 0 further up, so this division is defined.
        changed.unitPrice = changed.totalCost / changed.quantity;
    }
    gold.replace(std::move(changed));
    return std::nullopt;
}

// Uploads the photos first and writes the record last, so that the record refers to the uploaded
// result. Returns the id, or nothing when the record or page did not last through the upload.
QCoro::Task<std::optional<qint64>> GoldEditController::store(BillImageMixin &images, QWidget *page)
{
    // Created before the upload starts, since it has to cover the time spent waiting.
    const EditedRecordGuard present(page);
    AssetBean changed = gold.get();
    changed.photos = co_await images.uploadImages(changed.photoUrls(), initialPhotos, std::nullopt, QStringLiteral("gold"));
    if (!present.holds())
        co_return std::nullopt;
    // A holding without a book goes to book 1, the same default the page shows. The check after it
    // also refuses a chosen book that no longer exists.
    if (!changed.bid)
        changed.bid = 1;
    if (!BookManager::instance().bookOfOrNull(*changed.bid))
        throw AppException(QStringLiteral("请选择账本"));
    // The page shows the present time for a missing date, so the record gets one as well.
    if (!changed.date)
        changed.date = Clock::now();
    // The remark is kept outside the holding while it is typed and joins it only here.
    changed.remark = remarkText;
    changed.type = 1;
    // An empty extra is stored as none, not as "{}".
    const std::shared_ptr<AssetExtra> extra = changed.extraInfo();
    changed.setExtraInfo(*extra);
    const AssetBeanDao &dao = dbInstance().dao<AssetBeanDao>();
    qint64 aid = 0;
    if (!changed.aid) {
        aid = dao.insertFn(changed);
        // Keeps the new id in the working copy, so that storing again updates this record and does
        // not add a second one.
        changed.aid = aid;
    } else {
        dao.updateFn(changed);
        aid = *changed.aid;
    }
    // Reached only after the write went through; an exception from the database skips it.
    images.onRecordSaved();
    gold.replace(std::move(changed));
    co_return aid;
}

QCoro::Task<> GoldEditController::onNameTap()
{
    TextFieldDialogOptions options;
    options.defaultText = gold.get().name;
    const std::optional<QString> name
        = co_await showTextFieldDialog(translate(QStringLiteral("名称")), translate(QStringLiteral("如手镯、金条等")), options);
    if (name)
        applyName(*name);
}

QCoro::Task<> GoldEditController::onDateTap(QWidget *context)
{
    const bool withTime = DataCenter::instance().profile().get().bill_setting.billTime;
    QPointer<GoldEditController> self(this);
    const std::optional<QDateTime> chosen = co_await DatePickerSheet::show(context, gold.get().date, false, withTime);
    // The editor may have been closed while the sheet was open. The holding is also read afresh
    // below, so a change made in the meantime is kept.
    if (!self || !chosen)
        co_return;
    AssetBean changed = gold.get();
    changed.date = *chosen;
    gold.replace(std::move(changed));
}

QCoro::Task<> GoldEditController::onBookTap(QWidget *context)
{
    QPointer<GoldEditController> self(this);
    const std::optional<BillBookBean> current = BookManager::instance().bookOfOrNull(gold.get().bid.value_or(1));
    const std::optional<BillBookBean> chosen
        = co_await BookChooseSheet::show(context, ChooseType::local, current);
    // Choosing the book already set ends here and spares the page a rebuild.
    if (!self || !chosen || chosen->bid == gold.get().bid)
        co_return;
    AssetBean changed = gold.get();
    changed.bid = chosen->bid;
    gold.replace(std::move(changed));
}

QCoro::Task<> GoldEditController::onGiverTap()
{
    TextFieldDialogOptions options;
    options.defaultText = goldExtra.get().giver().value_or(QString());
    QPointer<GoldEditController> self(this);
    const std::optional<QString> giver = co_await showTextFieldDialog(translate(QStringLiteral("赠送人")), QString(), options);
    // An empty answer is applied too, unlike for the name, so a giver can be removed again.
    if (self && giver)
        applyGiver(*giver);
}

QCoro::Task<> GoldEditController::onCostTap()
{
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("购入价格"));
    request.calcutelate = true;
    // A cost that was not entered yet is not offered as a default of 0.
    if (!goldNegligible(gold.get().totalCost))
        request.def = gold.get().totalCost;
    QPointer<GoldEditController> self(this);
    const std::optional<double> value = co_await showNumberDialog(request);
    if (self)
        applyCost(value);
}

QCoro::Task<> GoldEditController::onPriceTap()
{
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("黄金净价"));
    request.placeholder = translate(QStringLiteral("元/克"));
    request.calcutelate = true;
    if (!goldNegligible(gold.get().unitPrice))
        request.def = gold.get().unitPrice;
    QPointer<GoldEditController> self(this);
    const std::optional<double> value = co_await showNumberDialog(request);
    if (self)
        applyPrice(value);
}

QCoro::Task<> GoldEditController::onServiceFeeTap()
{
    NumberDialogRequest request;
    request.title = translate(QStringLiteral("手工费"));
    request.calcutelate = true;
    const std::optional<double> fee = goldExtra.get().serviceFee();
    if (fee && !goldNegligible(*fee))
        request.def = fee;
    QPointer<GoldEditController> self(this);
    const std::optional<double> value = co_await showNumberDialog(request);
    if (self)
        applyServiceFee(value);
}

QCoro::Task<> GoldEditController::onPhotoTap(QWidget *context)
{
    QPointer<GoldEditController> self(this);
    const std::optional<QStringList> photos = co_await BillImageChooseSheet::show(context, gold.get().photoUrls());
    if (!self || !photos)
        co_return;
    // Photos the record had on opening are left out; the rest are noted as picked in this editor.
    for (const QString &photo : *photos) {
        if (!initialPhotos.contains(photo))
            images_->notePickedFile(photo);
    }
    AssetBean changed = gold.get();
    // The list is stored as one text joined by commas, and an empty list as no value.
    changed.photos = photos->isEmpty() ? std::nullopt : std::optional<QString>(photos->join(QLatin1Char(',')));
    gold.replace(std::move(changed));
}

// Offers bills from the holding's book, or from all books while none is set. The callbacks hold a
// plain this; the guarded pointer passed with them turns null when the controller goes.
QCoro::Task<> GoldEditController::onAttachBillTap(QWidget *context, int level)
{
    LinkedBillActions actions;
    actions.rid = gold.get().rid;
    if (gold.get().bid)
        actions.pickFilter.bids = {*gold.get().bid};
    actions.pickFilter.income = 2;
    actions.pickFilter.includeSubType = true;
    actions.pickFilter.chartIncomeList = false;
    actions.pickLevel = level;
    actions.newBill = [this] { return newBill(); };
    actions.setRid = [this](std::optional<qint64> rid) { setRid(rid); };
    actions.applyBill = [this](const BillBean &bill) { applyBill(bill); };
    co_await showLinkedBillActions(context, QPointer<QObject>(this), std::move(actions));
}

// Returns true only when the record was written. The figures are checked before the name is asked
// for, so the user does not type a name for a holding that is refused anyway.
QCoro::Task<bool> GoldEditController::onSave(QWidget *context)
{
    // Lets the wait below notice a closed page. A null context is allowed, and then only the
    // controller itself is tested.
    const QPointer<QWidget> page(context);
    if (const std::optional<QString> failure = checkFigures()) {
        showToast(translate(*failure));
        co_return false;
    }
    QPointer<GoldEditController> self(this);
    if (gold.get().name.isEmpty()) {
        co_await onNameTap();
        // An editor closed while its name was asked saves nothing.
        if (!self || (context && !page))
            co_return false;
        // The name dialog was left without a name.
        if (gold.get().name.isEmpty()) {
            showToast(translate(QStringLiteral("请输入名称")));
            co_return false;
        }
    }
    try {
        // Ends without a message when store finds the record or page gone.
        if (!co_await store(*images_, page.data()))
            co_return false;
    } catch (const AppException &error) {
        // Refusals thrown by store, such as a missing book, are shown to the user and the editor
        // stays open.
        showToast(translate(error.message()));
        co_return false;
    }
    showToast(translate(QStringLiteral("操作成功")));
    co_return true;
}

GoldEditPage::GoldEditPage(std::optional<AssetBean> holding, int level, bool isDialog, std::function<void()> close,
                           QWidget *parent)
    : QWidget(parent)
    , level_(level)
    , close_(std::move(close))
{
    setObjectName(QStringLiteral("GoldEditPage"));
    // A new holding has no record to watch. This comes before the controller is made, because the
    // holding is moved into it there and its id could not be read afterwards.
    if (holding)
        RecordPresenceWatch::attach(
            this,
            {QStringLiteral("assets"), QStringLiteral("aid"), (*holding).aid.value_or(0), {}, {QStringLiteral("del")}});
    // The registry owns the controller and the page keeps a plain pointer, which the destructor
    // uses to take it out again.
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<GoldEditController>(std::move(holding)));
    QPointer<GoldEditPage> self(this);
    const bool modify = controller_->isModify();

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    const int side = isDialog ? 8 : 8;
    column->setContentsMargins(side, 8, side, 16);
    column->setSpacing(10);

    auto *first = new QWidget;
    auto *firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(12, 10, 12, 8);
    firstColumn->addWidget(PageKit::text(translate(QStringLiteral("重量")), editLook()));
    auto *weightRow = new QHBoxLayout;
    weight_ = new QLineEdit(controller_->quantityText);
    weight_->setObjectName(QStringLiteral("goldWeight"));
    weight_->setAlignment(Qt::AlignRight);
    weight_->setPlaceholderText(QStringLiteral("0.0"));
    weight_->setFrame(false);
    QFont big = weight_->font();
    big.setPixelSize(30);
    big.setBold(true);
    weight_->setFont(big);
    weight_->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; }").arg(kGoldEditAccent.name()));
    weight_->setAccessibleName(translate(QStringLiteral("重量")));
    NumberEntry::selectAllOnFocus(weight_);
    // textEdited reports typing only, so a text set by rebuildRows does not come back as input.
    connect(weight_, &QLineEdit::textEdited, this, [this](const QString &text) { controller_->setQuantityText(text); });
    weightRow->addWidget(weight_, 1);
    QLabel *unit = PageKit::text(translate(QStringLiteral("克")), editLook(kGoldEditAccent));
    weightRow->addWidget(unit);
    firstColumn->addLayout(weightRow);
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(PageKit::text(translate(QStringLiteral("价格")), editLook()));
    priceRow->addStretch(1);
    ZySlidingControlOptions modeOptions;
    modeOptions.mini = true;
    modeOptions.height = 30;
    // The control's values are the mode numbers themselves and go to setMode unchanged.
    modes_ = new ZySlidingControl(
        controller_->mode(), [self](const QVariant &value) {
            if (self)
                self->controller_->setMode(value.toInt());
        },
        {{0, translate(QStringLiteral("总价"))}, {1, translate(QStringLiteral("明细"))}, {2, translate(QStringLiteral("受赠"))}},
        modeOptions);
    modes_->setObjectName(QStringLiteral("goldModes"));
    priceRow->addWidget(modes_);
    firstColumn->addLayout(priceRow);
    // Left empty here, like infoRows_ below; rebuildRows fills both.
    modeRows_ = new QVBoxLayout;
    modeRows_->setSpacing(0);
    firstColumn->addLayout(modeRows_);
    column->addWidget(new ZyCard(first));

    auto *second = new QWidget;
    infoRows_ = new QVBoxLayout(second);
    infoRows_->setContentsMargins(0, 4, 0, 4);
    infoRows_->setSpacing(0);
    column->addWidget(new ZyCard(second));
    auto *remarkCard = new QWidget;
    auto *remarkColumn = new QVBoxLayout(remarkCard);
    remarkColumn->setContentsMargins(12, 8, 12, 8);
    remarkColumn->addWidget(PageKit::text(translate(QStringLiteral("备注")), editLook()));
    remark_ = new QPlainTextEdit(controller_->remarkText);
    remark_->setObjectName(QStringLiteral("goldRemark"));
    remark_->setPlaceholderText(translate(QStringLiteral("点击输入...")));
    remark_->setFixedHeight(QFontMetrics(remark_->font()).lineSpacing() * 3 + 16);
    // Tab moves on to the next field instead of entering a tab into the remark.
    remark_->setTabChangesFocus(true);
    QFont remarkFont = remark_->font();
    remarkFont.setPixelSize(14);
    remark_->setFont(remarkFont);
    // Goes past the observable holding on purpose of cost: typing a remark does not build the rows
    // again.
    connect(remark_, &QPlainTextEdit::textChanged, this, [this] { controller_->remarkText = remark_->toPlainText(); });
    remarkColumn->addWidget(remark_);
    column->addWidget(new ZyCard(remarkCard));
    column->addSpacing(30);
    // This button and the title bar's action both lead to save(), which ignores a second call
    // while the first is running.
    auto *confirm = new ZyConfirmButton(translate(modify ? QStringLiteral("保 存") : QStringLiteral("添 加")), [self] {
        if (self)
            self->save();
    });
    confirm->setObjectName(QStringLiteral("goldConfirm"));
    column->addWidget(confirm);
    column->addStretch(1);

    auto *title
        = PageKit::text(translate(modify ? QStringLiteral("编辑黄金") : QStringLiteral("添加黄金")), editLook());
    QFont titleFont = title->font();
    titleFont.setPixelSize(17);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *action = new ZyTextButton(
        PageKit::text(translate(modify ? QStringLiteral("保存") : QStringLiteral("添加")), editLook()), [self] {
            if (self)
                self->save();
        });
    action->setObjectName(QStringLiteral("goldSaveAction"));
    AdaptiveScaffoldOptions scaffold;
    scaffold.isDialog = isDialog;
    scaffold.title = title;
    scaffold.actions = {action};
    // Going back closes the page without storing; the edits lived only in the controller's copy.
    scaffold.onBack = [self] {
        if (self && self->close_)
            self->close_();
    };
    QScrollArea *scroll = PageKit::scrollingBody(body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AdaptiveScaffold(scroll, scaffold));

    // Connected once the widgets rebuildRows touches exist. The direct call then shows the
    // starting values, for which no signal comes.
    connect(&controller_->gold, &ObservableBase::changed, this, [this] { rebuildRows(); });
    rebuildRows();
    weight_->setFocus();
}

GoldEditPage::~GoldEditPage()
{
    // Removes its own controller only. If another editor has registered one since, find() returns
    // that one and it stays.
    if (GoldEditController::find() == controller_)
        PageControllerRegistry::instance().remove<GoldEditController>();
}

QCoro::Task<bool> GoldEditPage::show(QWidget *context, std::optional<AssetBean> gold)
{
    // The builder keeps its own copy of the holding, because it can run after the caller's value
    // is gone.
    ResponsivePushPageBuilder builder = [gold](int level, bool isDialog, std::function<void()> close) -> QWidget * {
        return new GoldEditPage(gold, level, isDialog, std::move(close));
    };
    const std::optional<QVariant> result = co_await ResponsiveLayoutPush::pushOrShowResult(
        context, std::move(builder), false, ResponsiveLayoutPush::fallbackConstraints(context), std::nullopt);
    // Closing without a result counts as not saved.
    co_return result && result->toBool();
}

// Throws the mode and info rows away and builds them from the controller's present state. It runs
// on each change of the holding, so it must not replace the holding itself, or it would call
// itself again.
void GoldEditPage::rebuildRows()
{
    QPointer<GoldEditPage> self(this);
    GoldEditController *c = controller_;
    const AssetBean &gold = c->gold.get();
    const int mode = c->mode();
    modes_->setValue(mode);
    // The field is not overwritten while it has the focus, so typing is left alone. The exception
    // is the weight of 1 that a linked bill brings: the page opens with the focus in the empty
    // field, and the 1 would otherwise not appear.
    if (weight_->text() != c->quantityText && !weight_->hasFocus())
        weight_->setText(c->quantityText);
    else if (c->quantityText == QStringLiteral("1") && weight_->text().isEmpty())
        weight_->setText(c->quantityText);
    const QColor dim = ZyContextExtensions::color54(this);
    const auto row
        = [&](QVBoxLayout *into, const QString &title, QWidget *trailing, std::function<void()> onTap,
              const QString &name) { into->addWidget(FormRows::arrowRow(title, trailing, std::move(onTap), name)); };
    // Wraps a controller step as a row's tap handler. The task is not awaited: a QCoro task starts
    // at once and runs on after its handle is dropped.
    const auto tap = [self](auto step) {
        return [self, step] {
            if (self) {
                QCoro::Task<> running = step(self->controller_, self.data());
                Q_UNUSED(running);
            }
        };
    };
    PageKit::clearLayout(modeRows_);
    // Shows the rows of the current mode only; figures belonging to the other modes stay in the
    // holding unseen.
    if (mode == 0) {
        row(modeRows_, translate(QStringLiteral("购入价格")),
            goldNegligible(gold.totalCost) ? PageKit::text(translate(QStringLiteral("点击输入")), editLook(dim))
                                           : PageKit::text(GoldTexts::cny(gold.totalCost), editLook()),
            tap([](GoldEditController *c, QWidget *) { return c->onCostTap(); }), QStringLiteral("goldCostRow"));
    } else if (mode == 1) {
        row(modeRows_, translate(QStringLiteral("黄金净价")),
            goldNegligible(gold.unitPrice)
                ? PageKit::text(translate(QStringLiteral("点击输入")), editLook(dim))
                : PageKit::text(translateArgs(QStringLiteral("%s / 克"), {GoldTexts::cny(gold.unitPrice)}), editLook()),
            tap([](GoldEditController *c, QWidget *) { return c->onPriceTap(); }), QStringLiteral("goldPriceRow"));
        const std::optional<double> fee = c->goldExtra.get().serviceFee();
        row(modeRows_, translate(QStringLiteral("手工费")),
            !fee || NumExtension::isZero(*fee) ? PageKit::text(translate(QStringLiteral("(选填)")), editLook(dim))
                                               : PageKit::text(GoldTexts::cny(*fee), editLook()),
            tap([](GoldEditController *c, QWidget *) { return c->onServiceFeeTap(); }), QStringLiteral("goldFeeRow"));
    } else {
        const QString giver = c->goldExtra.get().giver().value_or(QString());
        row(modeRows_, translate(QStringLiteral("赠送人")),
            giver.isEmpty() ? PageKit::text(translate(QStringLiteral("(选填)")), editLook(dim))
                            : PageKit::text(giver, editLook()),
            tap([](GoldEditController *c, QWidget *) { return c->onGiverTap(); }), QStringLiteral("goldGiverRow"));
    }
    // Shows the figure the user did not enter: in detail mode the total, such as 6200 for 10 g at
    // 600 plus 200, in total mode the price per gram, such as 600 for 6000 over 10 g. A gift has
    // no such line.
    QString total;
    if (mode == 1 && NumExtension::isNotZero(c->totalCost()))
        total = translateArgs(QStringLiteral("总价 %s"), {GoldTexts::cny(c->totalCost())});
    else if (mode == 0 && NumExtension::isNotZero(gold.quantity))
        total = translateArgs(QStringLiteral("%s / 克"), {GoldTexts::cny(gold.unitPrice)});
    if (!total.isEmpty()) {
        QLabel *line = PageKit::text(total, editLook(kGoldEditAccent));
        line->setObjectName(QStringLiteral("goldTotalLine"));
        QFont small = line->font();
        small.setPixelSize(12);
        line->setFont(small);
        modeRows_->addWidget(line, 0, Qt::AlignRight);
    }

    PageKit::clearLayout(infoRows_);
    row(infoRows_, translate(QStringLiteral("名称")), PageKit::text(gold.name, editLook()),
        tap([](GoldEditController *c, QWidget *) { return c->onNameTap(); }), QStringLiteral("goldNameRow"));
    // Falls back to book 1 as store does, so the row names the book the record will go to.
    const BillBookBean book = BookManager::instance().bookOf(gold.bid.value_or(1));
    auto *bookBox = new QWidget;
    auto *bookRow = new QHBoxLayout(bookBox);
    bookRow->setContentsMargins(0, 0, 0, 0);
    BookCoverOptions coverOptions;
    coverOptions.book = book;
    coverOptions.width = 21;
    coverOptions.height = 24;
    coverOptions.radius = 3;
    auto *cover = new BookCover(coverOptions);
    cover->setFixedSize(21, 24);
    bookRow->addWidget(cover);
    bookRow->addWidget(PageKit::text(book.name, editLook()));
    row(infoRows_, translate(QStringLiteral("记录账本")), bookBox,
        tap([](GoldEditController *c, QWidget *page) { return c->onBookTap(page); }), QStringLiteral("goldBookRow"));
    row(infoRows_, translate(QStringLiteral("购入时间")),
        PageKit::text(formatDate(gold.date.value_or(Clock::now()), true), editLook()),
        tap([](GoldEditController *c, QWidget *page) { return c->onDateTap(page); }), QStringLiteral("goldDateRow"));
    QLabel *linked = PageKit::text(QString(), editLook());
    linked->setObjectName(QStringLiteral("goldLinkedText"));
    const qint64 rid = gold.rid.value_or(0);
    // Ends the watch on the earlier bill before its label is replaced. With no linked bill no
    // query is opened and the text stays empty.
    linkedQuery_.reset();
    if (rid >= 1) {
        // Live: a bill deleted elsewhere stops showing as linked.
        try {
            linkedQuery_ = BillController::instance().billOfAsStream(rid);
            // The label lives only until the next rebuild, so the listener checks that it is still
            // there.
            QPointer<QLabel> target(linked);
            linkedQuery_->listen(linked, [target](const std::optional<BillBean> &bill) {
                if (target)
                    target->setText(bill ? translate(QStringLiteral("已关联")) : QString());
            });
        } catch (const std::exception &error) {
            // A query that cannot be opened costs the linked mark only; the rows after it are
            // still built.
            logError(QStringLiteral("gold linked bill"), error);
        }
    }
    const int level = level_;
    // Written out instead of using tap, since this step also needs the page's level.
    row(infoRows_, translate(QStringLiteral("关联账单")), linked, [self, level] {
        if (self) {
            QCoro::Task<> running = self->controller_->onAttachBillTap(self, level);
            Q_UNUSED(running);
        }
    }, QStringLiteral("goldBillRow"));
    const QStringList photos = gold.photoUrls();
    // The casts give both branches one pointer type, which the conditional operator requires.
    row(infoRows_, translate(QStringLiteral("图片")),
        photos.isEmpty() ? static_cast<QWidget *>(PageKit::text(translate(QStringLiteral("无")), editLook()))
                         : static_cast<QWidget *>(new BillPhotoPreview(photos, 30, QStringLiteral("loan_add"))),
        tap([](GoldEditController *c, QWidget *page) { return c->onPhotoTap(page); }), QStringLiteral("goldPhotoRow"));
}

QStringList GoldEditPage::rowTexts() const
{
    QStringList texts;
    for (const QLabel *label : findChildren<QLabel *>()) {
        // Labels from replaced rows can remain children for a while after a rebuild; those marked
        // as being deleted are left out.
        if (!label->text().isEmpty() && !label->property("deleting").toBool())
            texts << label->text();
    }
    return texts;
}

// Starts one save at a time and leaves the page once the record is stored. It does nothing if the
// edited record no longer exists.
QCoro::Task<> GoldEditPage::save()
{
    if (saving_ || !ensureRecordPresent(this))
        co_return;
    // Set before the wait, because clicks are still handled while photos upload or the name is
    // asked for.
    saving_ = true;
    QPointer<GoldEditPage> self(this);
    const bool saved = co_await controller_->onSave(this);
    // The page can be destroyed during the wait, and its members must not be touched after that.
    if (!self)
        co_return;
    // Cleared after a refusal as well, so the user can correct the input and save again.
    saving_ = false;
    if (!saved)
        co_return;
    leaveSavedEditor(this, close_);
}
