/*
 * Keeps the functions that open the management pages, so that the choosers can open them without
 * knowing the features behind them. A feature installs its function with a setter, a chooser asks
 * the matching has function whether to offer the page, and the open function runs it. Without an
 * installed function, opening does nothing.
 */
#include "widgets/sheet/chooser_pages.h"

namespace ChooserPages {

namespace {

PageOpener &memberManager()
{
    // Built on first use, so installing works even while other static objects are still being
    // built.
    static PageOpener opener;
    return opener;
}

PageOpener &tagManager()
{
    static PageOpener opener;
    return opener;
}

MemberEditorOpener &memberEditor()
{
    static MemberEditorOpener opener;
    return opener;
}

MemberBillSearchOpener &memberBillSearch()
{
    static MemberBillSearchOpener opener;
    return opener;
}

ShareBookTagsPageHooks &shareBookTags()
{
    static ShareBookTagsPageHooks hooks;
    return hooks;
}

} // namespace

void setMemberManagerOpener(PageOpener opener)
{
    // An empty function takes the page out again, and hasMemberManager() then answers false.
    memberManager() = std::move(opener);
}

bool hasMemberManager()
{
    return bool(memberManager());
}

QCoro::Task<> openMemberManager(QWidget *context)
{
    // A copy: the page may install another opener while it is open.
    const PageOpener opener = memberManager();
    if (!opener)
        co_return;
    QCoro::Task<> page = opener(context);
    co_await page;
}

void setMemberEditorOpener(MemberEditorOpener opener)
{
    memberEditor() = std::move(opener);
}

bool hasMemberEditor()
{
    return bool(memberEditor());
}

QCoro::Task<> openMemberEditor(QWidget *context, std::optional<MemberBean> member, bool share)
{
    // The copy lives until the editor has closed. If the opener is a coroutine lambda, its
    // captures sit in this object and must outlast the wait.
    const MemberEditorOpener opener = memberEditor();
    if (!opener)
        co_return;
    QCoro::Task<> editor = opener(context, std::move(member), share);
    co_await editor;
}

void setMemberBillSearchOpener(MemberBillSearchOpener opener)
{
    memberBillSearch() = std::move(opener);
}

bool hasMemberBillSearch()
{
    return bool(memberBillSearch());
}

void openMemberBillSearch(const std::optional<QString> &sBid)
{
    if (const MemberBillSearchOpener opener = memberBillSearch())
        opener(sBid);
}

void setTagManagerOpener(PageOpener opener)
{
    tagManager() = std::move(opener);
}

bool hasTagManager()
{
    return bool(tagManager());
}

QCoro::Task<> openTagManager(QWidget *context)
{
    const PageOpener opener = tagManager();
    if (!opener)
        co_return;
    QCoro::Task<> page = opener(context);
    co_await page;
}

void setShareBookTagsPage(ShareBookTagsPageHooks hooks)
{
    shareBookTags() = std::move(hooks);
}

// The reference shows whatever is installed now, also after a later setShareBookTagsPage(). Any
// hook may be empty, so test it before the call.
const ShareBookTagsPageHooks &shareBookTagsPage()
{
    return shareBookTags();
}

} // namespace ChooserPages
