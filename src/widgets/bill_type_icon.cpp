/*
 * Draws the icon of a bill type, either through static calls that paint into a given painter or as
 * a widget whose paint event makes the same calls. The layout comes first: a pure function turns
 * the options and the profile's decoration into a side, a frame and an inner icon square. The
 * frame or selection disc is then painted, and the inner square is filled with a letter or with a
 * picture that is composed and tinted in an off-screen layer. A packaged picture comes from its
 * asset file if there is one, and otherwise from a table of icon-font glyphs. Options left unset
 * are read from the profile at each paint, so the widget listens to profile changes as well as to
 * pictures that finish loading.
 */
#include "widgets/bill_type_icon.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/image_source.h"
#include "core/beans/profile/bill_setting.h"
#include "core/db/beans/book_type_records.h"
#include "widgets/app_icons.h"
#include "widgets/asset_picture.h"
#include "widgets/emoji_painter.h"
#include "widgets/image_loader.h"
#include "widgets/theme_share_user_share_card.h"
#include "widgets/paint_target.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Holds for a nonzero decoration only: a size of 24 becomes a side of 30, while an icon without
// decoration keeps its 24.
constexpr double kMinFramedSide = 30;
// The side of the frame divided by the side of the icon in it: a frame of 44 holds an icon of
// 27.5.
constexpr double kFrameIconRatio = 1.6;
constexpr double kPictureRadius = 4;

