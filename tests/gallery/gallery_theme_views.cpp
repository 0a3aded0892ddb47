// The theme screens' own views: the like heart in its states and during its
// burst, the first-visit tour lighting up a control of a page, the theme's
// picture viewer and the demos of the theme previews.
#include "gallery.h"

#include "features/functions/theme_share/theme_demo_views.h"
#include "features/functions/theme_share/theme_share_theme_photo_viewer_page.h"

#include "platform/key_value_store.h"
#include "widgets/guided_tour.h"
#include "widgets/like_button.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Registers pictures of the like heart, the guided tour, the photo viewer and the theme demos, all
// with made-up data. Moving or passing states are held still through the widgets' preview calls,
// so a burst is shown at a given progress instead of being timed. likeSample() makes the hearts,
// and burstSample() wraps one in a box with room around it. The tour is the exception: it is
// started by a timer after its entry has returned. galleryViewerTheme() supplies the viewer with
// previews, covers and bill-type icons.
LikeButton *likeSample(int count, bool liked, LikeButton::CountPlacement placement = LikeButton::CountPlacement::right)
{
    auto *button = new LikeButton;
    button->setCount(count);
    button->setLiked(liked);
    button->setCountPlacement(placement);
    return button;
}

// Room around a heart for its burst.
QWidget *burstSample(double progress)
{
    auto *box = new QWidget;
    box->setFixedSize(90, 70);
    auto *button = likeSample(0, true);
    // setParent() moves a widget to the corner of its new parent, so the heart has to be placed
    // after it, not before.
    button->setParent(box);
    button->setCount(1);
    button->move(24, 20);
    // The progress is a fraction of the whole burst; the entry below shows it at 0.25, 0.5 and
    // 0.8.
    button->showBurstForPreview(progress);
    return box;
}

const GalleryRegistration likeButtons(QStringLiteral("theme_views"), QStringLiteral("Like button"), [] {
    auto *focused = likeSample(36, false);
    focused->showFocusedForPreview();
    auto *large = likeSample(7, true);
    large->setIconSize(30);
    return galleryRow({{QStringLiteral("0, not liked"), likeSample(0, false)},
                       {QStringLiteral("128, liked"), likeSample(128, true)},
                       {QStringLiteral("under, 0"), likeSample(0, false, LikeButton::CountPlacement::below)},
                       {QStringLiteral("under, 12 liked"), likeSample(12, true, LikeButton::CountPlacement::below)},
                       {QStringLiteral("heart 30"), large},
                       {QStringLiteral("focus"), focused},
                       {QStringLiteral("burst 0.25"), burstSample(0.25)},
                       {QStringLiteral("burst 0.5"), burstSample(0.5)},
                       {QStringLiteral("burst 0.8"), burstSample(0.8)}});
});

const GalleryRegistration guidedTour(QStringLiteral("theme_views"), QStringLiteral("Guided tour, step 1 of 2"), [] {
    auto *page = new QWidget;
    page->setFixedSize(420, 260);
    auto *column = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    bar->addWidget(galleryLabel(QStringLiteral("主题市场"), 17));
    bar->addStretch();
    auto *likes = new ZyIconButton(AppIcon::favoriteBorder, [] {});
    auto *shares = new ZyIconButton(AppIcon::share, [] {});
    bar->addWidget(likes);
    bar->addWidget(shares);
    column->addLayout(bar);
    column->addStretch();
    const QString key = QStringLiteral("kStorageIntroGallery");
    // Drops whatever an earlier run left under the key, so that the tour finds the store as on a
    // first visit. This has to happen before the tour starts.
    KeyValueStore::instance().remove(key);
    auto *tour = new GuidedTour(page, key, page);
    // Steps are shown in the order they are added, so the picture of step 1 lights up the
    // favourites button and not the share button.
    tour->addStep(likes, QStringLiteral("这里是您收藏的主题或分类"));
    tour->addStep(shares, QStringLiteral("点这里可以与大家分享您的主题"));
    // The tour starts once the page is shown, as a page starts its own.
    QTimer::singleShot(0, page, [tour] { tour->start(); });
    // The timer above fires only when control is back in the event loop, so the page is returned
    // before the tour begins. With the page as its context, the call is dropped if the page is
    // deleted first.
    return galleryOnPage(page);
});

} // namespace

namespace {

ThemeShareBean galleryViewerTheme()
{
    ThemeShareBean theme;
    // Gives the viewer three kinds of pictures to sort: six previews, the two covers in the
    // settings and the icons of fourteen bill types.
    QStringList previews;
    for (int i = 0; i < 6; ++i)
        previews.append(QStringLiteral("https://pics.example/preview%1.png").arg(i));
    theme.previewImages = previews;
    theme.settings = nlohmann::ordered_json {{"bookCover", "https://pics.example/book.png"},
                                             {"cashCover", "https://pics.example/cash.png"}};
    QList<ThemeShareBillType> types;
    for (int i = 0; i < 14; ++i) {
        // Only name and icon are filled in; the types have no ids, so don't use this sample where
        // types are looked up or nested.
        ThemeShareBillType type;
        type.name = QStringLiteral("分类%1").arg(i);
        type.icon = QStringLiteral("https://pics.example/icon%1.png").arg(i);
        types.append(type);
    }
    theme.billTypes = types;
    return theme;
}

const GalleryRegistration
    viewerPage(QStringLiteral("theme_views"), QStringLiteral("Theme photo viewer: sections, icons"), [] {
        // Each page gets a theme of its own and a set of four switches. This one turns on just the
        // second, the next one the first and third, which gives the icons alone.
        auto *sections = new ThemeShareThemePhotoViewerPage(galleryViewerTheme(), {false, true, false, false});
        sections->setFixedSize(420, 520);
        auto *icons = new ThemeShareThemePhotoViewerPage(galleryViewerTheme(), {true, false, true, false});
        icons->setFixedSize(420, 520);
        // The same switches as for the icons page but with an empty theme, so the page has nothing
        // to show and falls back to its empty state.
        auto *none = new ThemeShareThemePhotoViewerPage(ThemeShareBean {}, {true, false, true, false});
        none->setFixedSize(420, 520);
        return galleryRow({{QStringLiteral("all pictures"), sections},
                           {QStringLiteral("icons only"), icons},
                           {QStringLiteral("no icons"), none}});
    });

const GalleryRegistration demos(QStringLiteral("theme_views"), QStringLiteral("Theme demos at scale 1 and 0.5"), [] {
    auto *column = new QWidget;
    // Wide enough for a demo at full scale, 600, plus the layout's margins; the page around it is
    // given 660.
    column->setFixedWidth(640);
    auto *layout = new QVBoxLayout(column);
    layout->setSpacing(10);
    // The scale is the shown width divided by 600, so 600 gives 1 and 300 would give 0.5. The
    // decimal point matters: between two integers, 300 / 600 would be 0.
    layout->addWidget(new UserCenterDemo(std::nullopt, 600.0 / 600));
    layout->addWidget(new CashDemo(std::nullopt, std::nullopt, false, 1.0));
    auto *row = new QHBoxLayout;
    // At half scale two demos fit side by side in the width that one takes above. This one also
    // sets the colour and the flag that the full-size one leaves off.
    row->addWidget(new CashDemo(std::nullopt, QColor(Qt::white), true, 0.5));
    row->addWidget(new SavingDemo(std::nullopt, 0.5));
    layout->addLayout(row);
    return galleryOnPage(column, 660);
});

} // namespace
