// Replaced when the transfer view and parameter strip land
#include "features/functions/bill_edit/bill_edit_parts.h"

#include <QWidget>

QWidget *createBillTransferView(BillEditController &, QWidget *parent)
{
    return new QWidget(parent);
}

QWidget *createBillParamsStrip(BillEditController &, QWidget *parent)
{
    return new QWidget(parent);
}
