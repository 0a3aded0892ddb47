// The bill settings: the page with its groups, the editor options and the
// per-book defaults pages, and the style sheets and pins dialog as they
// stand once opened.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "features/functions/search/zy_search_page.h"
#include "features/settings/bill_default_params_page.h"
#include "features/settings/bill_setting_edit_menu_page.h"
#include "features/settings/bill_setting_page.h"
#include "features/settings/setting_page.h"
#include "features/settings/sidebar_pinned_entries_dialog.h"
#include "widgets/sheet/bill_card_style_sheet.h"
#include "widgets/sheet/dialpad_sheet.h"
#include "widgets/sheet/icon_style_sheet.h"
#include "widgets/sheet/type_choose_setting_sheet.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Registers gallery pictures of the bill settings screens; each registration pairs a group and a
// title with a lambda that builds the widget to be pictured. Plain pages pass through sized, which
// fixes their size before galleryOnPage wraps them. Sheets and the pins dialog are instead opened
// over a window supplied by galleryPopupWindowWith, and what their show call returns goes to
// leaveOpen. Builders that open the gallery database do so before they create a page or sheet, and
// this order has to stay.
QWidget *sized(QWidget *page, QSize size)
{
    page->setFixedSize(size);
    return galleryOnPage(page);
}

const GalleryRegistration settingPage(QStringLiteral("bill_settings"), QStringLiteral("Bill settings page"), [] {
    return galleryRow({{QStringLiteral("the two groups"), sized(new BillSettingPage, QSize(420, 1000))}});
});

// Each state gets a SettingPage of its own, because a tap changes the page it is made on and one
// widget cannot stand in six places of the row.
const GalleryRegistration panel(QStringLiteral("bill_settings_panel"), QStringLiteral("Settings page"), [] {
    openGalleryDatabase();
    auto *more = new SettingPage;
    // A QCoro task starts running as soon as it is called, so when tapEntry returns it has already
    // run up to its first suspension. Nothing awaits it here; the local only holds the returned
    // task.
    QCoro::Task<> opening = more->tapEntry(SettingEntry::billMore);
    Q_UNUSED(opening);
    // The cast gives null when the content is absent or of another class. The colour menu is then
    // left unopened and the page is pictured as the tap left it.
    if (auto *page = qobject_cast<BillSettingPage *>(more->content()))
        page->openMenu(PersonalizationMenu::color);
    auto *options = new SettingPage;
    options->tapFunc(FuncInfo::menus);
    auto *other = new SettingPage;
    QCoro::Task<> otherOpening = other->tapEntry(SettingEntry::other);
    Q_UNUSED(otherOpening);
    auto *about = new SettingPage;
    QCoro::Task<> aboutOpening = about->tapEntry(SettingEntry::about);
    Q_UNUSED(aboutOpening);
    auto *contact = new SettingPage;
    QCoro::Task<> contactOpening = contact->tapEntry(SettingEntry::contact);
    Q_UNUSED(contactOpening);
    auto *exports = new SettingPage;
    QCoro::Task<> exportOpening = exports->tapEntry(SettingEntry::exportBills);
    Q_UNUSED(exportOpening);
    return galleryRow({{QStringLiteral("More with the editor open"), sized(more, QSize(1000, 640))},
                       {QStringLiteral("bill options"), sized(options, QSize(1000, 640))},
                       {QStringLiteral("other"), sized(other, QSize(1000, 640))},
                       {QStringLiteral("about"), sized(about, QSize(1000, 640))},
                       {QStringLiteral("contact"), sized(contact, QSize(1000, 640))},
                       {QStringLiteral("import and export"), sized(exports, QSize(1000, 640))}});
});

const GalleryRegistration editMenuPage(QStringLiteral("bill_settings"), QStringLiteral("Editor options page"), [] {
    return galleryRow({{QStringLiteral("shown and hidden options"), sized(new BillSettingEditMenuPage(true), QSize(420, 1000))}});
});

// Two separate pages are built, one left as constructed and one with its book panel opened before
// it is sized, so both states can stand side by side.
const GalleryRegistration defaultsPage(QStringLiteral("bill_settings"), QStringLiteral("Bill defaults page"), [] {
    openGalleryDatabase();
    auto *open = new BillDefaultParamsPage(true);
    open->setBookPanelOpen(true);
    return galleryRow({{QStringLiteral("defaults"), sized(new BillDefaultParamsPage(true), QSize(420, 520))},
                       {QStringLiteral("book panel open"), sized(open, QSize(420, 520))}});
});

// Each sheet has a window to itself. The task from show is passed to leaveOpen instead of being
// awaited, so the builder can return while the sheet is still up.
const GalleryRegistration styleSheets(QStringLiteral("bill_settings_sheets"), QStringLiteral("Icon style and layout"), [] {
    openGalleryDatabase();
    return galleryRow(
        {{QStringLiteral("icon style"),
          galleryPopupWindowWith([](QWidget *window) { leaveOpen(IconStyleSheet::show(window)); }, QSize(460, 820))},
         {QStringLiteral("chooser layout"), galleryPopupWindowWith(
                                                [](QWidget *window) { leaveOpen(TypeChooseSettingSheet::show(window)); },
                                                QSize(460, 820))}});
});

const GalleryRegistration rowSheets(QStringLiteral("bill_settings_sheets"), QStringLiteral("Bill rows and keypad"), [] {
    openGalleryDatabase();
    return galleryRow(
        {{QStringLiteral("bill rows"),
          galleryPopupWindowWith([](QWidget *window) { leaveOpen(BillCardStyleSheet::show(window)); }, QSize(460, 820))},
         {QStringLiteral("keypad"),
          galleryPopupWindowWith([](QWidget *window) { leaveOpen(DialpadSheet::show(window)); }, QSize(460, 820))},
         {QStringLiteral("sidebar pins"),
          galleryPopupWindowWith([](QWidget *window) { leaveOpen(SidebarPinnedEntriesDialog::show(window)); },
                                 QSize(460, 820))}});
});

// A search of nothing: the page as it opens, before any search.
class GallerySearchDelegate : public ZySearchDelegate
{
public:
    // The parent handed on to the base is a QObject owner, so the delegate is deleted together
    // with the window it is created for.
    explicit GallerySearchDelegate(QObject *parent)
        : ZySearchDelegate(QStringLiteral("请输入搜索关键词"), parent)
    {
    }
    QWidget *buildResults(QWidget *) override { return galleryLabel(QStringLiteral("results")); }
    QList<QWidget *> buildActions(QWidget *) override { return {galleryLabel(QStringLiteral("取消"))}; }
    QWidget *buildSearching(QWidget *) override { return new QWidget; }
    // The co_return makes this a coroutine that finishes at once without suspending; an empty body
    // without it would return no task at all.
    QCoro::Task<> search(QString) override { co_return; }
};

const GalleryRegistration searchPage(QStringLiteral("bill_settings_sheets"), QStringLiteral("Search page"), [] {
    return galleryRow({{QStringLiteral("opened"), galleryPopupWindowWith(
                                                      [](QWidget *window) {
                                                          // The window owns the delegate, so no one here has
                                                          // to delete it.
                                                          leaveOpen(showZySearch(window, new GallerySearchDelegate(window)));
                                                          // The page is looked up among the window's children,
                                                          // so this must follow the call that shows it. With
                                                          // no such page the loop simply does nothing.
                                                          for (ZySearchPage *page : window->findChildren<ZySearchPage *>())
                                                              page->settleForPreview();
                                                      },
                                                      QSize(460, 400))}});
});

} // namespace
