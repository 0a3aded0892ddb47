#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QMarginsF>
#include <QWidget>

#include <optional>

enum class IconStyle;
class QPainter;

// How one bill type's icon is drawn.
struct BillTypeIconOptions
{
    BillTypeBean type;
    // The chosen type: its frame takes the accent colour.
    bool selected = false;
    // Around the icon's square.
    QMarginsF insets;
    double size = 44;
    // None: the profile's icon style.
    std::optional<IconStyle> iconStyle;
    // 0 no frame, 1 rounded square, 2 circle; none: the profile's.
    std::optional<int> decoration;
    // The asset for a type without an icon.
    std::optional<QString> defIcon;
};

// The one view that draws a bill type's icon: its picture (tinted by the
// icon style), or the first character of its name for a letter-icon type,
// in an optional frame.
class BillTypeIcon : public QWidget
{
    Q_OBJECT
public:
    using Options = BillTypeIconOptions;

    // Where the parts of the icon go, for a decoration in force.
    struct Geometry
    {
        double side = 0;
        // 0 none, 1 rounded square, 2 circle.
        int frame = 0;
        double radius = 0;
        double iconSize = 0;
        // The accent disc behind a selected icon without a frame.
        bool selectionDisc = false;
    };
    static Geometry geometry(const Options &options, int profileDecoration);

    explicit BillTypeIcon(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    void setOptions(Options options);

    // The whole view: the side plus the insets.
    static QSizeF outerSize(const Options &options);
    // Paints the icon into `box` (of outerSize) as the view would at `place`.
    static void paint(QPainter &painter, const QRectF &box, const Options &options, const QWidget *place);
    // The icon alone into a square of `iconBox`.
    static void paintIcon(QPainter &painter, const QRectF &iconBox, const Options &options, const QWidget *place);
    // Paints a packaged category picture ("assets/<style>/<name>.webp") into
    // `box` as the icons draw it; false for any other reference.
    static bool paintCategoryPicture(QPainter &painter, const QRectF &box, const QString &assetPath);

    QSize sizeHint() const override;

    // Whether the packaged picture `name` has a glyph of its own (the
    // others draw the generic one).
    static bool hasOwnGlyph(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options options_;
};

// Lets the views that paint categories without a widget of this kind (the
// theme-share cards) draw them as this view does.
void installBillTypeIconPainter();
