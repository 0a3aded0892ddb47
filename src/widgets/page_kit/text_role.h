#pragma once

#include "widgets/theme_follow.h"

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The page kit: the pieces every page is built of, so that a page says what
// a text is (a title, a caption, an amount) rather than how many pixels it
// has. Colours are theme roles read again whenever the theme changes.
namespace PageKit {

enum class TextRole {
    Title, // a page's or sheet's title: 18, medium
    Heading, // a section's or card's heading: 15, medium
    Body, // running text and row names: 14, regular
    Caption, // notes under a row, dates, hints: 12, regular, secondary colour
    Number, // a figure in the figures' font: 14, regular
    Amount, // a money figure in the figures' font: 16, medium
    BarTitle, // the title in a page's top bar: 17, demibold, the bar's own colour
};

// How a text looks: its role's values, or a page's own where a Part gives
// it other ones.
struct TextLook
{
    // Logical pixels, or points when `inPoints` (a few pages are laid out in
    // points); 0 or less: the widget's own size (a text that takes the size
    // of the form or button it sits in).
    double size = 14;
    // Below 0: the widget's own weight.
    int weight = QFont::Normal;
    // Invalid: the widget's own text colour.
    ThemeColor color;
    // The colour through a style sheet instead of the palette: inside a parent
    // with a style sheet (an option button, a styled card) the sheet's colour
    // wins over a label's palette.
    bool colorBySheet = false;
    // The figures' font family (the personalization's number font).
    bool numberFont = false;
    // The icon font at `size` in place of the widget's font: a glyph of
    // AppIcons shown as text.
    bool iconFont = false;
    bool inPoints = false;
    Qt::Alignment alignment = {};
    bool wrap = false;
    // With `wrap`: the width the text is first measured at. A wrapped text in
    // a scrolling column gets the height of all its lines at that width as
    // its least height, since the column asks for it before the width is known.
    int wrapWidth = 0;
    // The label's object name, which tests and the focus walk find it by.
    QString name;
    // The text format of a label `text` makes (`style` leaves a label's own):
    // plain, or Qt::AutoText for a label that always took Qt's guess.
    Qt::TextFormat format = Qt::PlainText;
};

// The values of `role`.
TextLook look(TextRole role);
// `role`'s values at another size, weight or colour.
TextLook look(TextRole role, double size, int weight = -1, const ThemeColor &color = {});

// A label in `look`, plain text unless the look says otherwise; the colour
// follows the theme.
QLabel *text(const QString &shown, const TextLook &look, QWidget *parent = nullptr);
QLabel *text(const QString &shown, TextRole role, QWidget *parent = nullptr);
// Gives an existing label `look` (its text stays).
void style(QLabel *label, const TextLook &look);
// The font of `look` on `base` (normally the widget's font).
QFont fontOf(const TextLook &look, const QFont &base);

} // namespace PageKit
