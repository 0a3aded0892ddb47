#pragma once

#include <QString>

class ExpandableController;
class QWidget;
class ZyCard;

// The detail sheets' foldable card: a heading button with its open or closed
// mark over `body`, which shows while `state` is expanded; a click on the
// heading folds or unfolds it. The button is named `name`.
namespace DetailPanel {

ZyCard *foldable(const QString &heading, ExpandableController *state, QWidget *body, const QString &name);

} // namespace DetailPanel
