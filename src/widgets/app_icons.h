#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <optional>

class QPainter;

// The icons the application draws, all from the bundled Material Icons font
// (Apache-2.0). Screens name an icon by this enumeration; records that name
// an icon by text use the font's own name ("chevron_right") through
// `AppIcons::byName`. A new icon is one more value here and one more row in
// the table of app_icons.cpp.
enum class AppIcon {
    add,
    addCircle,
    addCircleOutline,
    alarm,
    accessTime,
    accountBalance,
    accountBalanceWallet,
    arrowBack,
    arrowBackIos,
    arrowDropDown,
    arrowForwardIos,
    attachMoney,
    backspace,
    backup,
    barChart,
    book,
    calculate,
    calendarToday,
    cameraAlt,
    cancel,
    cardGiftcard,
    check,
    checkBox,
    checkBoxOutlineBlank,
    checkCircle,
    chevronRight,
    clear,
    close,
    cloud,
    cloudDownload,
    cloudUpload,
    contentCopy,
    creditCard,
    darkMode,
    deleteIcon,
    deleteOutline,
    done,
    dragHandle,
    dragIndicator,
    edit,
    errorOutline,
    event,
    expandLess,
    expandMore,
    favorite,
    favoriteBorder,
    filterList,
    flag,
    fontDownload,
    group,
    helpOutline,
    history,
    home,
    image,
    info,
    infoOutline,
    keyboard,
    keyboardArrowDown,
    keyboardArrowLeft,
    keyboardArrowRight,
    keyboardArrowUp,
    label,
    language,
    libraryBooks,
    lightMode,
    link,
    localOffer,
    lock,
    lockOpen,
    menu,
    moreHoriz,
    moreVert,
    notifications,
    openInNew,
    palette,
    people,
    person,
    photo,
    pieChart,
    place,
    print,
    pushPin,
    qrCode,
    radioButtonChecked,
    radioButtonUnchecked,
    receipt,
    refresh,
    remove,
    removeCircle,
    removeCircleOutline,
    restore,
    savings,
    schedule,
    search,
    settings,
    share,
    shoppingCart,
    showChart,
    sort,
    star,
    starBorder,
    swapHoriz,
    swapVert,
    sync,
    today,
    tune,
    unfoldMore,
    upload,
    visibility,
    visibilityOff,
    volumeUp,
    warning,
    arrowForward,
    touchApp,
    cloudOff,
    callSplit,
    formatQuote,
    viewList,
    viewModule,
    folder,
    crop,
    cropSquare,
    borderOuter,
    blurOn,
    undo,
    contentCut,
    brokenImage,
    mail,
    groups,
    chat,
    cleaningServices,
    dns,
    security,
    importExport,
    category,
    build
};

namespace AppIcons {

// The family the icon font was registered under.
QString family();
// The icon font at `pixelSize` logical pixels.
QFont font(double pixelSize);
// The glyph of an icon in the icon font.
QString glyph(AppIcon icon);
char16_t codePoint(AppIcon icon);
// The font's name of an icon, and back; none for a name the table lacks.
QString name(AppIcon icon);
std::optional<AppIcon> byName(QStringView name);

// Draws the icon `size` logical pixels high, centred in `box`.
void paint(QPainter &painter, const QRectF &box, AppIcon icon, const QColor &color, double size);
// The icon as a picture for `devicePixelRatio`, transparent around the glyph.
QPixmap pixmap(AppIcon icon, double size, const QColor &color, double devicePixelRatio = 1.0);

} // namespace AppIcons
