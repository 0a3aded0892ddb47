#include "app/managers_rebinder.h"

#include "app/data_center.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/common_group_manager.h"
#include "core/managers/member_manager.h"
#include "core/managers/tag_manager.h"

QCoro::Task<> rebindManagers()
{
    BookManager &books = BookManager::instance();
    books.setBookList({});
    books.setAllBookLayout({});
    CashManager &cashes = CashManager::instance();
    cashes.setCashes({});
    cashes.setCashGroups({});
    cashes.setLoans({});
    cashes.setFixedDeposits({});
    BillTypeManager::instance().setTypes({});
    TagManager::instance().setTags({});
    MemberManager::instance().setMembers({});
    CommonGroupManager::instance().setGroups({});
    DataCenter::instance().reloadStoredState();
    co_return;
}
