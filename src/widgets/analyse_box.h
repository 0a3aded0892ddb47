#pragma once

#include "widgets/decorated_box.h"

#include <QMargins>

class QWidget;
struct TextStyleData;

// The box and title builders shared by the management pages that lay out
// their content as a column of rounded boxes (account statistics, gold,
// subscriptions, items, reimbursements, theme sharing). No state.
namespace CommonMixin::AnalyseBase {

// The child in a box with the shared decoration, its margin following
// where the box sits (`marginForAnalyseBox`).
DecoratedBox *buildBox(QWidget *child);
BoxDecoration getDecoration(const QWidget *context);
// 10 above; 8 left and right inside a dialog or outside any responsive
// scope, none on a page of its own.
QMargins marginForAnalyseBox(const QWidget *context);
QWidget *buildTitle(QWidget *icon, const QString &title, const TextStyleData &style, QWidget *trailing = nullptr);

} // namespace CommonMixin::AnalyseBase
