/*
 * Works out the next text for a typed or erased character, and keeps a "selected as a whole" flag
 * as a dynamic property on the shared text. The pure functions typed and erased take text and flag
 * as arguments; type and erase apply them to the shared text and end the selection. Separate
 * helpers paint the highlight and give a QLineEdit the same select-on-focus behaviour.
 */
#include "widgets/number_entry.h"

#include "app/app_theme.h"
#include "common/observable.h"
#include "widgets/page_kit/painted_pane.h"
#include "widgets/place_theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRectF>
#include <QTimer>

namespace {

// Kept on the shared text itself: whoever edits the text sees it.
constexpr const char *kSelectedProperty = "numberEntrySelected";
constexpr double kSelectionRadius = 3;

// Owned by the line edit it watches, so it goes away with it. The object name marks the field as
// already served.
class SelectAllOnFocus : public QObject
{
public:
    explicit SelectAllOnFocus(QLineEdit *field)
        : QObject(field)
    {
        setObjectName(QStringLiteral("SelectAllOnFocus"));
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Focus coming back from a popup, such as the context menu, leaves the user's own
        // selection alone.
        if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            // After the press that gave the focus, which places the caret.
            QTimer::singleShot(0, watched, [field = QPointer(static_cast<QLineEdit *>(watched))] {
                // By the time the timer fires the focus may have moved on, or the field may be
                // gone.
                if (field && field->hasFocus())
                    field->selectAll();
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace NumberEntry {

QString typed(const QString &text, bool selected, QChar character)
{
    // An operator works on the value, as on a calculator: 15 selected, then
    // "+" gives "15+".
    const bool isOperator = character == u'+' || character == u'-' || character == u'*' || character == u'/';
    // A point counts as a replacing character: with 15 selected, "." gives "." and 7 gives "7".
    return selected && !isOperator ? QString(character) : text + character;
}

QString erased(const QString &text, bool selected)
{
    if (selected || text.isEmpty())
        return QString();
    return text.chopped(1);
}

bool isSelected(const ObservableBase &text)
{
    // A text that never had the property set reads as not selected.
    return text.property(kSelectedProperty).toBool();
}

void setSelected(Observable<QString> &text, bool selected, bool notify)
{
    const bool now = selected && !text.get().isEmpty();
    if (now == isSelected(text))
        return;
    // Stored before the refresh, so that listeners read the new state.
    text.setProperty(kSelectedProperty, now);
    if (notify)
        text.refresh();
}

void type(Observable<QString> &text, QChar character)
{
    // The next text is worked out while the flag still stands, and the flag is dropped before the
    // text changes, so that whatever reacts to the change no longer sees a selection.
    const QString next = typed(text.get(), isSelected(text), character);
    text.setProperty(kSelectedProperty, false);
    text.replace(next);
}

void erase(Observable<QString> &text)
{
    const QString next = erased(text.get(), isSelected(text));
    text.setProperty(kSelectedProperty, false);
    text.replace(next);
}

bool isSelectAll(const QKeyEvent &event)
{
    return event.matches(QKeySequence::SelectAll);
}

bool isCaretMove(const QKeyEvent &event)
{
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

void paintSelection(QPainter &painter, const QRectF &text, const QWidget *place)
{
    painter.save();
    PageKit::fillRounded(painter, text.adjusted(-3, -1, 3, 1), standardThemeAt(place).selection, kSelectionRadius);
    painter.restore();
}

void selectAllOnFocus(QLineEdit *field)
{
    // Calling this again for the same field adds no second filter, and a null field is ignored.
    if (field && !field->findChild<QObject *>(QStringLiteral("SelectAllOnFocus"), Qt::FindDirectChildrenOnly))
        new SelectAllOnFocus(field);
}

} // namespace NumberEntry
