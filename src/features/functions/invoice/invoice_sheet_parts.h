#pragma once

#include <QMargins>
#include <QString>

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The frame the invoice sheets and dialogs share.
namespace InvoiceSheetParts {

// The 70-pixel title bar with a round "✕" at the left, named `closeName`,
// that runs `onClose`; the rest of the bar is laid out in `row`, which has
// `inset` on both sides.
QWidget *closeTitleBar(int inset, const QString &closeName, std::function<void()> onClose, QHBoxLayout *&row);

// A frameless body scrolling up and down around a new column, returned in
// `column`.
QScrollArea *scrollingColumn(QVBoxLayout *&column, const QMargins &margins, int spacing);

} // namespace InvoiceSheetParts
