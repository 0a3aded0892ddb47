/*
 * Shows one split family, a parent bill with its parts, and deletes a part on the second tap. The
 * controller works out the family key from the entry bill, then two database queries keep the
 * parent and the parts current in observables. The sheet listens to those and queues a rebuild on
 * a change. Its buttons call the controller or open the edit dialog without touching the rows
 * themselves, since new data reaches the list through the observables. The controller lives in the
 * page registry, where another sheet's controller can replace it, so a rebuild first checks that
 * it still exists.
 */
#include "widgets/sheet/bill_split_sheet.h"

#include "widgets/sheet/titled_sheet_dialog.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/db/watched_query.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_split_writes.h"
#include "widgets/app_icons.h"
#include "widgets/bill_card/bill_row_painter.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/sheet/bill_row_block.h"
#include "widgets/sheet/bill_split_edit_dialog.h"
#include "widgets/sheet/split_sheet_parts.h"
#include "widgets/zy_icon_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

// ---- controller ----

BillSplitController::BillSplitController(BillBean entryBill)
    : entryBill_(std::move(entryBill))
{
}

BillSplitController::~BillSplitController() = default;

void BillSplitController::onInit()
{
    // A part brings its parent and its siblings along, so there is something to show before the
    // queries deliver. A part with splitFrom 12 gives key 12; any other bill is taken as the
    // parent and gives its own rid.
    if (entryBill_.splitted.value_or(false) && entryBill_.splitFrom) {
        parentBill_.replace(entryBill_.splitParent ? *entryBill_.splitParent : BillBean());
        splitBills_.replace(entryBill_.splitBills.value_or(QList<BillBean> {}));
        familyKey_ = *entryBill_.splitFrom;
    } else {
        parentBill_.replace(entryBill_);
        familyKey_ = entryBill_.rid.value_or(0);
    }
    const BillController &controller = BillController::instance();
    // The query may report no parent, but the observable holds a plain bill, so the entry bill
    // stands in.
    parentStream_ = controller.billOfAsStream(familyKey_);
    parentStream_->listen(
        this, [this](const std::optional<BillBean> &parent) { parentBill_.replace(parent ? *parent : entryBill_); });
    partsStream_ = controller.queryBillsAsStream(BillsStreamQuery {.where = {.splitFrom = familyKey_}});
    partsStream_->listen(this, [this](const QList<BillBean> &parts) { splitBills_.replace(parts); });
}

void BillSplitController::onClose()
{
    parentStream_.reset();
    partsStream_.reset();
}

double BillSplitController::totalAmount() const
{
    // A parent of 60 with parts of 25 and 15 gives 100.
    double total = parentBill_.get().realAmount();
    for (const BillBean &part : splitBills_.get())
        total += part.realAmount();
    return total;
}

bool BillSplitController::isConfirmingDelete(const BillBean &part) const
{
    // An empty optional equals no number, so with nothing armed this is false even for a part
    // without a rid, which counts as 0.
    return confirmingDeleteRid_.get() == part.rid.value_or(0);
}

void BillSplitController::cancelDeleteConfirm()
{
    confirmingDeleteRid_.set(std::nullopt);
}

bool BillSplitController::onDeleteBill(const BillBean &part)
{
    // One rid is held, so a tap on part 9 while part 7 is armed moves the arming to 9 and deletes
    // neither.
    if (!isConfirmingDelete(part)) {
        confirmingDeleteRid_.set(part.rid.value_or(0));
        return false;
    }
    // Disarmed before the write, so that after a failure the button is idle again and another try
    // takes two taps.
    confirmingDeleteRid_.set(std::nullopt);
    try {
        return BillSplitWrites::deletePart(parentBill_.get().rid.value_or(0), part);
    } catch (const std::exception &error) {
        // The family is as it was: the deletion ran in one transaction.
        logError(QStringLiteral("onDeleteBill"), error);
        return false;
    }
}

// ---- sheet ----

BillSplitSheet::BillSplitSheet(BillBean bill, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("billSplitSheet"));
    // The registry takes ownership. The raw pointer serves the calls, and the guarded one tells
    // when the registry has destroyed the controller.
    controller_ = &PageControllerRegistry::instance().put(std::make_unique<BillSplitController>(std::move(bill)));
    alive_ = controller_;
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // Arming changes an observable from inside a row button's own callback; a direct rebuild there
    // would replace the button while it still runs.
    const auto queue = SplitSheetParts::rebuildLater(this, [this] { rebuild(); });
    controller_->parentBill().listen(this, [queue](const BillBean &) { queue(); });
    controller_->splitBills().listen(this, [queue](const QList<BillBean> &) { queue(); });
    controller_->confirmingDeleteRid().listen(this, [queue](const std::optional<qint64> &) { queue(); });
    rebuild();
    // Escape first disarms an armed deletion; only then does it close.
    SplitSheetParts::disarmBeforeClose(this, [self = QPointer<BillSplitSheet>(this)] {
        if (!self || !self->alive_ || !self->controller_->confirmingDeleteRid().get())
            return false;
        self->controller_->cancelDeleteConfirm();
        return true;
    });
}

