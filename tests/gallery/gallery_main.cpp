// The widget gallery: renders every shared widget in the light and the dark
// theme at 1x and 2x into PNG files, so that they can be looked at beside
// their intended sizes and colours.
//
//   pimo_gallery OUTPUT_FOLDER [SHEET...]
//   pimo_gallery OUTPUT_FOLDER --pages [PAGE...]   (see gallery_pages.cpp)
//   pimo_gallery --list-pages
#include "gallery.h"

#include "../support/private_home.h"
#include "app/app_theme.h"
#include "app/managers_rebinder.h"
#include "app/zy_context_extensions.h"
#include "common/app_locale.h"
#include "common/translation_service.h"
#include "core/db/db.h"
#include "platform/platform_registry.h"
#include "platform/standard_directories.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Collects the samples that GalleryRegistration objects add during startup and draws them into PNG
// files, four to a sheet: two themes at two scales. main prepares a private home, the application
// and the translations in that order, then either hands over to the page functions or picks its
// sheets and calls renderSheet for each. Widgets copy colours from the installed theme while they
// are built, so the theme is switched first and the sheet built again. The registry is a local
// static, so it is ready for the first registration whatever order the source files are
// initialized in.
QList<GallerySample> &registry()
{
    static QList<GallerySample> samples;
    return samples;
}

} // namespace

// The provider captures dark by value because it outlives this call. The refresh then makes the
// theme ask it again. Call this before building widgets: captions, labels and pages read their
// colours once and do not follow a later switch.
void galleryUseAppearance(bool dark)
{
    AppTheme::instance().setInputsProvider([dark] {
        ThemeInputs inputs;
        inputs.appearance = dark ? ThemeInputs::Appearance::dark : ThemeInputs::Appearance::light;
        return inputs;
    });
    AppTheme::instance().refreshThemeForAppSettingMode();
}

namespace {

QLabel *caption(const QString &text, bool title)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(title ? 13 : 10);
    font.setWeight(title ? QFont::DemiBold : QFont::Normal);
    label->setFont(font);
    QPalette palette = label->palette();
    // An alpha of 150 out of 255 is about 59 percent, used over both backgrounds so that captions
    // stay weaker than the widgets they describe.
    const QColor ink = AppTheme::instance().installed().dark ? QColor(255, 255, 255, 150) : QColor(0, 0, 0, 150);
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    return label;
}

// Takes the samples in the order they were registered. A name that no sample uses gives a page
// without samples, not an error.
QWidget *buildSheet(const QString &sheet)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, AppTheme::instance().installed().pageBackground);
    page->setPalette(palette);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    for (const GallerySample &sample : registry()) {
        if (sample.sheet != sheet)
            continue;
        column->addWidget(caption(sample.title, true));
        // The left alignment keeps a sample at its own width; without it the layout would stretch
        // each one to the width of the column.
        column->addWidget(sample.build(), 0, Qt::AlignLeft);
        column->addSpacing(8);
    }
    // Takes up spare height, which would otherwise be shared out among the samples.
    column->addStretch();
    return page;
}

bool renderSheet(const QString &sheet, const QString &folder)
{
    for (const bool dark : {false, true}) {
        galleryUseAppearance(dark);
        QWidget *page = buildSheet(sheet);
        // Has to be set before show: the page then gets its show and layout events as usual
        // without a window appearing.
        page->setAttribute(Qt::WA_DontShowOnScreen);
        page->show();
        page->adjustSize();
        // Handles the events that showing and resizing have queued, so that the page's size and
        // contents are up to date before the picture is made.
        QApplication::processEvents();
        for (const int scale : {1, 2}) {
            // The image is larger in pixels while the device pixel ratio keeps the painter in the
            // page's own units. A page of 500 by 300 at scale 2 fills 1000 by 600 pixels with
            // finer detail, not an enlarged copy.
            QImage picture(page->size() * scale, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(scale);
            // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
            picture.fill(Qt::transparent);
            page->render(&picture);
            const QString file = QStringLiteral("%1/%2-%3@%4x.png")
                                     .arg(folder, sheet, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(scale);
            if (!picture.save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return false;
            }
        }
        delete page;
    }
    return true;
}

} // namespace

// The registry keeps the data and the object holds nothing that is needed later, so a temporary
// registers just as well. The builder runs long after this call and must not refer to locals of
// the scope that registered it.
GalleryRegistration::GalleryRegistration(const QString &sheet, const QString &title, std::function<QWidget *()> build)
{
    registry().append({sheet, title, std::move(build)});
}

void openGalleryDatabase()
{
    static bool opened = false;
    if (opened)
        return;
    // Set before the work starts, so that a call made during the setup returns at once as well.
    opened = true;
    // The database's folder comes from the platform's directories.
    PlatformRegistry::instance().registerPlugin(std::make_shared<XdgStandardDirectories>());
    DB::configureDesktopDatabasePath();
    DB::instance().ensureInitialized();
    // Blocks until the managers are ready. The wait runs an event loop, so the application object
    // must exist by then.
    QCoro::waitFor(initManagers());
}

const QList<GallerySample> &gallerySamples()
{
    return registry();
}

// Each pair becomes a column with the widget above its caption. The widgets pass to the returned
// row, which deletes them with itself.
QWidget *galleryRow(const QList<QPair<QString, QWidget *>> &captioned)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (const auto &[text, widget] : captioned) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(widget, 0, Qt::AlignLeft);
        cell->addWidget(caption(text, false), 0, Qt::AlignLeft);
        layout->addLayout(cell);
    }
    layout->addStretch();
    return row;
}