// The glyphs of the packaged category pictures ("assets/<style>/<name>.webp"),
// drawn from the icon font in the look of each style.
const QHash<QString, char16_t> &categoryGlyphs()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Keys match exactly, case included ("SPA" and "KTV" are upper case), and many
    // names share one glyph.
    static const QHash<QString, char16_t> glyphs {
        {QStringLiteral("canyin"), 0xe56c},      {QStringLiteral("sancan"), 0xe56c},
        {QStringLiteral("zaocan"), 0xe56c},      {QStringLiteral("wucan"), 0xe56c},
        {QStringLiteral("wancan"), 0xe56c},      {QStringLiteral("yexiao"), 0xe57a},
        {QStringLiteral("shucai"), 0xe547},      {QStringLiteral("tianpin"), 0xea69},
        {QStringLiteral("yinliao"), 0xe540},     {QStringLiteral("naicha"), 0xe541},
        {QStringLiteral("kafei"), 0xe541},       {QStringLiteral("shuiguo"), 0xe545},
        {QStringLiteral("lingshi"), 0xea69},     {QStringLiteral("meirong"), 0xe3ae},
        {QStringLiteral("mianshuang"), 0xeb4c},  {QStringLiteral("kouhong"), 0xe3ae},
        {QStringLiteral("ximiannai"), 0xeb4c},   {QStringLiteral("fendi"), 0xe3ae},
        {QStringLiteral("toushi"), 0xe87c},      {QStringLiteral("yanying"), 0xe3ae},
        {QStringLiteral("hufupin"), 0xeb4c},     {QStringLiteral("mianmo"), 0xe87c},
        {QStringLiteral("xiangshui"), 0xeb4c},   {QStringLiteral("SPA"), 0xeb4c},
        {QStringLiteral("gouwu"), 0xe54c},       {QStringLiteral("shuma"), 0xe32c},
        {QStringLiteral("kuaidi"), 0xe558},      {QStringLiteral("caipiao"), 0xe8b1},
        {QStringLiteral("taobao"), 0xe54c},      {QStringLiteral("fushi"), 0xf19e},
        {QStringLiteral("jiaotong"), 0xe530},    {QStringLiteral("feiji"), 0xe539},
        {QStringLiteral("huoche"), 0xe570},      {QStringLiteral("qiche"), 0xe531},
        {QStringLiteral("jiayou"), 0xe546},      {QStringLiteral("xiuche"), 0xf10b},
        {QStringLiteral("tingche"), 0xe531},     {QStringLiteral("gongjiaoche"), 0xe530},
        {QStringLiteral("gongxiangdanche"), 0xe530}, {QStringLiteral("ditie"), 0xe533},
        {QStringLiteral("chuzuche"), 0xe559},    {QStringLiteral("chongdian"), 0xea0b},
        {QStringLiteral("xiche"), 0xe798},       {QStringLiteral("weixiubaoyang"), 0xf10b},
        {QStringLiteral("baoxian"), 0xe531},     {QStringLiteral("shejiao"), 0xea65},
        {QStringLiteral("qinyou"), 0xea65},      {QStringLiteral("chongwu"), 0xe91d},
        {QStringLiteral("haizi"), 0xeb41},       {QStringLiteral("fumu"), 0xe87d},
        {QStringLiteral("lianai"), 0xe87d},      {QStringLiteral("zhufang"), 0xe16b},
        {QStringLiteral("dianfei"), 0xea0b},     {QStringLiteral("jujia"), 0xe16b},
        {QStringLiteral("tongxun"), 0xe32c},     {QStringLiteral("shuifei"), 0xe798},
        {QStringLiteral("wangluo"), 0xe63e},     {QStringLiteral("riyongpin"), 0xe547},
        {QStringLiteral("ranqi"), 0xe546},       {QStringLiteral("lifa"), 0xe3ae},
        {QStringLiteral("wuyefei"), 0xe16b},     {QStringLiteral("yule"), 0xea28},
        {QStringLiteral("yundong"), 0xeb43},     {QStringLiteral("dianying"), 0xe02c},
        {QStringLiteral("majiang"), 0xea28},     {QStringLiteral("youlechang"), 0xea65},
        {QStringLiteral("juhui"), 0xea65},       {QStringLiteral("KTV"), 0xe405},
        {QStringLiteral("youxi"), 0xea28},       {QStringLiteral("fufeihuiyuan"), 0xea23},
        {QStringLiteral("wanju"), 0xeb41},       {QStringLiteral("qita"), 0xe574},
        {QStringLiteral("zhuangxiu"), 0xf10b},   {QStringLiteral("rengong"), 0xf10b},
        {QStringLiteral("zhuangxiucailiao"), 0xf10b}, {QStringLiteral("jiaju"), 0xe16b},
        {QStringLiteral("weiyu"), 0xe798},       {QStringLiteral("deng"), 0xea0b},
        {QStringLiteral("dianqi"), 0xea0b},      {QStringLiteral("zhuangshipin"), 0xe545},
        {QStringLiteral("menchuang"), 0xe16b},   {QStringLiteral("xuexi"), 0xe80c},
        {QStringLiteral("shuji"), 0xe80c},       {QStringLiteral("peixun"), 0xe80c},
        {QStringLiteral("xuefei"), 0xe80c},      {QStringLiteral("wenju"), 0xe3ae},
        {QStringLiteral("kaoshi"), 0xe80c},      {QStringLiteral("yiliao"), 0xe548},
        {QStringLiteral("jiuzhen"), 0xe548},     {QStringLiteral("zhuyuan"), 0xe53a},
        {QStringLiteral("yaopin"), 0xe548},      {QStringLiteral("baojian"), 0xeb43},
        {QStringLiteral("kouzhao"), 0xe548},     {QStringLiteral("yibao"), 0xe548},
        {QStringLiteral("lvyou"), 0xeb3e},       {QStringLiteral("jiudianzhusu"), 0xe53a},
        {QStringLiteral("jingqumenpiao"), 0xe8b1}, {QStringLiteral("lvxing"), 0xeb3e},
        {QStringLiteral("drink"), 0xe540},       {QStringLiteral("lijin"), 0xe8b1},
        {QStringLiteral("licai"), 0xe8e5},       {QStringLiteral("baoxiao"), 0xe227},
        {QStringLiteral("gongzi"), 0xe8f9},      {QStringLiteral("jiangjin"), 0xea23},
        {QStringLiteral("shenghuofei"), 0xe227}, {QStringLiteral("waikuaijianzhi"), 0xe8f9},
        {QStringLiteral("tuikuan"), 0xe227},     {QStringLiteral("touzishouyi"), 0xe8e5},
        {QStringLiteral("recent"), 0xe889},      {QStringLiteral("shezhi"), 0xe8b8},
        {QStringLiteral("add"), 0xe145},         {QStringLiteral("bangong"), 0xeb3f},
        {QStringLiteral("fenqi"), 0xe870},       {QStringLiteral("jiaoyu"), 0xe80c},
        {QStringLiteral("jiechu"), 0xe0b2},      {QStringLiteral("jieru"), 0xe0b5},
        {QStringLiteral("laoren"), 0xe84e},      {QStringLiteral("lixishouru"), 0xe8e5},
        {QStringLiteral("lixizhichu"), 0xe8e3},  {QStringLiteral("more"), 0xe5d3},
        {QStringLiteral("refund"), 0xe8d4},      {QStringLiteral("service"), 0xe263},
        {QStringLiteral("settle"), 0xe876},      {QStringLiteral("yujia"), 0xeb43},
    };
    return glyphs;
}

