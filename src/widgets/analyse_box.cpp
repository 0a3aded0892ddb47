/*
 * Builds the rounded card and the title row that analysis pages share. `buildBox` gives the box
 * two functions instead of finished values, so the colours come from the theme installed at the
 * time of each call and the margin from where the widget then sits.
 */
#include "widgets/analyse_box.h"

#include "app/app_theme.h"
#include "widgets/responsive_navigator.h"
#include "widgets/title_row.h"

namespace CommonMixin::AnalyseBase {

DecoratedBox *buildBox(QWidget *child)
{
    auto *box = new DecoratedBox(child, &getDecoration);
    box->setMarginProvider(&marginForAnalyseBox);
    return box;
}

BoxDecoration getDecoration(const QWidget *)
{
    const StandardThemeData &theme = AppTheme::instance().installed();
    BoxDecoration decoration;
    decoration.fill = theme.card;
    decoration.radius = 8;
    decoration.shadowColor = theme.shadow;
    decoration.shadowColor.setAlpha(22);
    decoration.shadowSpread = 0.5;
    decoration.shadowBlur = 0.5;
    decoration.shadowOffset = QPointF(0.5, 0.5);
    return decoration;
}

QMargins marginForAnalyseBox(const QWidget *context)
{
    // Only a definite false counts as a page; comparing instead of negating keeps "no responsive
    // scope" on the dialog's 8-point sides.
    const bool asPage = ResponsiveNavigator::maybeRouteIsDialog(context) == false;
    const int side = asPage ? 0 : 8;
    return QMargins(side, 10, side, 0);
}

QWidget *buildTitle(QWidget *icon, const QString &title, const TextStyleData &style, QWidget *trailing)
{
    return buildTitleRow(icon, title, style.font(), style.color, trailing);
}

} // namespace CommonMixin::AnalyseBase
