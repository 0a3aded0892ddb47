// The theme market's views: the market cards (a cover, a bill-type set, a
// theme without picture and author), a list of them, the saved themes page
// and the share success dialog.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/managers/kv_manager.h"
#include "features/functions/theme_share/theme_share_card.h"
#include "features/functions/theme_share/theme_share_controller.h"
#include "features/functions/theme_share/theme_share_list_view.h"
#include "features/functions/theme_share/theme_share_my_theme_page.h"
#include "features/functions/theme_share/theme_share_success_dialog.h"

#include <QBuffer>
#include <QPainter>

#include <QCoro/QCoroTask>

namespace {

// An inline cover of `size`, so that the sample needs no network.
QString coverPicture(QSize size, int hue)
{
    QImage cover(size, QImage::Format_RGB32);
    QPainter painter(&cover);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor::fromHsv(hue, 90, 250));
    // Hues run from 0 to 359, so the sum has to wrap: 320 + 40 gives 0 rather than an invalid 360.
    fill.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 160, 200));
    painter.fillRect(cover.rect(), fill);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.setPen(Qt::NoPen);
    // Both blocks scale with the cover but keep a gap of 16 between them. At a height of 320 the
    // first runs from 24 to 104 and the second starts at 120; at 200 they meet the gap at 74 and
    // 90. Dividing by 4.0 keeps the fractions.
    painter.drawRoundedRect(QRectF(12, 24, size.width() - 24, size.height() / 4.0), 8, 8);
    painter.drawRoundedRect(QRectF(12, 40 + size.height() / 4.0, size.width() - 24, size.height() / 3.0), 8, 8);
    // The painter has to be finished before save() reads the image below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QList<ThemeShareBean> marketSample()
{
    const QStringList names {QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("购物"),
                             QStringLiteral("娱乐"), QStringLiteral("医疗"), QStringLiteral("住房"),
                             QStringLiteral("学习"), QStringLiteral("旅行"), QStringLiteral("宠物")};
    QList<ThemeShareBean> themes;
    // The position alone decides what a theme is: 2, 5 and 8 are bill-type sets, 4 has neither
    // picture nor author, and 0, 1, 3, 6 and 7 have a cover. The entries below pick their samples
    // by position, so a change to these rules changes what they show.
    for (int index = 0; index < 9; ++index) {
        ThemeShareBean theme;
        theme.id = index + 1;
        // Gives the counts 0, 3, 6, 2, 5, 1, 4, 0, 3, so zero likes occur as well; the next line
        // marks themes 1 and 5 as liked.
        theme.likeCount = index * 3 % 7;
        theme.isLiked = index % 4 == 1;
        if (index != 4)
            theme.user = ThemeShareUser {QStringLiteral("栗子%1号").arg(index), QString(), index};
        if (index % 3 == 2) {
            QList<ThemeShareBillType> types;
            // Thirty types out of nine names: the names repeat from type 9 on, while the ids "0"
            // to "29" stay unique.
            for (int type = 0; type < 30; ++type)
                types.append({names[type % names.size()], true, std::nullopt, QString::number(type), {}, 2});
            theme.billTypes = types;
            theme.onlyBillTypes = true;
            theme.hasBillTypes = true;
        } else if (index != 4) {
            const QSize shapes[] = {{180, 320}, {200, 200}, {180, 260}};
            // Themes 0, 3 and 6 get the tall shape, 1 and 7 the square one, so that a list mixes
            // cards of different heights. The hue moves by 40 with each position, for example 280
            // for theme 7.
            theme.previewImages = QList<QString> {coverPicture(shapes[index % 3], index * 40 % 360)};
        }
        theme.createdAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
        themes.append(theme);
    }
    return themes;
}

const GalleryRegistration marketCards(QStringLiteral("theme_market"), QStringLiteral("Market cards"), [] {
    QList<QPair<QString, QWidget *>> cards;
    const QList<ThemeShareBean> themes = marketSample();
    const auto card = [](ThemeShareBean theme) {
        ThemeShareCardOptions options;
        options.theme = std::move(theme);
        auto *view = new ThemeShareCard(options);
        // The height is asked for at the very width the card is then fixed to; change both numbers
        // together or the card is cut off or padded.
        view->setFixedSize(180, view->heightForWidth(180));
        return view;
    };
    // Theme 1 is a liked cover with 3 likes, 2 a bill-type set and 4 the one without picture and
    // author.
    cards.append({QStringLiteral("cover, liked"), card(themes[1])});
    cards.append({QStringLiteral("bill-type set, 5 × 5 of 30"), card(themes[2])});
    cards.append({QStringLiteral("no picture, no author"), card(themes[4])});
    ThemeShareCardOptions saved;
    saved.theme = themes[0];
    // The callback does nothing when called; that it is set at all is what sets this card apart
    // from the ones above.
    saved.onDelete = [] {};
    auto *local = new ThemeShareCard(saved);
    local->setFixedSize(180, local->heightForWidth(180));
    cards.append({QStringLiteral("saved on the device"), local});
    return galleryOnPage(galleryRow(cards), 0, 12);
});

const GalleryRegistration marketList(QStringLiteral("theme_market"), QStringLiteral("Theme list"), [] {
    const auto list = [](int width) {
        auto *controller = new ThemeShareController(ThemeShareSourceType::market, 0);
        // The controller is filled and told that there is nothing more to load before the view is
        // built on it, so the view starts with the complete list.
        controller->hasMore = false;
        controller->themes.replace(marketSample());
        auto *view = new ThemeShareListView(controller);
        // The view needs the controller in its constructor, so ownership is handed over
        // afterwards. As a child it is deleted with the view, and only after the view's own
        // destructor has run.
        controller->setParent(view);
        view->setFixedSize(width, 620);
        return view;
    };
    return galleryRow({{QStringLiteral("799 wide: 3 columns"), list(560)}, {QStringLiteral("800 wide: 5"), list(800)}});
});

const GalleryRegistration myThemes(QStringLiteral("theme_market"), QStringLiteral("My themes page"), [] {
    openGalleryDatabase();
    QList<ThemeShareBean> saved;
    // Takes themes 0 to 3 and passes over number 2, a bill-type set, which leaves the three that
    // the caption promises.
    for (const ThemeShareBean &theme : marketSample().mid(0, 4)) {
        if (theme.onlyBillTypes)
            continue;
        ThemeShareBean local = theme;
        local.user.reset();
        local.previewImages = QList<QString> {};
        saved.append(local);
    }
    // waitFor() runs an event loop until the write has finished, so the themes are in the store
    // before the first page is constructed.
    QCoro::waitFor(
        KVManager::instance().write(QString::fromLatin1(kMyThemesKey), ThemeShareBean::themesToZipString(saved)));
    auto *page = new ThemeShareMyThemePage;
    page->setFixedSize(420, 560);
    auto *empty = new ThemeShareMyThemePage;
    empty->setFixedSize(420, 560);
    QCoro::waitFor(KVManager::instance().write(QString::fromLatin1(kMyThemesKey), QString()));
    return galleryRow({{QStringLiteral("three saved"), page}, {QStringLiteral("nothing saved"), empty}});
});

const GalleryRegistration successDialog(QStringLiteral("theme_market"), QStringLiteral("Share success dialog"), [] {
    return galleryWindowWith([](QWidget *window) { leaveOpen(ThemeShareSuccessDialog::show(window)); });
});

} // namespace
