#pragma once

#include <QMargins>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace PageKit {

// A page's scrolling body: no frame, no sideways scrolling, the page's own
// background showing through, scrolled by pixels.
QScrollArea *scrollingBody(QWidget *content);

// A scrolling body around a new column with `margins` and `spacing`; the
// column is returned in `column`.
QScrollArea *scrollingColumn(QVBoxLayout *&column, const QMargins &margins = {}, int spacing = 0);

} // namespace PageKit
