#include "app/managers_rebinder.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/document_links.h"
#include "core/db/db.h"
#include "core/managers/bill_controller.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/kv_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"
#include "core/managers/target_day_manager.h"

namespace {

void bindApplicationState()
{
    DataCenter &center = DataCenter::instance();
    BookManager::instance().setAppBindings({
        &center.currentBookId(),
        &center.profile(),
        [](const QColor &color) { AppTheme::instance().changeThemeColor(color); },
        [] { AppTheme::instance().refreshThemeForAppSettingMode(); },
    });
    BillTypeManager::instance().setTypeIconAddressProvider(
        [] { return DataCenter::instance().links().typeIconZipped(); });
}

// Only without an open database: every init would refuse with the database's
// state error, after emptying its caches.
void clearManagers()
{
    BookManager &books = BookManager::instance();
    books.setBookListForTest({});
    books.setAllBookLayoutForTest({});
    CashManager &cashes = CashManager::instance();
    cashes.setCashes({});
    cashes.setCashGroups({});
    cashes.setLoans({});
    cashes.setFixedDeposits({});
    BillTypeManager::instance().setTypesForTest({});
    TagManager::instance().setTags({});
    MemberManager::instance().setMembers({});
    CommonGroupManager::instance().setGroups({});
    TargetDayManager::instance().clear();
}

} // namespace

QCoro::Task<> initManagers()
{
    bindApplicationState();
    BillController::instance().init();
    co_await KVManager::instance().init();
    co_await BookManager::instance().init();
    co_await BillTypeManager::instance().init();
    co_await CashManager::instance().init();
    co_await CommonGroupManager::instance().init();
    co_await MemberManager::instance().init();
    co_await TagManager::instance().init();
    co_await TargetDayManager::instance().init();
}

QCoro::Task<> rebindManagers()
{
    if (DB::instance().isOpen())
        co_await initManagers();
    else
        clearManagers();
    DataCenter::instance().reloadStoredState();
}
