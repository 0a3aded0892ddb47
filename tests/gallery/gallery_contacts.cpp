// The coloured tab bar at rest and mid-swipe, and the contact and merchant
// screens over the gallery's database: managers, pages, editors and
// choosers.
#include "gallery.h"
#include "gallery_bill_database.h"
#include "gallery_dialog_window.h"

#include "core/managers/common_group_manager.h"
#include "features/functions/contact/contact_edit_sheet.h"
#include "features/functions/contact/contact_manager_page.h"
#include "features/functions/contact/contact_page.h"
#include "features/functions/contact/contact_screens_install.h"
#include "features/functions/merchant/merchant_detail_page.h"
#include "features/functions/merchant/merchant_edit_dialog.h"
#include "features/functions/merchant/merchant_manager_page.h"
#include "widgets/colorful_tab_bar.h"
#include "widgets/sheet/contact_choose_sheet.h"
#include "widgets/sheet/merchant_choose_sheet.h"

#include <QVBoxLayout>

namespace {

// Shows the coloured tab bar at fixed positions, and the contact and merchant managers, pages,
// editors and choosers over a handful of sample rows. Contacts and merchants share one bean and
// one manager and differ by type, 2 for contacts and 4 for merchants. The samples that need rows
// first prepare the gallery's database and then call sampleContactsAndMerchants, which does its
// work only once. Pages and editors then get their row through firstOf, which leaves out archived
// rows.
QWidget *tabBarAt(double position, int count, const QStringList &titles)
{
    auto *holder = new QWidget;
    // The controller starts at the whole part of the position, 1 for a swipe of 1.5. The holder is
    // its parent and deletes it.
    auto *controller = new TabController(count, int(position), holder);
    // Only a position with a fraction needs a drag: 1.5 leaves the bar halfway between tabs 1 and
    // 2, while 0 and 3 are already where they should rest.
    if (position != int(position))
        controller->setDragPosition(position);
    QList<TabItem> tabs;
    const QList<QColor> colours {QColor(0xFF42A5F5), QColor(0xFFEF5350), QColor(0xFF66BB6A), QColor(0xFFFFA726)};
    // The titles may outnumber the tabs, as when a bar of two uses the first two of four. A
    // missing title becomes an empty string through value, and the colours start over after the
    // fourth.
    for (int i = 0; i < count; ++i)
        tabs.append({titles.value(i), colours[i % colours.size()], {}, {}, {}});
    auto *bar = new ColorfulTabBar(controller, tabs, holder);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    holder->setFixedSize(320, 50);
    return galleryOnPage(holder, 340, 10);
}

const GalleryRegistration contactTabBars(QStringLiteral("contacts"), QStringLiteral("ColorfulTabBar"), [] {
    const QStringList titles {QStringLiteral("借款"), QStringLiteral("往来"), QStringLiteral("发票 (3)"),
                              QStringLiteral("流水 (12)")};
    return galleryRow({{QStringLiteral("at rest on 0"), tabBarAt(0, 2, titles)},
                       {QStringLiteral("swipe 1.5"), tabBarAt(1.5, 4, titles)},
                       {QStringLiteral("last of 4"), tabBarAt(3, 4, titles)}});
});

void sampleContactsAndMerchants()
{
    // Three samples call this function, and the static flag keeps the later calls from adding the
    // same rows again. It lasts for the life of the process.
    static bool done = false;
    if (done)
        return;
    done = true;
    installContactMerchantScreens();
    CommonGroupManager &manager = CommonGroupManager::instance();
    // The row gets no id here. ext is either JSON text with a phone, a remark or both, or nothing
    // at all, so the screens are shown with and without details. An archived row differs only by
    // del being 1.
    const auto add = [&manager](qint64 type, const QString &name, std::optional<QString> ext, bool archived = false) {
        CommonGroupBean row;
        row.type = type;
        row.name = name;
        row.ext = std::move(ext);
        if (archived)
            row.del = 1;
        manager.updateGroup(row);
    };
    add(2, QStringLiteral("张三"), QStringLiteral(R"({"phone":"13800000000","remark":"大学同学"})"));
    add(2, QStringLiteral("Alice"), std::nullopt);
    add(2, QStringLiteral("李四"), QStringLiteral(R"({"remark":"邻居"})"));
    add(2, QStringLiteral("8号房东"), std::nullopt);
    add(2, QStringLiteral("旧同事"), std::nullopt, true);
    add(4, QStringLiteral("星巴克"), QStringLiteral(R"({"phone":"400-820-6998"})"));
    add(4, QStringLiteral("Apple Store"), std::nullopt);
    add(4, QStringLiteral("盒马"), std::nullopt);
    // The manager is reloaded after the last row is written, and the pending events are then
    // processed, so work that was queued up to here can run before a caller reads the groups.
    manager.reload();
    QApplication::processEvents();
}

// The row is returned as a copy, so it stays valid when the manager's list changes later. Which
// row comes first depends on the manager's order, not on the order of adding. Without a match the
// result is empty and the caller has to deal with that.
std::optional<CommonGroupBean> firstOf(qint64 type)
{
    for (const CommonGroupBean &row : CommonGroupManager::instance().groups()) {
        if (row.type == type && !row.del)
            return row;
    }
    return std::nullopt;
}

const GalleryRegistration contactManagers(QStringLiteral("contacts"), QStringLiteral("Contact and merchant managers"), [] {
    // The order matters: the sample rows are written through the manager, so the database has to
    // be ready first.
    prepareGalleryBillDatabase();
    sampleContactsAndMerchants();
    auto *contacts = new ContactManagerPage(false, std::nullopt, false);
    contacts->setFixedSize(420, 560);
    auto *merchants = new MerchantManagerPage(false);
    merchants->setFixedSize(420, 560);
    return galleryRow({{QStringLiteral("contacts"), contacts}, {QStringLiteral("merchants by letter"), merchants}});
});

const GalleryRegistration contactPages(QStringLiteral("contacts"), QStringLiteral("Contact and merchant pages"), [] {
    prepareGalleryBillDatabase();
    sampleContactsAndMerchants();
    // The entries are collected one by one because each page needs a row to show. When firstOf
    // finds none, that page is left out and the other one still appears.
    QList<QPair<QString, QWidget *>> shown;
    if (const std::optional<CommonGroupBean> contact = firstOf(2)) {
        auto *page = new ContactPage(Contact(*contact), std::nullopt, false);
        page->setFixedSize(420, 700);
        shown.append({QStringLiteral("contact page"), page});
    }
    if (const std::optional<CommonGroupBean> merchant = firstOf(4)) {
        auto *page = new MerchantDetailPage(*merchant);
        page->setFixedSize(420, 700);
        shown.append({QStringLiteral("merchant page"), page});
    }
    return galleryRow(shown);
});

const GalleryRegistration contactEditors(QStringLiteral("contacts"), QStringLiteral("Contact and merchant editors, choosers"), [] {
    prepareGalleryBillDatabase();
    sampleContactsAndMerchants();
    return galleryRow(
        {{QStringLiteral("contact editor"),
          galleryPopupWindowWith(
              [](QWidget *window) {
                  // The editor needs a bean in any case, so an empty one takes the place of a
                  // contact that wasn't found.
                  leaveOpen(ContactEditSheet::show(window, Contact(firstOf(2).value_or(CommonGroupBean {}))));
              },
              QSize(460, 560))},
         {QStringLiteral("merchant editor (new)"),
          galleryPopupWindowWith([](QWidget *window) { leaveOpen(MerchantEditDialog::show(window)); }, QSize(460, 520))},
         {QStringLiteral("contact chooser, grid"),
          galleryPopupWindowWith(
              [](QWidget *window) {
                  ContactChooseSheetArgs args;
                  args.noset = true;
                  args.cmgid = 0;
                  leaveOpen(ContactChooseSheet::show(window, std::move(args)));
              },
              QSize(460, 520))},
         {QStringLiteral("merchant chooser"),
          galleryPopupWindowWith(
              [](QWidget *window) {
                  const std::optional<CommonGroupBean> merchant = firstOf(4);
                  // cmgid is itself optional, which lets both branches share one type. Without a
                  // merchant the chooser gets no preselected id.
                  leaveOpen(MerchantChooseSheet::show(window, merchant ? merchant->cmgid : std::nullopt));
              },
              QSize(460, 620))}});
});

} // namespace