// A steady colour per category name, so a picture keeps its colour.
QColor categoryHue(const QString &name)
{
    // Calling qHash without a seed keeps the hue apart from the random seed that QHash picks for
    // each process. The remainder stays within 0..359, the range of a hue; saturation and
    // lightness are fixed, so names differ in hue alone.
    return QColor::fromHsl(int(qHash(name) % 360), 150, 135);
}

// "assets/<style>/<name>.webp" → style and name; none for other assets.
std::optional<std::pair<QString, QString>> categoryAsset(const QString &path)
{
    // "assets/flat/canyin.webp" gives "flat" and "canyin". The middle part is not checked against
    // the known styles: an unfamiliar one passes and gets the plain look at the end of
    // paintCategoryArt.
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() != 3 || parts.at(0) != QLatin1String("assets") || !parts.at(2).endsWith(QLatin1String(".webp")))
        return std::nullopt;
    // Five characters are the length of ".webp", which the test above has made sure of.
    return std::pair {parts.at(1), parts.at(2).chopped(5)};
}

// The style decides between a white glyph on a coloured disc and a larger bare glyph. The
// painter's font, pen and brush are changed on the way, so the whole drawing sits between save and
// restore.
void paintCategoryArt(QPainter &painter, const QRectF &box, const QString &style, const QString &name)
{
    // A name without an entry gets the same glyph as "qita", so the drawing alone does not tell
    // the two apart; hasOwnGlyph does.
    const char16_t glyph = categoryGlyphs().value(name, 0xe574);
    const QColor hue = categoryHue(name);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(box.width(), box.height());
    // The largest centred square, so a box of 40 by 30 is drawn in a square of 30 with 5 free on
    // the left and right.
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    QColor ink;
    double glyphScale = 0.8;
    if (style == QLatin1String("flat") || style == QLatin1String("3d")) {
        if (style == QLatin1String("3d")) {
            QLinearGradient shade(square.topLeft(), square.bottomRight());
            shade.setColorAt(0, hue.lighter(130));
            shade.setColorAt(1, hue.darker(125));
            painter.setBrush(shade);
        } else {
            painter.setBrush(hue);
        }
        painter.setPen(Qt::NoPen);
        // Pulled in by 4 % on each side, so that the smoothed edge stays inside the square: a side
        // of 50 gives a disc of 46.
        painter.drawEllipse(square.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));
        ink = Qt::white;
        // The glyph has to fit inside the round disc, hence less than the 0.8 of the bare glyph:
        // on a side of 50 it is 28 instead of 40.
        glyphScale = 0.56;
    } else if (style == QLatin1String("filled")) {
        // Drawn white: the view multiplies it by the accent colour.
        ink = Qt::white;
    } else if (style == QLatin1String("outline")) {
        ink = QColor(0x33, 0x33, 0x33);
    } else {
        // Any other style name lands here, with the glyph in a darker shade of the name's hue and
        // no disc.
        ink = hue.darker(115);
    }
    painter.setFont(AppIcons::font(side * glyphScale));
    painter.setPen(ink);
    painter.drawText(square, Qt::AlignCenter, QString(QChar(glyph)));
    painter.restore();
}

