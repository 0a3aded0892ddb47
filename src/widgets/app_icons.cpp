/*
 * Draws icons as characters of an icon font. A constant table ties each AppIcon to its code point
 * and its text name, and its order, checked at compile time, lets an icon's value serve as the row
 * index. codePoint, glyph and name read that table directly, while byName searches a hash built
 * from it on first use. paint puts a glyph onto a given painter, and pixmap wraps paint to give a
 * separate picture. The font is registered from the program's resources the first time family is
 * called.
 */
#include "widgets/app_icons.h"

#include <QFontDatabase>
#include <QHash>
#include <QPainter>

#include <iterator>

namespace {

struct IconRow
{
    // Used by tableInOrder to prove the row's place and by byName as the result; rowOf goes by
    // position and does not read it.
    AppIcon icon;
    // One UTF-16 unit is enough, as the codes listed lie below 0x10000, so glyph can make a single
    // QChar of it.
    char16_t codePoint;
    // Plain ASCII in snake case, which can differ from the enumerator: deleteIcon is "delete", a
    // word C++ reserves.
    const char *name;
};

// Code points of the Material Icons font (its stylesheet's table).
constexpr IconRow kIcons[] = {{AppIcon::add, 0xe145, "add"},
                              {AppIcon::addCircle, 0xe147, "add_circle"},
                              {AppIcon::addCircleOutline, 0xe148, "add_circle_outline"},
                              {AppIcon::alarm, 0xe855, "alarm"},
                              {AppIcon::accessTime, 0xe192, "access_time"},
                              {AppIcon::accountBalance, 0xe84f, "account_balance"},
                              {AppIcon::accountBalanceWallet, 0xe850, "account_balance_wallet"},
                              {AppIcon::arrowBack, 0xe5c4, "arrow_back"},
                              {AppIcon::arrowBackIos, 0xe5e0, "arrow_back_ios"},
                              {AppIcon::arrowDropDown, 0xe5c5, "arrow_drop_down"},
                              {AppIcon::arrowForwardIos, 0xe5e1, "arrow_forward_ios"},
                              {AppIcon::attachMoney, 0xe227, "attach_money"},
                              {AppIcon::backspace, 0xe14a, "backspace"},
                              {AppIcon::backup, 0xe864, "backup"},
                              {AppIcon::barChart, 0xe26b, "bar_chart"},
                              {AppIcon::book, 0xe865, "book"},
                              {AppIcon::calculate, 0xea5f, "calculate"},
                              {AppIcon::calendarToday, 0xe935, "calendar_today"},
                              {AppIcon::cameraAlt, 0xe3b0, "camera_alt"},
                              {AppIcon::cancel, 0xe5c9, "cancel"},
                              {AppIcon::cardGiftcard, 0xe8f6, "card_giftcard"},
                              {AppIcon::check, 0xe5ca, "check"},
                              {AppIcon::checkBox, 0xe834, "check_box"},
                              {AppIcon::checkBoxOutlineBlank, 0xe835, "check_box_outline_blank"},
                              {AppIcon::checkCircle, 0xe86c, "check_circle"},
                              {AppIcon::chevronRight, 0xe5cc, "chevron_right"},
                              {AppIcon::clear, 0xe14c, "clear"},
                              {AppIcon::close, 0xe5cd, "close"},
                              {AppIcon::cloud, 0xe2bd, "cloud"},
                              {AppIcon::cloudDownload, 0xe2c0, "cloud_download"},
                              {AppIcon::cloudUpload, 0xe2c3, "cloud_upload"},
                              {AppIcon::contentCopy, 0xe14d, "content_copy"},
                              {AppIcon::creditCard, 0xe870, "credit_card"},
                              {AppIcon::darkMode, 0xe51c, "dark_mode"},
                              {AppIcon::deleteIcon, 0xe872, "delete"},
                              {AppIcon::deleteOutline, 0xe92e, "delete_outline"},
                              {AppIcon::done, 0xe876, "done"},
                              {AppIcon::dragHandle, 0xe25d, "drag_handle"},
                              {AppIcon::dragIndicator, 0xe945, "drag_indicator"},
                              {AppIcon::edit, 0xe3c9, "edit"},
                              {AppIcon::errorOutline, 0xe001, "error_outline"},
                              {AppIcon::event, 0xe878, "event"},
                              {AppIcon::expandLess, 0xe5ce, "expand_less"},
                              {AppIcon::expandMore, 0xe5cf, "expand_more"},
                              {AppIcon::favorite, 0xe87d, "favorite"},
                              {AppIcon::favoriteBorder, 0xe87e, "favorite_border"},
                              {AppIcon::filterList, 0xe152, "filter_list"},
                              {AppIcon::flag, 0xe153, "flag"},
                              {AppIcon::fontDownload, 0xe167, "font_download"},
                              {AppIcon::group, 0xe7ef, "group"},
                              {AppIcon::helpOutline, 0xe8fd, "help_outline"},
                              {AppIcon::history, 0xe889, "history"},
                              {AppIcon::home, 0xe88a, "home"},
                              {AppIcon::image, 0xe3f4, "image"},
                              {AppIcon::info, 0xe88e, "info"},
                              {AppIcon::infoOutline, 0xe88f, "info_outline"},
                              {AppIcon::keyboard, 0xe312, "keyboard"},
                              {AppIcon::keyboardArrowDown, 0xe313, "keyboard_arrow_down"},
                              {AppIcon::keyboardArrowLeft, 0xe314, "keyboard_arrow_left"},
                              {AppIcon::keyboardArrowRight, 0xe315, "keyboard_arrow_right"},
                              {AppIcon::keyboardArrowUp, 0xe316, "keyboard_arrow_up"},
                              {AppIcon::label, 0xe892, "label"},
                              {AppIcon::language, 0xe894, "language"},
                              {AppIcon::libraryBooks, 0xe02f, "library_books"},
                              {AppIcon::lightMode, 0xe518, "light_mode"},
                              {AppIcon::link, 0xe157, "link"},
                              {AppIcon::localOffer, 0xe54e, "local_offer"},
                              {AppIcon::lock, 0xe897, "lock"},
                              {AppIcon::lockOpen, 0xe898, "lock_open"},
                              {AppIcon::menu, 0xe5d2, "menu"},
                              {AppIcon::moreHoriz, 0xe5d3, "more_horiz"},
                              {AppIcon::moreVert, 0xe5d4, "more_vert"},
                              {AppIcon::notifications, 0xe7f4, "notifications"},
                              {AppIcon::openInNew, 0xe89e, "open_in_new"},
                              {AppIcon::palette, 0xe40a, "palette"},
                              {AppIcon::people, 0xe7fb, "people"},
                              {AppIcon::person, 0xe7fd, "person"},
                              {AppIcon::photo, 0xe410, "photo"},
                              {AppIcon::pieChart, 0xe6c4, "pie_chart"},
                              {AppIcon::place, 0xe55f, "place"},
                              {AppIcon::print, 0xe8ad, "print"},
                              {AppIcon::pushPin, 0xf10d, "push_pin"},
                              {AppIcon::qrCode, 0xef6b, "qr_code"},
                              {AppIcon::radioButtonChecked, 0xe837, "radio_button_checked"},
                              {AppIcon::radioButtonUnchecked, 0xe836, "radio_button_unchecked"},
                              {AppIcon::receipt, 0xe8b0, "receipt"},
                              {AppIcon::refresh, 0xe5d5, "refresh"},
                              {AppIcon::remove, 0xe15b, "remove"},
                              {AppIcon::removeCircle, 0xe15c, "remove_circle"},
                              {AppIcon::removeCircleOutline, 0xe15d, "remove_circle_outline"},
                              {AppIcon::restore, 0xe8b3, "restore"},
                              {AppIcon::savings, 0xe2eb, "savings"},
                              {AppIcon::schedule, 0xe8b5, "schedule"},
                              {AppIcon::search, 0xe8b6, "search"},
                              {AppIcon::settings, 0xe8b8, "settings"},
                              {AppIcon::share, 0xe80d, "share"},
                              {AppIcon::shoppingCart, 0xe8cc, "shopping_cart"},
                              {AppIcon::showChart, 0xe6e1, "show_chart"},
                              {AppIcon::sort, 0xe164, "sort"},
                              {AppIcon::star, 0xe838, "star"},
                              {AppIcon::starBorder, 0xe83a, "star_border"},
                              {AppIcon::swapHoriz, 0xe8d4, "swap_horiz"},
                              {AppIcon::swapVert, 0xe8d5, "swap_vert"},
                              {AppIcon::sync, 0xe627, "sync"},
                              {AppIcon::today, 0xe8df, "today"},
                              {AppIcon::tune, 0xe429, "tune"},
                              {AppIcon::unfoldMore, 0xe5d7, "unfold_more"},
                              {AppIcon::upload, 0xf09b, "upload"},
                              {AppIcon::visibility, 0xe8f4, "visibility"},
                              {AppIcon::visibilityOff, 0xe8f5, "visibility_off"},
                              {AppIcon::volumeUp, 0xe050, "volume_up"},
                              {AppIcon::warning, 0xe002, "warning"},
                              {AppIcon::arrowForward, 0xe5c8, "arrow_forward"},
                              {AppIcon::touchApp, 0xe913, "touch_app"},
                              {AppIcon::cloudOff, 0xe2c1, "cloud_off"},
                              {AppIcon::callSplit, 0xe0b6, "call_split"},
                              {AppIcon::formatQuote, 0xe244, "format_quote"},
                              {AppIcon::viewList, 0xe8ef, "view_list"},
                              {AppIcon::viewModule, 0xe8f0, "view_module"},
                              {AppIcon::folder, 0xe2c7, "folder"},
                              {AppIcon::crop, 0xe3be, "crop"},
                              {AppIcon::cropSquare, 0xe3c6, "crop_square"},
                              {AppIcon::borderOuter, 0xe22f, "border_outer"},
                              {AppIcon::blurOn, 0xe3a5, "blur_on"},
                              {AppIcon::undo, 0xe166, "undo"},
                              {AppIcon::contentCut, 0xe14e, "content_cut"},
                              {AppIcon::brokenImage, 0xe3ad, "broken_image"},
                              {AppIcon::mail, 0xe158, "mail"},
                              {AppIcon::groups, 0xf233, "groups"},
                              {AppIcon::chat, 0xe0b7, "chat"},
                              {AppIcon::cleaningServices, 0xf0ff, "cleaning_services"},
                              {AppIcon::dns, 0xe875, "dns"},
                              {AppIcon::security, 0xe32a, "security"},
                              {AppIcon::importExport, 0xe0c3, "import_export"},
                              {AppIcon::category, 0xe574, "category"},
                              {AppIcon::build, 0xe869, "build"}};

// Evaluated at compile time, so it costs nothing when the program runs. It compares each row's
// enumerator value with the row's position: add must be 0, addCircle 1, alarm 3.
constexpr bool tableInOrder()
{
    for (std::size_t index = 0; index < std::size(kIcons); ++index) {
        // Were the rows of alarm and accessTime exchanged, index 3 would hold the value 4 and the
        // result would be false.
        if (std::size_t(kIcons[index].icon) != index)
            return false;
    }
    return true;
}
// Without this a misplaced row would compile and quietly give other icons' glyphs and names. A new
// icon therefore needs its row at the same place as in the enumeration.
static_assert(tableInOrder(), "the icon table must list the icons in the enumeration's order");

// The leading colon makes this a path into Qt's resource system, so the font has to be built into
// the program under this very path.
constexpr const char *kFontResource = ":/assets/fonts/material-icons.ttf";

// There is no range check: the icon has to be an enumerator that has a row. The reference points
// into the constant table and stays valid for the whole run.
const IconRow &rowOf(AppIcon icon)
{
    // The table is in the enumeration's order, so the value is the index.
    return kIcons[std::size_t(icon)];
}

} // namespace

