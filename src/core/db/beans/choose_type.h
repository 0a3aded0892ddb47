#pragma once

#include "core/db/beans/bill_book_bean.h"

#include <QList>
#include <QString>

// Which books a book menu or chooser offers.
enum class ChooseType { local, share, all, allAll, special };

namespace ChooseTypeExt {

// A new list from the book manager's cache on every call. `allAll` is headed
// by the all-books entry only while the all-books view is switched on;
// `special` always starts with the personal-books entry (bid 1).
QList<BillBookBean> books(ChooseType type);

// "ChooseType.<name>".
QString textForm(ChooseType type);

} // namespace ChooseTypeExt
