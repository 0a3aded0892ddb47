#pragma once

#include "core/db/beans/bill_book_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

// The management pages that the member and tag choosers open belong to
// their own features, which install them here at start-up. A chooser
// leaves out the button of a page that nobody installed.
namespace ChooserPages {

using PageOpener = std::function<QCoro::Task<>(QWidget *context)>;

// The local member manager, shown as a dialog; completes when it closes.
void setMemberManagerOpener(PageOpener opener);
bool hasMemberManager();
QCoro::Task<> openMemberManager(QWidget *context);

// The local tag manager, shown as a dialog; completes when it closes.
void setTagManagerOpener(PageOpener opener);
bool hasTagManager();
QCoro::Task<> openTagManager(QWidget *context);

// The tag page of one shared book and the two ways it closes, each asked
// of the page the builder made.
struct ShareBookTagsPageHooks
{
    std::function<QWidget *(const BillBookBean &book)> build;
    // Asks whether to save changed tags, saves on yes, then closes.
    std::function<QCoro::Task<>(QWidget *page)> closeWithConfirm;
    // Saves changed tags (staying open when saving fails), then closes.
    std::function<QCoro::Task<>(QWidget *page)> saveAndClose;
};
void setShareBookTagsPage(ShareBookTagsPageHooks hooks);
const ShareBookTagsPageHooks &shareBookTagsPage();

} // namespace ChooserPages
