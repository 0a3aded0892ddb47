// The category market: the market page, the icon search's hits, the create
// dialog of a hit and the page that shares one's own categories.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/managers/bill_type_manager.h"
#include "features/functions/theme_share/bill_type_create_dialog.h"
#include "features/functions/theme_share/bill_type_icon_search_bar_delegate.h"
#include "features/functions/theme_share/theme_share_bill_type_market_page.h"
#include "features/functions/theme_share/theme_share_share_bill_type_page.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>

namespace {

// Pictures the category market from made-up search hits and the local bill types. typesWindow()
// serves the create dialog: it opens it in a sample window, lets pending events run and settles
// the dialog's routes. The search hits are drawn in a temporary window and kept as an image, while
// the market and share pages are returned as live widgets. Each entry opens the gallery's database
// before it builds anything.
const QSize kTypesWindow(560, 660);
const QString kSheet = QStringLiteral("theme-types");

QWidget *typesWindow(const std::function<void(QWidget *)> &open)
{
    auto *window = new GallerySamplePage(kTypesWindow, {QStringLiteral("分类"), 48, 16, 60, 58, 50, 6});
    setOverlayHost(window);
    open(window);
    setOverlayHost(nullptr);
    // Several rounds, because handling one event can post others, such as a new layout; they
    // should be through before the routes are settled.
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    if (ZyDialogHost *host = ZyDialogHost::of(window, false)) {
        for (ZyDialogRoute *route : host->routes())
            route->settleForPreview();
    }
    return window;
}

const GalleryRegistration typesCreateDialog(kSheet, QStringLiteral("Create dialog"), [] {
    openGalleryDatabase();
    const auto dialog = [](bool withParent) {
        return typesWindow([withParent](QWidget *window) {
            ThemeBillTypeIconBean hit;
            hit.name = withParent ? QStringLiteral("夜宵") : QStringLiteral("🍜面条");
            // The two samples are opposites: the letter hit has no icon and draws on its name, the
            // picture hit carries an icon key instead.
            hit.useWord = !withParent;
            if (withParent)
                hit.icon = QStringLiteral("canyin");
            leaveOpen(BillTypeCreateDialog::show(window, std::nullopt, hit));
            auto *view = galleryTopDialogView<BillTypeCreateDialog>(window);
            if (!view || !withParent)
                return;
            for (const BillTypeBean &type : BillTypeManager::instance().types()) {
                // Looks for the first expense that is top-level, has an id below 495 and isn't
                // deleted. An unset income never equals 2, so such a type is passed over. If none
                // fits, the dialog stays without a parent.
                if (type.income == 2 && type.fatherTid.value_or(0) < 1 && type.tid.value_or(0) < 495 && !type.del) {
                    // The dialog's type is changed as a whole: copy it, set the father, put the
                    // copy back. What the dialog took from the hit is kept that way.
                    BillTypeBean composed = view->type().get();
                    composed.fatherTid = type.tid;
                    view->type().replace(composed);
                    break;
                }
            }
        });
    };
    return galleryRow({{QStringLiteral("a letter-icon hit"), dialog(false)},
                       {QStringLiteral("a picture hit under a parent"), dialog(true)}});
});

const GalleryRegistration typesSearchHits(kSheet, QStringLiteral("Icon search hits"), [] {
    openGalleryDatabase();
    QList<ThemeBillTypeIconBean> hits;
    const QStringList icons {QStringLiteral("canyin"), QStringLiteral("jiaotong"), QStringLiteral("gouwu"),
                             QStringLiteral("gongzi"), QStringLiteral("yiliao")};
    for (int i = 0; i < 40; ++i) {
        ThemeBillTypeIconBean hit;
        // Hits 4, 13, 22 and 31 are letter icons. The other names are cut to between 4 and 11
        // characters, so short and long labels stand side by side: hit 0 reads 分类名称, while hit 15
        // keeps its full name with the number.
        hit.name = i % 9 == 4 ? QStringLiteral("🎮游戏") : QStringLiteral("分类名称很长的图标%1").arg(i).left(4 + i % 8);
        hit.useWord = i % 9 == 4;
        if (!hit.useWord)
            hit.icon = icons.at(i % icons.size());
        hits.append(hit);
    }
    // The grid takes its columns from its window's width, as on the search
    // page that fills the window: it is pictured in a window of its own,
    // 560 wide (8 columns).
    QWidget window;
    window.setFixedSize(560, 420);
    auto *area = new QScrollArea(&window);
    // The window has no layout, so the area is sized by hand to fill it.
    area->setGeometry(0, 0, 560, 420);
    area->setWidgetResizable(true);
    auto *grid = new BillTypeIconGrid([](const ThemeBillTypeIconBean &) {});
    area->setWidget(grid);
    // The hits arrive once the grid sits inside the window, whose width it needs for its columns.
    grid->setHits(hits);
    window.show();
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    auto *picture = new QLabel;
    // The window and all in it are destroyed when the lambda ends; the grabbed image is what lives
    // on in the label. It has to be taken after the rounds of events above, when the grid has been
    // laid out.
    picture->setPixmap(window.grab());
    return galleryFixedWidth(picture, 560);
});

const GalleryRegistration typesMarketPage(kSheet, QStringLiteral("Market and share pages"), [] {
    openGalleryDatabase();
    auto *market = new ThemeShareBillTypeMarketPage(std::nullopt);
    market->setFixedSize(420, 560);
    auto *share = new ThemeShareShareBillTypePage;
    share->setFixedSize(420, 640);
    return galleryRow({{QStringLiteral("market (list from the market helper)"), market},
                       {QStringLiteral("share my categories"), share}});
});

} // namespace
