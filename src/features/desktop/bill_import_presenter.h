#pragma once

#include "core/managers/export_controller.h"

class QWidget;

// The sheets and notices of a bill-file import over `context`: the source
// sheet, the account sheet, the local-book chooser and the tips. Without a
// context no source and no book are asked.
BillImportPresenter billImportPresenterFor(QWidget *context);

// Imports `path` over the root navigator, as a file dropped on the window.
QCoro::Task<> importBillFile(QString path);
