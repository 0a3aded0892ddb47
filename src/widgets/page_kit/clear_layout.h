#pragma once

#include <QList>

class QLayout;
class QWidget;

namespace PageKit {

// Takes every item out of `layout`, nested layouts included. Widgets are
// hidden at once (until the event loop deletes them, a widget taken out of
// its layout would still be drawn where it was), taken off their parent and
// deleted later, so that a slot of one of them may be what called this.
// The widgets in `keep` are only taken out of the layout: they stay shown
// and on their parent, for a rebuilt section to put them back.
void clearLayout(QLayout *layout, const QList<QWidget *> &keep = {});

} // namespace PageKit