// Exits with 0 on success, 1 when a picture cannot be written and 2 for bad arguments or a failed
// setup; the page modes return the codes of their own functions.
int main(int argc, char **argv)
{
    const bool listPages = argc == 2 && QByteArray(argv[1]) == "--list-pages";
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [--shard=K/N] [SHEET...] | OUTPUT_FOLDER --pages [PAGE...]\n",
                     argv[0]);
        return 2;
    }
    // A private home, so that the widgets' managers touch no real data.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/pimo-gallery-XXXXXX"));
    // The folder can fail to be made. It is removed when home goes out of scope, so home has to
    // live as long as main does.
    if (!home.isValid())
        return 2;
    usePrivateHome(home.path());
    // Comes before the application object, because Qt picks its platform plugin while that object
    // is made.
    useOffscreenUnlessSet();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PimoDesktop"));
    // The screens as a Chinese-speaking user sees them, with the keys that
    // only stand for a word ("本1", "月1") shown as that word.
    TranslationService::instance().installTranslations(AppLocale::fromLanguage(QStringLiteral("zh_CN")));
    if (listPages)
        return galleryListPages();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the folder is already there, so a second run writes into the same
    // one.
    if (!QDir().mkpath(folder))
        return 2;
    if (argc > 2 && QByteArray(argv[2]) == "--pages") {
        QStringList pages;
        for (int index = 3; index < argc; ++index)
            pages.append(QString::fromLocal8Bit(argv[index]));
        return galleryRenderPages(folder, pages);
    }

    // "--shard=K/N" renders every N-th sheet from the K-th, so that the test
    // runner can spread the sheets over its cores.
    int shard = 0;
    // Shard 0 of 1 is the whole list, which is what a run without the option gets.
    int shards = 1;
    QStringList sheets;
    for (int index = 2; index < argc; ++index) {
        const QString argument = QString::fromLocal8Bit(argv[index]);
        if (argument.startsWith(QStringLiteral("--shard="))) {
            // Skips the eight characters of the option's name. For "--shard=1/3" the parts are "1"
            // and "3", so shard becomes 1 and shards 3.
            const QStringList parts = argument.mid(8).split(QLatin1Char('/'));
            bool shardRead = false;
            bool shardsRead = false;
            if (parts.size() == 2) {
                shard = parts[0].toInt(&shardRead);
                shards = parts[1].toInt(&shardsRead);
            }
            // Both flags stay false unless there are exactly two parts, and turn true only for
            // whole numbers. K counts from zero, so 3/3 is refused. A count below 1 must not get
            // through, as the loop that picks the sheets steps by it.
            if (!shardRead || !shardsRead || shards < 1 || shard < 0 || shard >= shards) {
                std::fprintf(stderr, "bad shard %s\n", qPrintable(argument));
                return 2;
            }
            continue;
        }
        sheets.append(argument);
    }
    // Without names, each registered sheet is taken once, in the order of its first sample.
    if (sheets.isEmpty()) {
        for (const GallerySample &sample : registry()) {
            if (!sheets.contains(sample.sheet))
                sheets.append(sample.sheet);
        }
    }
    // With 1/3 and seven sheets this takes indexes 1 and 4. The sharding also applies to sheets
    // named on the command line. With more shards than sheets some runs have nothing to do and
    // still succeed.
    QStringList mine;
    for (qsizetype index = shard; index < sheets.size(); index += shards)
        mine.append(sheets[index]);
    sheets = mine;
    for (const QString &sheet : sheets) {
        if (!renderSheet(sheet, folder))
            return 1;
        std::printf("%s\n", qPrintable(sheet));
    }
    return 0;
}

// A width of zero or less leaves the page to find its own size; otherwise the width is fixed and
// the height worked out from it. The page takes over the content.
QWidget *galleryOnPage(QWidget *content, int width, int margin)
{
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, AppTheme::instance().installed().pageBackground);
    page->setPalette(palette);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    if (width > 0) {
        // Aligned rows ask their items for a height at the row's width, not
        // at the item's own: the strip fixes the height its content needs.
        page->setFixedWidth(width);
        // heightForWidth gives -1 when nothing in the layout depends on the width; the height then
        // stays free.
        if (const int height = page->heightForWidth(width); height > 0)
            page->setFixedHeight(height);
    }
    return page;
}

// The text colour is read once from the theme in place, so a label belongs to the theme it was
// built under.
QLabel *galleryLabel(const QString &text, int pixelSize)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ZyContextExtensions::color87(nullptr));
    label->setPalette(palette);
    return label;
}

// Hands back the same widget so that it can wrap a new expression inside a list of samples. The
// height stays free.
QWidget *galleryFixedWidth(QWidget *widget, int width)
{
    widget->setFixedWidth(width);
    return widget;
}
