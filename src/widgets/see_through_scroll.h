#pragma once

class QScrollArea;
class QWidget;

// Puts `content` into `area` so that neither paints a background of its
// own and the pane behind the area shows through. A scroll area fills its
// widget's background unless told otherwise; inside a dialog that region
// then counts as opaque and the dialog skips painting behind it.
void setSeeThroughWidget(QScrollArea *area, QWidget *content);
