// A theme's own pages: the detail page of a saved theme, of a server theme
// and as staff see it, the bill types it carries, the bill-type set page and
// the staff's category sheet.
#include "gallery.h"
#include "gallery_dialog_window.h"

#include "core/controllers/user_controller.h"
#include "features/functions/theme_share/theme_share_bill_type_detail_page.h"
#include "features/functions/theme_share/theme_share_bill_type_page.h"
#include "features/functions/theme_share/theme_share_detail_page.h"

#include <QBuffer>
#include <QLinearGradient>

#include <nlohmann/json.hpp>

namespace {

// Draws and fills sample themes in memory and registers three entries on one gallery sheet, each a
// lambda that returns a row of pages. sampleTheme() joins the list from sampleDetailTypes() with
// pictures made by previewPicture(), and the lambdas change a copy of it to reach the state they
// show. Each lambda opens the gallery's database before it builds a page. detailPage() also
// changes the signed-in user, which is shared by the whole process, so it has to put it back
// before the next sample is built.
const QString kDetailSheet = QStringLiteral("theme-detail");

// An inline picture of a home screen in `tint`, so that no download is
// needed for the previews.
QString previewPicture(const QColor &tint)
{
    // A new QImage holds undefined pixels, so the gradient has to cover the whole rectangle before
    // the translucent white shapes are blended over it.
    QImage picture(180, 320, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient fill(0, 0, 0, 320);
    fill.setColorAt(0, tint.lighter(160));
    fill.setColorAt(1, tint);
    painter.fillRect(picture.rect(), fill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRoundedRect(QRectF(10, 30, 160, 75), 8, 8);
    // The tiles start at x = 10, 51, 92 and 133; the last one ends at 169, just inside the right
    // edge (170) of the cards above and below.
    for (int i = 0; i < 4; ++i)
        painter.drawRoundedRect(QRectF(10 + i * 41, 115, 36, 36), 7, 7);
    painter.drawRoundedRect(QRectF(10, 160, 160, 130), 8, 8);
    // Ends the drawing before the picture is encoded; otherwise the painter would stay active on
    // it until the function returns.
    painter.end();
    QByteArray bytes;
    // The buffer writes into `bytes` through a pointer, so `bytes` is declared first and outlives
    // it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QList<ThemeShareBillType> sampleDetailTypes()
{
    // The fourth value is a type's id and the fifth its parent's id: the three meals hang under
    // "a". The last value is 2 for an expense and 1 for an income, so 工资 is the one income here.
    // The folded sample below refers to "a" by name.
    return {
        {QStringLiteral("餐饮"), false, QStringLiteral("canyin"), QStringLiteral("a"), QString(), 2},
        {QStringLiteral("早餐"), false, QStringLiteral("zaocan"), QStringLiteral("b"), QStringLiteral("a"), 2},
        {QStringLiteral("午餐"), false, QStringLiteral("wucan"), QStringLiteral("c"), QStringLiteral("a"), 2},
        {QStringLiteral("晚餐"), false, QStringLiteral("wancan"), QStringLiteral("d"), QStringLiteral("a"), 2},
        {QStringLiteral("交通"), false, QStringLiteral("jiaotong"), QStringLiteral("e"), QString(), 2},
        {QStringLiteral("购物"), false, QStringLiteral("gouwu"), QStringLiteral("f"), QString(), 2},
        {QStringLiteral("工资"), false, QStringLiteral("gongzi"), QStringLiteral("g"), QString(), 1},
    };
}

ThemeShareBean sampleTheme(qint64 status)
{
    ThemeShareBean theme;
    theme.id = 12;
    theme.status = status;
    theme.title = QStringLiteral("晴天手账 · 清爽的配色和简洁的卡片，把每一笔都记得明明白白");
    theme.user = ThemeShareUser {QStringLiteral("小栗子"), QString(), 9};
    theme.previewImages = QList<QString> {previewPicture(QColor(0xFF7E57C2)), previewPicture(QColor(0xFF26A69A)),
                                          previewPicture(QColor(0xFFFFA000))};
    theme.layout = HomeCardBean::defCards();
    // ordered_json keeps the keys in the order written here, where plain json would sort them.
    theme.settings = nlohmann::ordered_json {{"app.floatAdd", false}, {"bill.calc", false}, {"iconStyle", "flat"}};
    theme.billTypes = sampleDetailTypes();
    // The flag is set by hand beside the list, so keep the two in step when changing the sample.
    theme.hasBillTypes = true;
    theme.likeCount = 23;
    theme.isLiked = true;
    return theme;
}

// The detail page at the size of its dialog; `staff` signs in a reviewer.
// The page stands on its own rather than in the dialog: its reload from the
// server (there is none here) would close the dialog before the picture.
QWidget *detailPage(const ThemeShareBean &theme, bool remote, bool staff)
{
    // Signing in comes before the page is constructed, so that its constructor already meets the
    // right user.
    gallerySignIn(staff ? 7 : 0);
    if (staff) {
        // get() fills a local copy, so the staff flag counts only once the copy is set back. The
        // dereference relies on the sign-in above having left a user in place.
        std::optional<UserBean> user = UserController::instance().user().get();
        user->isStaff = true;
        UserController::instance().user().set(user);
    }
    auto *page = new ThemeShareDetailPage(theme, remote, QList<ThemeShareCategory> {{1, QStringLiteral("简约")}});
    page->setFixedSize(440, 760);
    // Puts the user back to 0, or the samples built after a staff page would start with the
    // reviewer signed in. Whatever the page reads later than its constructor sees this user too.
    gallerySignIn(0);
    return galleryOnPage(page);
}

const GalleryRegistration themeDetailPages(kDetailSheet, QStringLiteral("Detail page"), [] {
    openGalleryDatabase();
    ThemeShareBean local = sampleTheme(0);
    // The theme saved on the device goes without title and author, while the two server samples
    // keep both.
    local.title.reset();
    local.user.reset();
    return galleryRow({{QStringLiteral("saved on this device"), detailPage(local, false, false)},
                       {QStringLiteral("a server theme, liked"), detailPage(sampleTheme(1), true, false)},
                       {QStringLiteral("staff, awaiting review"), detailPage(sampleTheme(0), true, true)}});
});

const GalleryRegistration themeBillTypes(kDetailSheet, QStringLiteral("Bill types of a theme"), [] {
    openGalleryDatabase();
    const auto page = [](bool folded) {
        auto *view = new ThemeShareBillTypePage(sampleDetailTypes());
        if (folded)
            view->toggle(QStringLiteral("a"));
        view->setFixedSize(300, 420);
        return view;
    };
    auto *incomes = new ThemeShareBillTypePage(sampleDetailTypes());
    // `kind` takes the same codes as the types' income value, so 1 leaves 工资 as the only match in
    // the sample.
    incomes->kind.set(1);
    incomes->setFixedSize(300, 420);
    return galleryRow({{QStringLiteral("expense, unfolded"), page(false)},
                       {QStringLiteral("folded"), page(true)},
                       {QStringLiteral("income"), incomes}});
});

const GalleryRegistration themeBillTypeSet(kDetailSheet, QStringLiteral("Bill-type set and categories"), [] {
    openGalleryDatabase();
    ThemeShareBean set = sampleTheme(1);
    set.onlyBillTypes = true;
    auto *page = new ThemeShareBillTypeDetailPage(set);
    page->setFixedSize(400, 560);
    // Copied after onlyBillTypes is set, so the flag comes along; the resets below touch this copy
    // and not `set`.
    ThemeShareBean anonymous = set;
    anonymous.user.reset();
    anonymous.likeCount = 0;
    anonymous.isLiked = false;
    auto *bare = new ThemeShareBillTypeDetailPage(anonymous);
    bare->setFixedSize(400, 560);
    // The second argument holds ids from the list before it: 2 and 4 stand for 可爱 and 清新.
    auto *sheet = new ThemeShareCategoryChooseSheet({{1, QStringLiteral("简约")},
                                                     {2, QStringLiteral("可爱")},
                                                     {3, QStringLiteral("商务")},
                                                     {4, QStringLiteral("清新")},
                                                     {5, QStringLiteral("暗黑")}},
                                                    QSet<qint64> {2, 4});
    sheet->setFixedSize(400, 360);
    return galleryRow({{QStringLiteral("with author, liked"), page},
                       {QStringLiteral("no author, nobody liked it"), bare},
                       {QStringLiteral("staff's category sheet"), galleryOnPage(sheet)}});
});

} // namespace
