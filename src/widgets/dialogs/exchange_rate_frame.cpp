#include "widgets/dialogs/exchange_rate_frame.h"

#include "app/app_theme.h"
#include "widgets/decorated_box.h"
#include "widgets/place_theme.h"

#include <limits>

namespace {

constexpr double kRadius = 20;
constexpr int kSideMargin = 25;
constexpr double kMaxCardWidth = 400;

} // namespace

DecoratedBox *exchangeRateCard(QWidget *body)
{
    return new DecoratedBox(
        body,
        [](const QWidget *place) {
            BoxDecoration decoration;
            decoration.fill = standardThemeAt(place).canvas;
            decoration.radius = kRadius;
            decoration.shadowColor = Qt::transparent;
            return decoration;
        },
        QMargins(kSideMargin, 0, kSideMargin, 0));
}

ZyDialogOptions exchangeRateDialogOptions()
{
    ZyDialogOptions options;
    options.showHeader = false;
    options.backgroundColor = QColor(Qt::transparent);
    options.constraints = SizeLimits {0, kMaxCardWidth + 2 * kSideMargin, 0, std::numeric_limits<double>::infinity()};
    return options;
}