// Tints a picture in place: `modulate` multiplies every colour by the tint
// (the picture's shading stays), otherwise the picture's coverage takes the
// tint's colour. Transparent pixels stay transparent either way.
void applyTint(QImage &layer, const QColor &tint, bool modulate)
{
    // The arithmetic below expects channels already multiplied by alpha. The layer from paintIcon
    // has this format, so it is not converted.
    if (layer.format() != QImage::Format_ARGB32_Premultiplied)
        layer.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int tr = tint.red(), tg = tint.green(), tb = tint.blue(), ta = tint.alpha();
    for (int y = 0; y < layer.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            // Integer division rounds down: a pixel alpha of 128 under a tint alpha of 222 gives
            // 111.
            const int outAlpha = alpha * ta / 255;
            if (modulate) {
                // The pixel's channels already carry its own alpha, so only the tint's colour and
                // alpha are multiplied in. A half-covered white pixel stored as red 128, under an
                // opaque tint of red 100, becomes red 50 with alpha 128.
                line[x] = qRgba(qRed(pixel) * tr / 255 * ta / 255, qGreen(pixel) * tg / 255 * ta / 255,
                                qBlue(pixel) * tb / 255 * ta / 255, outAlpha);
            } else {
                // The tint is not premultiplied, so its channels are scaled by the new alpha here.
                // That keeps each channel no larger than the alpha, as the format requires.
                line[x] = qRgba(tr * outAlpha / 255, tg * outAlpha / 255, tb * outAlpha / 255, outAlpha);
            }
        }
    }
}

// Paints the picture of `source`; false when it is not there (yet).
bool paintPicture(QPainter &painter, const QRectF &box, const IconSource &source)
{
    // The result goes back to paintIcon, which draws no icon on false. For a picture that is still
    // loading, the widget gets another chance when the loader signals imageReady.
    switch (source.kind) {
    case IconSource::Kind::packaged:
        // A file that exists wins over the glyph table. The glyphs stand in only for a missing
        // file whose path has the category form, and other missing assets show the default
        // picture.
        if (AssetPicture::exists(source.location))
            return AssetPicture::paint(painter, box, source.location, ImageFit::contain);
        if (const auto asset = categoryAsset(source.location)) {
            paintCategoryArt(painter, box, asset->first, asset->second);
            return true;
        }
        return AssetPicture::paint(painter, box, QLatin1String(kDefaultImageAsset), ImageFit::contain);
    case IconSource::Kind::network:
        return ImageLoader::instance().paint(painter, box, AppNetworkImageProvider::source(source.location, source.retries),
                                             ImageFit::contain);
    case IconSource::Kind::localFile: {
        // Only a file inside the picture store is read; any other path that a
        // shared book or a theme names stays unread.
        const ImageSource file = getImageProvider(QStringLiteral("file:") + source.location);
        return ImageLoader::instance().paint(painter, box, file, ImageFit::contain);
    }
    case IconSource::Kind::inlineData: {
        const QImage picture = ImageLoader::instance().base64Image(source.location);
        // Data that does not decode to a picture counts as absent, the same as a file that is not
        // there.
        if (picture.isNull())
            return false;
        ImageLoader::paintImage(painter, box, picture, ImageFit::contain);
        return true;
    }
    }
    return false;
}

} // namespace

