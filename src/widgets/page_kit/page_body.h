#pragma once

#include <QMargins>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace PageKit {

// A page's scrolling body: no frame, no sideways scrolling, the page's own
// background showing through, scrolled by pixels.
QScrollArea *scrollingBody(QWidget *content);

// A plain scroll area around `content`: no frame, the content as wide as
// the area; the area keeps Qt's own fills behind and under the content (a
// sheet's or a dialog's body on the window's canvas).
QScrollArea *plainScroll(QWidget *content);

// A row (of tabs, of filters) that scrolls sideways by the wheel or the
// keyboard's focus, without bars and over what lies behind it; the row keeps
// its own fill.
QScrollArea *scrollingStrip(QWidget *content);

// A scrolling body around a new column with `margins` and `spacing`; the
// column is returned in `column`.
QScrollArea *scrollingColumn(QVBoxLayout *&column, const QMargins &margins = {}, int spacing = 0);

} // namespace PageKit
