// Image views: letter and generated avatars, pictures of every source, the
// packaged pictures, account icons and the stand-ins of loading pictures.
#include "gallery.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"
#include "widgets/asset_picture.h"
#include "widgets/cash_icon.h"
#include "widgets/image_load_state.h"
#include "widgets/zy_image.h"

#include <QBuffer>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>

namespace {

// Inline pictures are decoded through the private temporary folder.
void useFolders()
{
    PlatformRegistry &registry = PlatformRegistry::instance();
    // Registers only when no such plug-in is found, so repeated calls are harmless and one that is
    // already there stays in place.
    if (!registry.find<StandardDirectories>())
        registry.registerPlugin(std::make_shared<XdgStandardDirectories>());
}

// Makes a square picture unless the caller says otherwise. The function passed as more runs after
// the source and the size are set, so it can override them: the 88×56 cell passes a side of 56 and
// then sets the width to 88.
ZyImage *image(const std::optional<QString> &source, double side,
               const std::function<void(ZyImageOptions &)> &more = {})
{
    ZyImageOptions options;
    options.image = source;
    options.width = side;
    options.height = side;
    // The default argument is an empty std::function, and calling an empty one throws
    // std::bad_function_call.
    if (more)
        more(options);
    return new ZyImage(options);
}

// Paints a small landscape in memory, encodes it as PNG and returns it as a base64 data URI, so
// the picture needs no image file of its own.
QString inlinePicture()
{
    QImage picture(64, 64, QImage::Format_ARGB32);
    QPainter painter(&picture);
    // Start and end share x = 0, so the colours change from top to bottom only.
    QLinearGradient sky(0, 0, 0, 64);
    sky.setColorAt(0, QColor(0x7F, 0xB8, 0xF0));
    sky.setColorAt(1, QColor(0xF7, 0xC8, 0x8C));
    // A new QImage holds uninitialised pixels. The opaque gradient covers the whole rectangle,
    // which gives each pixel a value before the shapes go on top.
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xF2, 0xB0));
    // The point is the centre and the nines are radii, so the disc spans x 35 to 53 and y 13 to
    // 31.
    painter.drawEllipse(QPointF(44, 22), 9, 9);
    painter.setBrush(QColor(0x4E, 0x8C, 0x6A));
    // Drawn after the disc, so the hills would cover it where they meet. The peaks lie at (22, 34)
    // and (52, 42), and the polygon closes itself along the bottom edge.
    painter.drawPolygon(QPolygonF(
        {QPointF(0, 64), QPointF(22, 34), QPointF(40, 52), QPointF(52, 42), QPointF(64, 56), QPointF(64, 64)}));
    // Ends painting before the image is saved; otherwise the painter would stay active on the
    // picture until the function returns.
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into bytes and does not own it, so bytes is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Base64 consists of ASCII characters only, so the Latin-1 conversion loses nothing.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// A packaged picture at its own size; a glyph meant for tinting sits on a
// light tile, so that its black shows in the dark theme too.
class AssetCell : public QWidget
{
public:
    AssetCell(QString path, bool onTile)
        : path_(std::move(path))
        , onTile_(onTile)
    {
        // Reads the member path_, because the parameter path has already been moved from.
        const QSize own = AssetPicture::naturalSize(path_).toSize();
        // The tile adds 8 px on each side: a 24×24 picture gets a 40×40 cell. paintEvent takes the
        // same 8 px off again, so the two numbers have to change together.
        setFixedSize(onTile_ ? own + QSize(16, 16) : own);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF box(rect());
        if (onTile_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xF2, 0xF2, 0xF7));
            painter.drawRoundedRect(box, 8, 8);
            // Shrinks the box back to the picture's own size, 40 - 16 = 24 in the example of the
            // constructor, so the picture is not stretched over the tile.
            box.adjust(8, 8, -8, -8);
        }
        AssetPicture::paint(painter, box, path_);
    }

private:
    QString path_;
    bool onTile_;
};

