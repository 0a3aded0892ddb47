#pragma once

class QLayout;

namespace PageKit {

// Takes every item out of `layout`, nested layouts included. Widgets are
// hidden at once (until the event loop deletes them, a widget taken out of
// its layout would still be drawn where it was), taken off their parent and
// deleted later, so that a slot of one of them may be what called this.
void clearLayout(QLayout *layout);

} // namespace PageKit
