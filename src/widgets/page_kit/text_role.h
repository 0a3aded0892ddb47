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
};

// How a text looks: its role's values, or a page's own where a Part gives
// it other ones.
struct TextLook
{
    // Logical pixels, or points when `inPoints` (a few pages are laid out in
    // points).
    double size = 14;
    int weight = QFont::Normal;
    // Invalid: the widget's own text colour.
    ThemeColor color;
    // The figures' font family (the personalization's number font).
    bool numberFont = false;
    bool inPoints = false;
    Qt::Alignment alignment = {};
    bool wrap = false;
    // The label's object name, which tests and the focus walk find it by.
    QString name;
};

// The values of `role`.
TextLook look(TextRole role);
// `role`'s values at another size, weight or colour.
TextLook look(TextRole role, double size, int weight = -1, const ThemeColor &color = {});

// A plain-text label in `look`; the colour follows the theme.
QLabel *text(const QString &shown, const TextLook &look, QWidget *parent = nullptr);
QLabel *text(const QString &shown, TextRole role, QWidget *parent = nullptr);
// Gives an existing label `look` (its text stays).
void style(QLabel *label, const TextLook &look);
// The font of `look` on `base` (normally the widget's font).
QFont fontOf(const TextLook &look, const QFont &base);

} // namespace PageKit