// The reserved box of a stand-in, outlined, which is otherwise clear.
class Outlined : public QWidget
{
public:
    Outlined(QWidget *content, int width, int height)
    {
        // Comes before setGeometry, since rect() has the wanted size only once the fixed size is
        // set.
        setFixedSize(width, height);
        // Makes the content a child, which is deleted together with this widget and is painted
        // above the outline.
        content->setParent(this);
        content->setGeometry(rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ZyContextExtensions::color24(this), 1, Qt::DashLine));
        // The half pixel inset puts the 1 px pen on pixel centres: in a 72 px box the lines run at
        // 0.5 and 71.5, which keeps them sharp and inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// A swatch behind an icon, as a card with the accent colour puts one.
class Swatch : public QWidget
{
public:
    Swatch(QWidget *content, int side)
    {
        setFixedSize(side, side);
        // Has to precede move, because setParent puts a widget at (0, 0) of its new parent.
        content->setParent(this);
        // Centres the content by the size it has at this moment, so it must be sized before it is
        // handed over and is not centred again later. A content 32 px wide in a 48 px swatch
        // starts at (48 - 32) / 2 = 8.
        content->move((side - content->width()) / 2, (side - content->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The tint is looked up on each paint and not stored, so a repaint picks up the current
        // one.
        painter.setBrush(ZyContextExtensions::tintColor(this));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// Returns the widget it was given, so that a size can be set inside a list of cells.
QWidget *fixedSized(QWidget *widget, int width, int height)
{
    widget->setFixedSize(width, height);
    return widget;
}

const GalleryRegistration
    letters(QStringLiteral("images"), QStringLiteral("Letter avatars: names, own colours, sizes"), [] {
        // The lambdas below capture these colours by reference. That holds because image() runs
        // each lambda before it returns and does not keep it.
        const QColor green(0x3B, 0xA2, 0x72);
        const QColor blue(0x54, 0x70, 0xC6);
        return galleryRow({
            {QStringLiteral("张三, own colour"),
             image(std::nullopt, 40,
                   [&](ZyImageOptions &o) {
                       o.text = QStringLiteral("张三");
                       o.textBackgroundColor = green;
                   })},
            {QStringLiteral("Ann, palette 0"),
             image(std::nullopt, 40, [](ZyImageOptions &o) { o.text = QStringLiteral("Ann"); })},
            {QStringLiteral("emoji"),
             image(std::nullopt, 40,
                   [&](ZyImageOptions &o) {
                       // The cat lies outside the basic plane and takes two UTF-16 units, so an
                       // avatar that cut its letter after one QChar would show half a character
                       // here.
                       o.text = QStringLiteral("🐱 Mimi");
                       o.textBackgroundColor = blue;
                   })},
            {QStringLiteral("flag"),
             image(std::nullopt, 40,
                   [&](ZyImageOptions &o) {
                       // The flag is a pair of regional indicators, four UTF-16 units in all,
                       // which have to stay together to be drawn as one flag.
                       o.text = QStringLiteral("🇨🇳 Team");
                       o.textBackgroundColor = QColor(0xEE, 0x66, 0x66);
                   })},
            {QStringLiteral("18"),
             image(std::nullopt, 18,
                   [&](ZyImageOptions &o) {
                       o.text = QStringLiteral("李四");
                       o.textBackgroundColor = green;
                   })},
            {QStringLiteral("24"),
             image(std::nullopt, 24,
                   [&](ZyImageOptions &o) {
                       o.text = QStringLiteral("李四");
                       o.textBackgroundColor = green;
                   })},
            {QStringLiteral("56"),
             image(std::nullopt, 56,
                   [&](ZyImageOptions &o) {
                       o.text = QStringLiteral("Zoë");
                       o.textBackgroundColor = blue;
                   })},
            {QStringLiteral("88"),
             image(std::nullopt, 88,
                   [&](ZyImageOptions &o) {
                       o.text = QStringLiteral("王五");
                       o.textBackgroundColor = QColor(0xFC, 0x84, 0x52);
                   })},
        });
    });

const GalleryRegistration generated(QStringLiteral("images"), QStringLiteral("Generated avatars (random://)"), [] {
    QList<QPair<QString, QWidget *>> cells;
    for (const char *seed : {"random://1", "random://ann", "random://bob", "random://cat", "random://7f3a",
                             "random://pimo", "random://zz"})
        cells.append({QString::fromLatin1(seed).mid(9), image(QString::fromLatin1(seed), 40)});
    // Uses the seed of the second cell again, so the same avatar can be compared at another size
    // and with other corners.
    cells.append({QStringLiteral("88, rounded 12"), image(QStringLiteral("random://ann"), 88, [](ZyImageOptions &o) {
                      o.borderRadius = CornerRadii::all(12);
                  })});
    return galleryRow(cells);
});

const GalleryRegistration sources(QStringLiteral("images"), QStringLiteral("Sources, clips and default pictures"), [] {
    // Comes before the cells are built, as the base64 ones need the folders.
    useFolders();
    const QString inline64 = inlinePicture();
    return galleryRow({
        {QStringLiteral("base64, circle"), image(inline64, 56)},
        {QStringLiteral("base64, radius 8"),
         image(inline64, 56, [](ZyImageOptions &o) { o.borderRadius = CornerRadii::all(8); })},
        {QStringLiteral("base64, 88×56"),
         [&] {
             ZyImage *wide = image(inline64, 56, [](ZyImageOptions &o) {
                 o.width = 88;
                 o.borderRadius = CornerRadii::all(8);
             });
             return wide;
         }()},
        {QStringLiteral("asset"), image(QStringLiteral("assets/images/def_cash.png"), 56)},
        {QStringLiteral("def_user"),
         image(std::nullopt, 40,
               [](ZyImageOptions &o) {
                   // Sets both a default picture and a text, so the cell shows which of the two is
                   // used when there is no source.
                   o.defaultImage = QStringLiteral("assets/images/def_user.png");
                   o.text = QStringLiteral("Ann");
               })},
        {QStringLiteral("unknow"),
         image(std::nullopt, 40,
               [](ZyImageOptions &o) { o.defaultImage = QStringLiteral("assets/images/unknow.png"); })},
        {QStringLiteral("subscription"),
         image(std::nullopt, 40,
               [](ZyImageOptions &o) {
                   o.defaultImage = QStringLiteral("assets/images/def_subscription_icon.png");
                   o.borderRadius = CornerRadii::all(8);
               })},
        {QStringLiteral("web, loading"),
         image(QStringLiteral("http://127.0.0.1:1/avatar.png"), 40,
               [](ZyImageOptions &o) {
                   // The source of this cell names the local machine, so nothing is asked of an
                   // outside server.
                   o.defaultImage = QStringLiteral("assets/images/def_user.png");
                   o.text = QStringLiteral("Ann");
               })},
        {QStringLiteral("bare path: none"), image(QStringLiteral("/etc/hostname"), 40)},
    });
});

const GalleryRegistration packaged(QStringLiteral("images"), QStringLiteral("Packaged pictures at their own size"), [] {
    QList<QPair<QString, QWidget *>> cells;
    // Only add gets the tile. qstrcmp returns 0 for equal strings, whereas == on two const char
    // pointers would compare addresses.
    for (const char *name :
         {"def_cash", "def_user", "unknow", "def_subscription_icon", "picture_break", "empty", "add"})
        cells.append({QString::fromLatin1(name),
                      new AssetCell(QStringLiteral("assets/images/%1.png").arg(QLatin1String(name)),
                                    qstrcmp(name, "add") == 0)});
    return galleryRow(cells);
});

const GalleryRegistration accountIcons(QStringLiteral("images"), QStringLiteral("Account icons"), [] {
    CashBean wallet;
    wallet.cid = 1;
    wallet.name = QStringLiteral("钱包");
    CashIconOptions tinted {.cash = wallet, .size = 32};
    // An alpha of 61 out of 255 is about 0.24, the 24 % in the cell's label.
    tinted.color = QColor(255, 255, 255, 61);
    // Source-in keeps the colour only where the icon has coverage, scaled by the icon's alpha, so
    // the icon's shape is filled with faint white. The swatch behind it makes that visible.
    tinted.colorBlendMode = QPainter::CompositionMode_SourceIn;
    tinted.fit = ImageFit::cover;
    tinted.shape = CashIconOptions::Shape::circle;
    CashIconOptions addTinted;
    addTinted.size = 24;
    // A copy, so the custom icon set on it does not reach the other cells that use wallet.
    CashBean add = wallet;
    add.customIcon = QStringLiteral("assets/images/add.png");
    addTinted.cash = add;
    addTinted.color = AppTheme::instance().tintColor();
    return galleryRow({
        {QStringLiteral("no account, natural"), new CashIcon(CashIconOptions {})},
        {QStringLiteral("24"), new CashIcon(CashIconOptions {.size = 24})},
        {QStringLiteral("40, circle"),
         new CashIcon(CashIconOptions {
             .cash = wallet, .size = 40, .fit = ImageFit::cover, .shape = CashIconOptions::Shape::circle})},
        {QStringLiteral("web failed"),
         [] {
             CashBean web;
             web.cid = 2;
             web.customIcon = QStringLiteral("httpx:/nowhere.png");
             return new CashIcon(CashIconOptions {.cash = web, .size = 40});
         }()},
        {QStringLiteral("white 24 %, source-in"), new Swatch(new CashIcon(tinted), 48)},
        {QStringLiteral("add, tinted"), new CashIcon(addTinted)},
    });
});

const GalleryRegistration loadStates(QStringLiteral("images"), QStringLiteral("Load states of web pictures"), [] {
    QWidget *loaded = extendImageLoadState(ImageLoadState::loaded);
    return galleryRow({
        {QStringLiteral("loading 1:1 (box outlined)"),
         new Outlined(extendImageLoadState(ImageLoadState::loading), 72, 72)},
        {QStringLiteral("loading 3:2"), new Outlined(extendImageLoadState(ImageLoadState::loading, 1.5), 120, 80)},
        {QStringLiteral("failed 1:1"), fixedSized(extendImageLoadState(ImageLoadState::failed), 72, 72)},
        {QStringLiteral("failed 3:2"), fixedSized(extendImageLoadState(ImageLoadState::failed, 1.5), 120, 80)},
        {QStringLiteral("loaded: none"), loaded ? loaded : fixedSized(new QWidget, 72, 72)},
    });
});

} // namespace