// Depends on its two arguments alone, so measuring and painting agree as long as both pass the
// same ones. With size 24 and decoration 1 the side is 30, the radius 8.1 and the icon 18.75; with
// size 44 and decoration 2 they are 44, 22 and 27.5.
BillTypeIcon::Geometry BillTypeIcon::geometry(const Options &options, int profileDecoration)
{
    Geometry geometry;
    const int decoration = options.decoration.value_or(profileDecoration);
    if (decoration != 0) {
        geometry.side = std::max(options.size, kMinFramedSide);
        // A nonzero value other than 1 and 2 still gets the minimum side but no frame, so its icon
        // fills the whole side.
        if (decoration == 1 || decoration == 2) {
            geometry.frame = decoration;
            geometry.radius = decoration == 1 ? 0.27 * geometry.side : geometry.side / 2;
        }
    } else {
        geometry.side = options.size;
        // Without a frame there is no fill to recolour, so the selection needs a disc of its own;
        // a framed icon shows it through the frame's colour in paint().
        geometry.selectionDisc = options.selected;
    }
    geometry.iconSize = geometry.frame != 0 ? geometry.side / kFrameIconRatio : geometry.side;
    return geometry;
}

BillTypeIcon::BillTypeIcon(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    // The handler does not look at which picture arrived: the widget repaints for each one, and
    // paintIcon asks the loader again.
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, this, [this] { update(); });
    // The profile's decoration can change the side (24 against 30), so the layout is told before
    // the repaint. With this as the context, the connection ends with the widget.
    connect(&DataCenter::instance().profile(), &ObservableBase::changed, this, [this] {
        updateGeometry();
        update();
    });
}

// Size, insets and decoration all enter the size hint, so new options need a fresh layout as well
// as a repaint.
void BillTypeIcon::setOptions(Options options)
{
    options_ = std::move(options);
    updateGeometry();
    update();
}

// Reads the same profile value as paint(), so a box of this size fits exactly. Size 24 with a
// profile decoration of 2 and insets of 4 all round gives 38 by 38.
QSizeF BillTypeIcon::outerSize(const Options &options)
{
    const double side = geometry(options, DataCenter::instance().profile().get().icon_decoration).side;
    return QSizeF(side + options.insets.left() + options.insets.right(),
                  side + options.insets.top() + options.insets.bottom());
}

QSize BillTypeIcon::sizeHint() const
{
    const QSizeF size = outerSize(options_);
    // Rounded up, so that a fractional side is not cut off at the right or bottom edge.
    return QSize(qCeil(size.width()), qCeil(size.height()));
}

// The icon keeps its computed side and is centred; a larger box does not enlarge it. The
// background goes down first, then the icon on top.
void BillTypeIcon::paint(QPainter &painter, const QRectF &box, const Options &options, const QWidget *place)
{
    const Geometry shape = geometry(options, DataCenter::instance().profile().get().icon_decoration);
    // The insets come off before centring, so unequal ones move the icon: 10 on the left and 0 on
    // the right shift it by 5.
    const QRectF inner = box.marginsRemoved(options.insets);
    const QRectF square(inner.center().x() - shape.side / 2, inner.center().y() - shape.side / 2, shape.side,
                        shape.side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ZyContextExtensions::tintColor(place);
    QColor selectedFill = accent;
    selectedFill.setAlphaF(0.2);
    if (shape.frame != 0) {
        // The accent at 20 % replaces this neutral fill when the type is selected, in dark and
        // light surroundings alike.
        QColor fill = ZyContextExtensions::isDarkAt(place) ? QColor(0, 0, 0, qRound(0.38 * 255)) : QColor(240, 240, 240);
        if (options.selected)
            fill = selectedFill;
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(square, shape.radius, shape.radius);
    } else if (shape.selectionDisc) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(selectedFill);
        painter.drawEllipse(square);
    }
    // Restored before the icon is drawn, so paintIcon receives the painter as the caller set it
    // up.
    painter.restore();
    const QRectF iconBox(square.center().x() - shape.iconSize / 2, square.center().y() - shape.iconSize / 2,
                         shape.iconSize, shape.iconSize);
    paintIcon(painter, iconBox, options, place);
}

