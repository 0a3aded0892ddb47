#pragma once

#include <QMargins>

class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace PageKit {

// What an area does with content wider than itself: cuts it at its edge, or
// scrolls it sideways with a bar that shows as needed.
enum class Sideways { clipped, scrolled };

// A page's scrolling body: no frame, no sideways scrolling (unless
// `sideways` asks for it), the page's own background showing through,
// scrolled by pixels. `content` may be null for a body whose content the
// page sets (and replaces) later.
QScrollArea *scrollingBody(QWidget *content, Sideways sideways = Sideways::clipped);

// A plain scroll area around `content`: no frame, the content as wide as
// the area; the area keeps Qt's own fills behind and under the content (a
// sheet's or a dialog's body on the window's canvas). `content` may be null
// as for scrollingBody; wider content scrolls sideways unless `sideways`
// clips it.
QScrollArea *plainScroll(QWidget *content, Sideways sideways = Sideways::scrolled);

// A row (of tabs, of filters) that scrolls sideways by the wheel or the
// keyboard's focus, without bars and over what lies behind it; the row keeps
// its own fill.
QScrollArea *scrollingStrip(QWidget *content);

// A scrolling body around a new column with `margins` and `spacing`; the
// column is returned in `column`.
QScrollArea *scrollingColumn(QVBoxLayout *&column, const QMargins &margins = {}, int spacing = 0,
                             Sideways sideways = Sideways::clipped);

} // namespace PageKit
