#pragma once

#include "core/beans/theme_share_bean.h"
#include "features/functions/theme_share/theme_share_pages.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;
class ThemePhotoGrid;
class ZoomPicturePager;

// The pictures a theme carries, grouped by where the theme uses them
// (previews, covers, card backgrounds, bill-type icons), to pick one: a
// picture or an icon from a liked theme, or the main picture of a theme under
// review. It completes with the picked address. Only web addresses are
// shown and handed back, never a local file of the theme.
class ThemeShareThemePhotoViewerPage : public QWidget
{
    Q_OBJECT
public:
    using Options = ThemeSharePages::PhotoViewerOptions;

    struct Section
    {
        QString title;
        QStringList urls;
        int columns = 4;
    };

    ThemeShareThemePhotoViewerPage(ThemeShareBean theme, Options options, QWidget *parent = nullptr);

    // Pushes the page; the picked address, or none when it was left.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, ThemeShareBean theme, Options options);

    // The columns of the icon grid on a page `width` wide.
    static int iconColumnsFor(int width);
    // The sections shown for `theme` (only the groups that hold pictures).
    static QList<Section> sectionsOf(const ThemeShareBean &theme, bool hidePreviews);
    // The theme's bill-type icons that the page shows.
    static QStringList iconsOf(const ThemeShareBean &theme);

    const ThemeShareBean &theme() const { return theme_; }
    const Options &options() const { return options_; }
    QString titleText() const;
    // The grids on the page now, in order: one per section, or the icon grid.
    QList<ThemePhotoGrid *> grids() const { return grids_; }
    // Whether the page shows the empty view of a theme without icons.
    bool showsNoIcons() const { return noIcons_ != nullptr; }

    // Reloads the theme from the server; a theme gone from the market
    // closes the page.
    QCoro::Task<> fetchTheme();
    // Opens the full-size viewer on a picture of a section; the page closes
    // with the address picked there.
    QCoro::Task<> openPicture(int section, int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void close(std::optional<QString> picked);

    ThemeShareBean theme_;
    Options options_;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *content_ = nullptr;
    QList<ThemePhotoGrid *> grids_;
    QWidget *noIcons_ = nullptr;
    bool closed_ = false;
};

// The full-window pager over one group of pictures: zoomable, each picture
// fitted at 0.8 of the window at first, a ring showing how much of it has
// arrived while it loads, and the pick button at the bottom ("使用此图片", or
// "设为主图" for the main picture). A tap on the picture area leaves without
// a pick.
class PhotoViewer : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRetries = 3;

    PhotoViewer(QStringList urls, int index, bool setMainImage, QWidget *parent = nullptr);

    // Over a black window, fading in; the picked address, or none.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QStringList urls, int index, bool setMainImage);

    ZoomPicturePager *pager() const { return pager_; }
    QWidget *pickButton() const { return pickButton_; }
    // The address of the page in view: the pager's position, its fraction
    // dropped.
    QString currentUrl() const;
    // The loading share of the picture in view (0 before anything arrived),
    // none once it is there or failed.
    std::optional<double> loadingShare() const;
    void pick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void leave(std::optional<QString> picked);

    QStringList urls_;
    ZoomPicturePager *pager_ = nullptr;
    QWidget *progress_ = nullptr;
    QWidget *pickButton_ = nullptr;
};

// Web pictures in equal cells, painted in one view with cover fit: `columns`
// a row, `spacing` between cells both ways, each picture filling its cell
// (`aspect` high for 1 wide) or drawn `pictureSide` square in its middle.
// A click, Enter or Space on a cell activates it; the arrows move between
// cells.
class ThemePhotoGrid : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        int columns = 4;
        double spacing = 8;
        double aspect = 1;
        std::optional<double> pictureSide;
    };

    ThemePhotoGrid(QStringList urls, Options options, QWidget *parent = nullptr);

    const QStringList &urls() const { return urls_; }
    const Options &options() const { return options_; }
    void setColumns(int columns);
    QRectF cellRect(int index) const;
    int focusedCell() const { return focused_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    double cellWidth(int width) const;

    QStringList urls_;
    Options options_;
    int focused_ = 0;
    bool keyboardFocus_ = false;
};
