#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLayout;
class QScrollArea;
class QWidget;

// The small pieces the item editors and the detail page build their rows of.
namespace ItemFormRows {
QLabel *label(const QString &text, const std::optional<QColor> &color = {}, int size = 15,
              QFont::Weight weight = QFont::Normal);
// Removes every row of `layout`; they go when the event loop comes round.
void clear(QLayout *layout);
QScrollArea *scroll(QWidget *content);
// A tappable settings row: title, the view at its right and an arrow.
QWidget *row(const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &subtitle = {});
// A thin line between rows.
QWidget *divider();
// The grey "选填" of an empty optional value.
QLabel *optionalHint(const QWidget *place);
} // namespace ItemFormRows
