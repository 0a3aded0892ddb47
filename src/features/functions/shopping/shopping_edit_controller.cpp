/*
 * Holds the working copy of one shopping entry while its editor is open. init() settles the list
 * and the two texts, the setters each change a local copy and hand it back through
 * `entry.replace()`, and onSave() writes the result. deleteAttachBill() is the exception that
 * writes to the database at once, after asking.
 */
#include "features/functions/shopping/shopping_edit_controller.h"

#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/app_database.h"
#include "core/db/beans/shopping_records.h"
#include "core/db/daos/shopping_bean_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_image_mixin.h"
#include "core/managers/common_group_manager.h"
#include "features/functions/shopping/shopping_controller.h"
#include "platform/key_value_store.h"
#include "widgets/dialogs/standard_dialogs.h"

ShoppingEditController::ShoppingEditController(ShoppingBean initial, QWidget *context, QObject *parent)
    : QObject(parent)
    , entry(initial.copy())
    , context_(context)
    , images_(std::make_unique<BillImageMixin>())
{
}

ShoppingEditController::~ShoppingEditController() = default;

// An entry without a list takes the one stored under the shopping page's key, and whichever id
// results is checked against the existing groups. An entry with cmgid 5 keeps 5 while that list
// exists, whatever the store holds.
void ShoppingEditController::init()
{
    ShoppingBean edited = entry.get();
    KeyValueStore &store = KeyValueStore::instance();
    const QString key = QString::fromLatin1(ShoppingController::kGroupIdKey);
    if (!edited.cmgid) {
        const KeyValueStore::Json stored = store.read(key);
        if (stored.is_number_integer())
            edited.cmgid = stored.get<qint64>();
    }
    if (edited.cmgid && !CommonGroupManager::instance().groupOf(edited.cmgid)) {
        // The all tab, or a list deleted meanwhile: the default list.
        edited.cmgid.reset();
        store.remove(key);
    }
    entry.replace(edited);
    nameText = edited.name;
    remarkText = ShoppingRecords::templateBill(edited).remark.value_or(QString());
}

bool ShoppingEditController::showPhotos() const
{
    // An attached entry is shown with its linked bill instead, so the template's pictures stay
    // hidden.
    return !isAttached() && !ShoppingRecords::templateBill(entry.get()).photoUrls().isEmpty();
}

void ShoppingEditController::setName(const QString &name)
{
    nameText = name;
    ShoppingBean edited = entry.get();
    edited.name = name;
    entry.replace(edited);
}

void ShoppingEditController::setRemark(const QString &remark)
{
    remarkText = remark;
    ShoppingBean edited = entry.get();
    // The remark is kept inside the entry's template bill, so the bill is unpacked, changed and
    // packed again.
    BillBean templ = ShoppingRecords::templateBill(edited);
    templ.remark = remark;
    ShoppingRecords::setTemplateBill(edited, templ);
    entry.replace(edited);
}

void ShoppingEditController::setTemplate(const BillBean &bill)
{
    ShoppingBean edited = entry.get();
    ShoppingRecords::setTemplateBill(edited, bill);
    entry.replace(edited);
}

bool ShoppingEditController::onSave()
{
    ShoppingBean edited = entry.get();
    if (edited.name.isEmpty()) {
        showToast(translate(QStringLiteral("请输入你要买的东西")));
        return false;
    }
    try {
        ShoppingBeanDao &dao = dbInstance().dao<ShoppingBeanDao>();
        // The id from the insert stays in the entry, so isModify() turns true and another save
        // updates the row instead of adding a second one.
        if (edited.sid)
            dao.updateFn(edited);
        else
            edited.sid = dao.insertFn(edited);
    } catch (const std::exception &error) {
        logError(QStringLiteral("保存购物事项"), error);
        showToast(translate(QStringLiteral("操作失败")));
        return false;
    }
    entry.replace(edited);
    images_->onRecordSaved();
    return true;
}

QCoro::Task<> ShoppingEditController::deleteAttachBill()
{
    if (!isAttached())
        co_return;
    const QPointer<ShoppingEditController> self = this;
    const std::optional<bool> answer =
        co_await showAlertDialog(translate(QStringLiteral("删除")), translate(QStringLiteral("确定要删除该关联账单吗？")));
    if (!self)
        co_return;
    // No answer counts as a refusal, just like false.
    if (answer != true) {
        showToast(translate(QStringLiteral("操作已取消")));
        co_return;
    }
    ShoppingBean edited = entry.get();
    try {
        // A bill that is already gone is skipped, and the link to it is still cleared.
        if (std::optional<BillBean> bill = BillController::instance().billOf(*edited.rid)) {
            bill->loadAll();
            BillController::instance().deleteBill(*bill);
        }
        edited.rid.reset();
        dbInstance().dao<ShoppingBeanDao>().updateFn(edited);
    } catch (const std::exception &error) {
        logError(QStringLiteral("删除关联账单"), error);
        showToast(translate(QStringLiteral("操作失败")));
        co_return;
    }
    // Comes after the write: on an error the listeners keep the entry with its link.
    entry.replace(edited);
}
