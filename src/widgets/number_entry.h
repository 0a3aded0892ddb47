#pragma once

#include <QChar>
#include <QString>

class ObservableBase;
class QKeyEvent;
class QLineEdit;
class QPainter;
class QRectF;
class QWidget;
template<class T> class Observable;

// How a number being typed changes. A field or keypad that opens on a stored
// value shows it selected as a whole, as a text field does, so that the first
// key replaces it instead of adding to it; Backspace then clears it, and
// Ctrl+A selects it again. A field and the on-screen keypad under it edit one
// shared text, so the selection is kept on that text and both see it.
namespace NumberEntry {

// `text` after `character` was typed into it: a digit or point replaces a
// selected text, an operator extends it.
QString typed(const QString &text, bool selected, QChar character);
// `text` after Backspace (or Delete).
QString erased(const QString &text, bool selected);

// Whether all of the shared `text` stands selected.
bool isSelected(const ObservableBase &text);
// Selects all of `text` (an empty text never stands selected) or none of it;
// with `notify`, tells the listeners when that changes, so that the views
// show it (a view that redraws itself anyway spares the page's listeners).
void setSelected(Observable<QString> &text, bool selected, bool notify = true);
// Types `character` into the shared text, or erases when it is none.
void type(Observable<QString> &text, QChar character);
void erase(Observable<QString> &text);

// Ctrl+A.
bool isSelectAll(const QKeyEvent &event);
// Keys that move the caret (arrows, Home, End): they leave the selection and
// put the caret after the text.
bool isCaretMove(const QKeyEvent &event);

// Paints the highlight of a selected text whose bounds are `text`, in the
// selection colour of the appearance at `place`.
void paintSelection(QPainter &painter, const QRectF &text, const QWidget *place);

// Makes a number line edit select all of its text whenever it takes the
// focus, by a click too (a line edit selects only on Tab), so that a typed
// number replaces the one it shows.
void selectAllOnFocus(QLineEdit *field);

} // namespace NumberEntry
