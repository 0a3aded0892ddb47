#include "features/functions/bill_edit/bill_edit_controller.h"

// Placeholder until the save lands from its branch.
QCoro::Task<bool> BillEditController::onSaveBill(QWidget *, bool)
{
    co_return false;
}

QCoro::Task<> BillEditController::onAgainOrDel(QWidget *)
{
    co_return;
}
