#pragma once

class BillEditController;
class QWidget;

// The two regions of the bill edit page that live in their own files: the
// transfer view (the third page of the type tabs) and the strip of
// parameter buttons between the amount card and the keypad. Both bind to
// the registered controller and live as long as their parent.
QWidget *createBillTransferView(BillEditController &controller, QWidget *parent);
QWidget *createBillParamsStrip(BillEditController &controller, QWidget *parent);