// Gives the family name the font was registered under, which font needs to select it. The first
// call does the registering, so the application object must exist by then.
QString AppIcons::family()
{
    // A static local is initialised once, even if threads meet here, so later calls neither load
    // the font again nor ask the database.
    static const QString registered = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontResource));
        // A failed registration gives the id -1, for which the list is empty; the usual family
        // name then stands in, which finds the font if the system has it installed.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return registered;
}

QFont AppIcons::font(double pixelSize)
{
    QFont font(family());
    // Qt takes whole pixel sizes above zero: 23.6 becomes 24, and 0.3, which rounds to 0, is
    // raised to 1.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::PreferAntialias);
    // Hinting would shift the outlines to the pixel grid and could distort small icons.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

char16_t AppIcons::codePoint(AppIcon icon)
{
    return rowOf(icon).codePoint;
}

// The string shows the icon only when drawn in the font that font returns; in other fonts the code
// has no agreed meaning.
QString AppIcons::glyph(AppIcon icon)
{
    return QString(QChar(codePoint(icon)));
}

// The inverse of byName: the text given here finds the same icon there, as long as no two rows
// share a name.
QString AppIcons::name(AppIcon icon)
{
    return QString::fromLatin1(rowOf(icon).name);
}

// Finds an icon by its exact text, case included: "add_circle" gives addCircle, while "addCircle"
// and an empty text give nothing.
std::optional<AppIcon> AppIcons::byName(QStringView name)
{
    // Built on the first call and kept, so a lookup does not walk the table. insert replaces an
    // earlier entry, so of two rows with one name the later would win.
    static const QHash<QString, AppIcon> byText = [] {
        QHash<QString, AppIcon> table;
        for (const IconRow &row : kIcons)
            table.insert(QString::fromLatin1(row.name), row.icon);
        return table;
    }();
    const auto found = byText.constFind(name.toString());
    if (found == byText.constEnd())
        return std::nullopt;
    return *found;
}

// Draws the icon centred on the box at the given size; the box only supplies the centre, so it
// neither scales nor limits the glyph. With a 40x40 box at the origin and size 24, the square runs
// from 8 to 32 on both axes.
void AppIcons::paint(QPainter &painter, const QRectF &box, AppIcon icon, const QColor &color, double size)
{
    // The hint, font and pen set below would otherwise stay on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(size));
    painter.setPen(color);
    // The glyphs fill their em square, so centring the square centres them.
    const QRectF square(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    painter.drawText(square, Qt::AlignCenter, glyph(icon));
    painter.restore();
}

QPixmap AppIcons::pixmap(AppIcon icon, double size, const QColor &color, double devicePixelRatio)
{
    // Rounded up so the last part pixel has room: size 10 at ratio 1.25 needs 12.5 and gets 13. At
    // least 1, as a pixmap without area is null and cannot be painted on.
    const int side = std::max(1, qCeil(size * devicePixelRatio));
    QPixmap picture(side, side);
    // Set before the painter is opened, so that painting below is in logical units and the glyph
    // covers the device pixels.
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, so it has to be cleared before the glyph is blended on.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Box and size are the same logical length; multiplying by the ratio here as well would
    // enlarge the icon twice.
    paint(painter, QRectF(0, 0, size, size), icon, color, size);
    return picture;
}
