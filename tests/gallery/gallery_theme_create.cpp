// Composing a theme: the resource edit page for sharing and for saving, the
// type chooser, and the create page's previews.
#include "gallery.h"

#include "app/data_center.h"
#include "core/beans/home/registry/home_registry_init.h"
#include "features/functions/theme_share/theme_share_create_page.h"
#include "features/functions/theme_share/theme_share_edit_controller.h"
#include "features/functions/theme_share/theme_share_resource_edit_page.h"
#include "features/functions/theme_share/theme_share_type_choose_sheet.h"
#include "features/home/cards/card_views.h"
#include "widgets/expandable_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

namespace {

// Runs the event loop for a fixed second and a half, so that timers and queued layout work in the
// previews get their turn. The create page sample pays this twice, once for each picture.
void settleCreatePreviews()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500)
        QApplication::processEvents();
}

// Hands back the same widget, so that sizing fits inside the braces of a galleryRow entry.
QWidget *sizedCreateView(QWidget *view, const QSize &size)
{
    view->setFixedSize(size);
    return view;
}

const GalleryRegistration editPage(QStringLiteral("theme-create"), QStringLiteral("Resource edit page"), [] {
    openGalleryDatabase();
    // This is a copy: the changes reach DataCenter only through set(), which therefore comes
    // before the pages are made. They stay in the profile for samples built later in the run.
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.billStyle = 3;
    profile.app_setting.floatAdd = false;
    DataCenter::instance().profile().set(profile);
    auto *share = new ThemeShareResourceEditPage(true);
    auto *save = new ThemeShareResourceEditPage(false);
    save->bookSection()->setExpanded(true);
    return galleryRow({{QStringLiteral("share"), sizedCreateView(share, {420, 560})},
                       {QStringLiteral("save, books open"), sizedCreateView(save, {420, 560})}});
});

const GalleryRegistration typeSheet(QStringLiteral("theme-create"), QStringLiteral("Type choose sheet"), [] {
    openGalleryDatabase();
    auto *all = new ThemeShareTypeChooseSheet(1, {});
    auto *incomes = new ThemeShareTypeChooseSheet(1, {});
    // Both sheets are made with the same arguments; this switch alone makes the second one show
    // the incomes.
    incomes->setKind(1);
    return galleryRow({{QStringLiteral("expense, all chosen"), sizedCreateView(all, {420, 560})},
                       {QStringLiteral("income"), sizedCreateView(incomes, {420, 560})}});
});

const GalleryRegistration createPage(QStringLiteral("theme-create"), QStringLiteral("Create page"), [] {
    openGalleryDatabase();
    // The main window registers the home cards at start; the previews need them.
    HomeRegistryInit::initialize();
    registerCardViews();
    ProfileBean profile = DataCenter::instance().profile().get();
    profile.bill_setting.showHotmap = 1;
    DataCenter::instance().profile().set(profile);
    const auto page = [](bool share) {
        // The previews are laid out in windows of their own: the page is
        // shown off screen, settled, and its picture goes on the sheet.
        QWidget holder;
        // Has to be set before show(): the window then goes through showing and layout as usual
        // without appearing on the screen.
        holder.setAttribute(Qt::WA_DontShowOnScreen);
        holder.resize(480, 720);
        ThemeShareEditController controller(share);
        auto *view = new ThemeShareCreatePage(&controller, &holder);
        view->resize(holder.size());
        holder.show();
        settleCreatePreviews();
        auto *picture = new QLabel;
        // The pixmap holds the painted result, so the label needs neither the view nor its
        // controller and can outlive both.
        picture->setPixmap(holder.grab());
        picture->setFixedSize(holder.size());
        // Deleted by hand because locals go in reverse order: the controller would be destroyed
        // first, and the holder would delete its child view only afterwards, while the view still
        // had a pointer to that controller.
        delete view;
        return picture;
    };
    // The braces are evaluated from left to right, so the share page is built, pictured and torn
    // down before the save page starts.
    return galleryRow({{QStringLiteral("share"), page(true)}, {QStringLiteral("save"), page(false)}});
});

} // namespace
