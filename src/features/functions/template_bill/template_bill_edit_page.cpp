/*
 * Builds the form that edits one template and carries its save and delete through to the store.
 * The constructor fills `bean_` and gives the shared bill form a copy of its bill, so two sets of
 * values live side by side: alias and quick switch change `bean_` directly, while the bill rows
 * and the remark stay in `form_` until a save gathers them. Saving runs form, check, store and
 * then `bean_`, in that order, so a refusal or a failed write leaves the form's values alone. Code
 * that waits for a dialog holds a QPointer to the page and tests it before touching members again.
 */
#include "features/functions/template_bill/template_bill_edit_page.h"

#include "app/app_navigator.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "features/functions/template_bill/template_bill_store.h"
#include "widgets/bill_form/bill_template_mixin.h"
#include "widgets/dialogs/dialog_parts.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/text_field_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/my_list_tile.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_cupertino_switch.h"
#include "widgets/zy_icon_button.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

TemplateBillEditPage::TemplateBillEditPage(std::optional<TemplateBillBean> bean, QWidget *parent)
    : QWidget(parent)
    , form_(new BillTemplateMixin(BillFormHost::templateEdit, this))
{
    setObjectName(QStringLiteral("templateBillEditPage"));
    // A bean without `tbid` counts as new, and whatever else it holds is dropped in favour of the
    // defaults below.
    if (bean && bean->tbid) {
        bean_ = *bean;
    } else {
        // A new template starts as an expense in the book that is current now; `bid` and `sBid`
        // are taken from the same book so that they agree.
        const BillBookBean book = BookManager::instance().bookOf(DataCenter::instance().currentBookId().get());
        bean_.bill.income = BillKind::expense;
        bean_.bill.bid = book.bid;
        bean_.bill.sBid = book.sBid;
        bean_.state = 0;
        bean_.sort = 0;
        bean_.immediately = false;
    }
    // The form works on a copy, so edits in its rows do not reach `bean_.bill`. The remark lives
    // in a text controller of its own, which is why it is set apart here and read back apart in
    // onSaveBtn().
    form_->formBill.replace(bean_.bill.copy());
    form_->remarkTextController.setText(bean_.bill.remark.value_or(QString()));

    auto *column = bareColumn(this);
    auto *body = new QWidget;
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(8, 0, 8, 10);
    rows->setSpacing(0);

    // A fixed holder for the alias row: refreshOwnRows() swaps the row inside it, and the card
    // around it keeps its order.
    nameSlot_ = new QWidget;
    new QVBoxLayout(nameSlot_);
    nameSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    MyListTileOptions quick;
    quick.title = translate(QStringLiteral("快速记账"));
    quick.subtitle = translate(QStringLiteral("无需点确认，点击模板即完成记账"));
    quickSwitch_ = new ZyCupertinoSwitch(
        ZyContextExtensions::tintColor(this), [this](bool on) { setImmediately(on); },
        ZyContextExtensions::switchTrackColor(this), bean_.immediately);
    quickSwitch_->setObjectName(QStringLiteral("templateQuickSwitch"));
    quickSwitch_->setAccessibleName(quick.title);
    quick.trailing = quickSwitch_;
    quick.color = QColor(Qt::transparent);
    quick.margin = QMargins();
    rows->addWidget(BillTemplateMixin::collection({nameSlot_, new MyListTile(quick)}));

    rows->addWidget(BillTemplateMixin::collection(
        {form_->bookWidget(this), form_->incomeWidget(this), form_->typeWidget(this), form_->amountWidget(this),
         form_->exchangerateWidget(this), form_->cashWidget(this), form_->toCashWidget(this)}));
    rows->addWidget(BillTemplateMixin::collection(
        {form_->timeWidget(this), form_->memberWidget(this), form_->payerWidget(this), form_->contactWidget(this),
         form_->merchantWidget(this), form_->tagWidget(this), form_->moreWidget(), form_->remarkWidget(this)}));
    rows->addStretch(1);
    column->addWidget(new FittedScrollArea(body), 1);

    ZyConfirmButton::Options look;
    look.margin = QMargins(12, 8, 12, 12);
    auto *save = new ZyConfirmButton(
        translate(QStringLiteral("保 存")), [this] { onSaveBtn(); }, look);
    save->setObjectName(QStringLiteral("templateSave"));
    column->addWidget(save);
    // Creates the alias row for the first time, which needs `nameSlot_` and its layout to exist
    // already.
    refreshOwnRows();
}

TemplateBillEditPage::~TemplateBillEditPage() = default;

QString TemplateBillEditPage::title() const
{
    return translate(isNew() ? QStringLiteral("添加记账模板") : QStringLiteral("编辑记账模板"));
}