BillSplitSheet::~BillSplitSheet()
{
    // When another sheet has put its own controller in the registry, the pointers differ and that
    // controller stays.
    if (PageControllerRegistry::instance().find<BillSplitController>() == controller_)
        PageControllerRegistry::instance().remove<BillSplitController>();
}

QCoro::Task<> BillSplitSheet::show(QWidget *context, BillBean bill)
{
    if (!context)
        co_return;
    co_await showTitledSheetDialog(context, new BillSplitSheet(std::move(bill)), translate(QStringLiteral("拆分详情")));
}

QString BillSplitSheet::totalText() const
{
    const BillBean &parent = controller_->parentBill().get();
    return translate(QStringLiteral("合计")) + QLatin1Char(' ')
        + NumExtension::numCurrencyWithCode(controller_->totalAmount(), parent.currencyCodeOrBaseCode());
}

void BillSplitSheet::rebuild()
{
    // A queued rebuild can run after the controller was replaced, when controller_ no longer
    // points to anything.
    if (!alive_)
        return;
    // The rows are about to be replaced, so the pointers to their buttons go first and buildPart
    // fills the lists again.
    deleteButtons_.clear();
    secondButtons_.clear();
    const BillBean &parent = controller_->parentBill().get();
    const QList<BillBean> &parts = controller_->splitBills().get();

    QPointer<BillSplitSheet> self(this);
    SplitSheetParts::ListSheet list;
    list.headTitle = translate(QStringLiteral("原账单"));
    if (!parts.isEmpty()) {
        list.total = SplitSheetParts::Trailing {
            totalText(), parent.income == BillKind::expense ? BillTone::expense : BillTone::income};
        list.addBlocks = [this, &parts](QVBoxLayout *rows, QWidget *) {
            for (const BillBean &part : parts)
                rows->addWidget(buildPart(part));
        };
    }
    // Borrowed from the observable, like the parts above: the list description must not be kept
    // beyond this call.
    list.head = &parent;
    list.listTitle = translate(QStringLiteral("子账单"));
    list.emptyTitle = translate(QStringLiteral("还没有拆分账单"));
    list.addText = translate(parts.isEmpty() ? QStringLiteral("添加拆分") : QStringLiteral("继续拆分"));
    list.onAdd = [self] {
        if (self)
            self->onAddTap();
    };
    SplitSheetParts::showListSheet(column_, body_, list, &addButton_, this);
}

QWidget *BillSplitSheet::buildPart(const BillBean &part)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QPointer<BillSplitSheet> self(this);
    SplitSheetParts::ListedBill listed;
    // The row borrows the part for building, while the callbacks below copy it, because they run
    // later, when the observable's list may have been replaced.
    listed.bill = &part;
    listed.dateEnable = false;
    listed.armIcon = AppIcon::deleteOutline;
    listed.armedText = translate(QStringLiteral("确认删除"));
    listed.armed = controller_->isConfirmingDelete(part);
    listed.onArm = [self, part] {
        if (self)
            self->controller_->onDeleteBill(part);
    };
    listed.onCancel = [self] {
        if (self)
            self->controller_->cancelDeleteConfirm();
    };
    listed.idleIcon = AppIcon::edit;
    listed.onIdle = [self, part] {
        if (self)
            self->onEditBill(part);
    };
    const SplitSheetParts::ListedButtons buttons = SplitSheetParts::addListedBill(column, listed, block);
    // Both lists grow in the order of the parts, so index i means the same part in each.
    deleteButtons_.append(buttons.arm);
    secondButtons_.append(buttons.second);
    return block;
}

QCoro::Task<> BillSplitSheet::onAddTap()
{
    // Without a bill the dialog creates a new part. Its result is dropped because the parts query
    // brings the saved one.
    co_await BillSplitEditDialog::show(this, controller_->parentBill().get());
}

QCoro::Task<> BillSplitSheet::onEditBill(BillBean part)
{
    co_await BillSplitEditDialog::show(this, controller_->parentBill().get(), std::move(part));
}
