#pragma once

#include "common/image_source.h"
#include "core/db/beans/cash_bean.h"
#include "widgets/image_fit.h"

#include <QColor>
#include <QPainter>
#include <QWidget>

#include <optional>

// How an account icon is drawn.
struct CashIconOptions
{
    enum class Shape { rectangle, circle };

    // Without an account, the default account picture.
    std::optional<CashBean> cash;
    // Width and height; the picture's own size when absent.
    std::optional<double> size;
    // A tint laid over the icon with `colorBlendMode` (source-in when
    // absent: the icon's silhouette in the colour).
    std::optional<QColor> color;
    std::optional<QPainter::CompositionMode> colorBlendMode;
    // Contain when absent.
    std::optional<ImageFit> fit;
    Shape shape = Shape::rectangle;
};

// An account's icon: a packaged picture, a picture of the local store or a
// web picture, else the default account picture, also while a web icon
// loads and after it failed.
class CashIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kDefaultPicture = "assets/images/def_cash.png";

    explicit CashIcon(const CashIconOptions &options, QWidget *parent = nullptr);

    const CashIconOptions &options() const { return options_; }
    QSize sizeHint() const override;

    // The picture drawn now for `cash`: its icon once that is there, else
    // the default account picture.
    static ImageSource shownSource(const std::optional<CashBean> &cash);
    // Paints the icon into `rect`; shared with views that paint icons
    // without a widget per row.
    static void paint(QPainter &painter, const QRectF &rect, const CashIconOptions &options);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CashIconOptions options_;
    QString webKey_;
};