// Can be called without paint(), in which case neither frame nor selection is drawn and the insets
// are ignored.
void BillTypeIcon::paintIcon(QPainter &painter, const QRectF &iconBox, const Options &options, const QWidget *place)
{
    // Has to come first: the layer below is at least one pixel in size, so it would be made even
    // for an empty box.
    if (iconBox.isEmpty())
        return;
    // A letter icon depends on neither the icon style nor a tint, so it is done before either is
    // worked out.
    if (options.type.useWord()) {
        EmojiPainter::paint(painter, iconBox, TypeRecords::iconLetter(options.type), ZyContextExtensions::color87(place),
                            400);
        return;
    }
    const IconStyle style = options.iconStyle.value_or(DataCenter::instance().profile().get().icon_style);
    const IconSource source = TypeRecords::iconProvider(options.type, style, options.defIcon);
    std::optional<QColor> tint;
    // The mode is not set on a painter; it only tells applyTint whether to multiply. The initial
    // value serves the outline style in the dark, where the dark lines are recoloured as a whole.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceIn;
    if (style == IconStyle::filled) {
        tint = ZyContextExtensions::tintColor(place);
        // Multiplying turns white into the accent itself and keeps darker shades darker.
        mode = QPainter::CompositionMode_Multiply;
    } else if (style == IconStyle::outline && ZyContextExtensions::isDarkAt(place)) {
        tint = QColor(255, 255, 255, qRound(0.87 * 255));
    }
    // The picture and its tint meet in a layer of their own, clipped to the
    // rounded square, so the tint never spills onto what lies below.
    const qreal scale = paintDeviceScale(painter);
    // Sized in device pixels so that the icon stays sharp: a box of 27.5 at scale 2 gives 55 by
    // 55. The lower bound keeps a tiny box from rounding to a null image.
    QImage layer((iconBox.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // Lets the drawing below use the logical units of iconBox although the layer has more pixels.
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        // This painter lives in a block of its own because it must be finished before applyTint
        // writes to the layer's pixels directly.
        QPainter onLayer(&layer);
        onLayer.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF local(QPointF(0, 0), iconBox.size());
        QPainterPath rounded;
        rounded.addRoundedRect(local, kPictureRadius, kPictureRadius);
        onLayer.setClipPath(rounded);
        // Leaves before anything reaches the target painter, so a missing picture shows the frame
        // alone.
        if (!paintPicture(onLayer, local, source))
            return;
    }
    if (tint)
        applyTint(layer, *tint, mode == QPainter::CompositionMode_Multiply);
    // Drawn into iconBox rather than at a point, which evens out the rounding of the layer's size
    // to whole pixels.
    painter.drawImage(iconBox, layer);
}

// Skips the steps of paintIcon: no tint and no rounded clip. A glyph in the "filled" style
// therefore stays white and needs a background that sets it off.
bool BillTypeIcon::paintCategoryPicture(QPainter &painter, const QRectF &box, const QString &assetPath)
{
    if (AssetPicture::exists(assetPath))
        return AssetPicture::paint(painter, box, assetPath, ImageFit::contain);
    const auto asset = categoryAsset(assetPath);
    if (!asset)
        return false;
    paintCategoryArt(painter, box, asset->first, asset->second);
    return true;
}

void BillTypeIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), options_, this);
}

// The callback captures nothing, so it depends on no object's lifetime. It fills in the options
// that a card does not carry.
void installBillTypeIconPainter()
{
    ThemeShareUserShareCard::setBillTypeIconPainter(
        [](QPainter &painter, const QRectF &box, const BillTypeBean &type, const QWidget *place) {
            BillTypeIconOptions options;
            options.type = type;
            options.size = std::min(box.width(), box.height());
            // Set explicitly so that the profile's decoration cannot raise a small size to 30 and
            // push the icon past the card's square.
            options.decoration = 0;
            const QRectF square(box.center().x() - options.size / 2, box.center().y() - options.size / 2,
                                options.size, options.size);
            BillTypeIcon::paint(painter, square, options, place);
        });
}

// Compares the bare name, without folder or ".webp", and minds its case. "qita" is true although
// its glyph is the generic one.
bool BillTypeIcon::hasOwnGlyph(const QString &name)
{
    return categoryGlyphs().contains(name);
}