QCoro::Task<> TemplateBillEditPage::show(QWidget *context, std::optional<TemplateBillBean> bean)
{
    QWidget *over = AppNavigator::global() ? AppNavigator::global() : context;
    auto *page = new TemplateBillEditPage(std::move(bean));
    ZyDialogOptions options;
    // Title and actions are settled once, before the dialog opens: a page without `tbid` gets the
    // "添加" title and no delete action.
    options.title = page->title();
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    // The actions belong to the dialog's options, not to the page, so they reach the page through
    // a pointer that turns null once it is destroyed.
    QPointer<TemplateBillEditPage> guard(page);
    if (!page->isNew()) {
        options.actions.append(formDialogAction(AppIcon::deleteOutline, QStringLiteral("templateDelete"),
                                                translate(QStringLiteral("删除")), [guard] {
                                                    if (guard)
                                                        guard->onDeleteFromDialog();
                                                }));
    }
    options.actions.append(formDialogAction(AppIcon::check, QStringLiteral("templateSaveAction"),
                                            translate(QStringLiteral("保存")), [guard] {
                                                if (guard)
                                                    guard->onSaveBtn();
                                            }));
    co_await showZyDialog(over, page, options);
}

// The alias row is replaced rather than changed, so its label is built afresh from `bean_.name`.
void TemplateBillEditPage::refreshOwnRows()
{
    if (nameRow_) {
        // The old row leaves the layout and hides at once, so the two rows do not show together.
        // Its deletion waits for the event loop, because the row's own tap is what starts the
        // renaming and it must not be destroyed inside a call that came from it.
        nameSlot_->layout()->removeWidget(nameRow_);
        nameRow_->hide();
        nameRow_->deleteLater();
    }
    MyListTileOptions row;
    row.title = translate(QStringLiteral("模板别名"));
    row.subtitle = translate(QStringLiteral("不设置则显示为分类名"));
    auto *value = new QLabel(bean_.name.value_or(QString()));
    value->setObjectName(QStringLiteral("templateNameValue"));
    row.trailing = value;
    row.showArrow = true;
    row.color = QColor(Qt::transparent);
    row.margin = QMargins();
    row.onTap = [this] { onNameTap(); };
    nameRow_ = new MyListTile(row);
    nameRow_->setObjectName(QStringLiteral("templateNameRow"));
    nameSlot_->layout()->addWidget(nameRow_);
}

void TemplateBillEditPage::setName(const QString &name)
{
    // An empty alias is stored as no alias, so there is one form of "not set"; the template then
    // goes by its type's name.
    if (name.isEmpty())
        bean_.name.reset();
    else
        bean_.name = name;
    refreshOwnRows();
}

void TemplateBillEditPage::setImmediately(bool immediately)
{
    bean_.immediately = immediately;
    // Brings the switch into line when the value was set from code and not by a tap on it.
    quickSwitch_->setValue(immediately);
}

QCoro::Task<> TemplateBillEditPage::onNameTap()
{
    QPointer<TemplateBillEditPage> self(this);
    TextFieldDialogOptions options;
    options.defaultText = bean_.name.value_or(QString());
    const std::optional<QString> entered = co_await showTextFieldDialog(
        translate(QStringLiteral("记账模板别名")), translate(QStringLiteral("点击输入...")), options);
    // No value means the dialog ended without an answer and the alias stays; an empty text is an
    // answer and clears the alias through setName().
    if (!self || !entered)
        co_return;
    setName(*entered);
}

bool TemplateBillEditPage::onSaveBtn()
{
    // Everything up to the write happens on this copy. prepareForSave() alters the bill it is
    // given, even one it then refuses, and those changes must not show up in `bean_` or in the
    // form.
    TemplateBillBean saving = bean_;
    saving.bill = form_->formBill.get().copy();
    if (const std::optional<QString> refusal = TemplateBillStore::prepareForSave(saving.bill)) {
        showToast(translate(*refusal));
        return false;
    }
    // The remark comes from the text controller, since the bill held by the form need not have the
    // text typed last.
    saving.bill.remark = form_->remarkTextController.text();
    try {
        TemplateBillStore::save(saving);
    } catch (const std::exception &error) {
        logError(QStringLiteral("template save"), error);
        showToast(translate(QStringLiteral("保存失败")));
        return false;
    }
    // For a new template `saving` now carries the `tbid` the insert gave it, so from here on
    // isNew() is false and a further save would update.
    bean_ = saving;
    closeZyDialog(this);
    return true;
}

bool TemplateBillEditPage::deleteTemplate()
{
    // A template that was not stored has nothing to delete; false also tells the caller that the
    // page is still open.
    if (!bean_.tbid)
        return false;
    try {
        TemplateBillStore::remove(bean_);
    } catch (const std::exception &error) {
        logError(QStringLiteral("template delete"), error);
        showToast(translate(QStringLiteral("删除失败")));
        return false;
    }
    closeZyDialog(this);
    return true;
}

QCoro::Task<> TemplateBillEditPage::onDeleteFromDialog()
{
    if (!bean_.tbid)
        co_return;
    // The page can go away while the question is open, so `self` is tested first after the wait.
    QPointer<TemplateBillEditPage> self(this);
    const std::optional<bool> confirmed = co_await showAlertDialog(
        translate(QStringLiteral("删除")), translate(QStringLiteral("确定要删除此记账模板吗？")));
    // Closing the question without an answer counts as a no.
    if (!self || !confirmed.value_or(false))
        co_return;
    deleteTemplate();
}
