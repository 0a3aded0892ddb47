#pragma once

#include "core/db/beans/bill_book_bean.h"
#include "core/db/beans/member_bean.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// The management pages that the member and tag choosers open belong to
// their own features, which install them here at start-up. A chooser
// leaves out the button of a page that nobody installed.
namespace ChooserPages {

using PageOpener = std::function<QCoro::Task<>(QWidget *context)>;

// The local member manager, shown as a dialog; completes when it closes.
void setMemberManagerOpener(PageOpener opener);
bool hasMemberManager();
QCoro::Task<> openMemberManager(QWidget *context);

// The member editor: `member` none creates a member, `share` edits one of a
// shared book; completes when it closes.
using MemberEditorOpener = std::function<QCoro::Task<>(QWidget *context, std::optional<MemberBean> member, bool share)>;
void setMemberEditorOpener(MemberEditorOpener opener);
bool hasMemberEditor();
QCoro::Task<> openMemberEditor(QWidget *context, std::optional<MemberBean> member = std::nullopt, bool share = false);

// Shows the bills of the members' book (the local books for none) on the
// main window's statistics page with its search bar focused.
using MemberBillSearchOpener = std::function<void(const std::optional<QString> &sBid)>;
void setMemberBillSearchOpener(MemberBillSearchOpener opener);
bool hasMemberBillSearch();
void openMemberBillSearch(const std::optional<QString> &sBid);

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
