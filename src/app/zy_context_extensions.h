#pragma once

#include <QColor>

#include <optional>

class QWidget;

// Colours that change with the light or dark theme, asked of a view's place.
// "By place" colours follow the theme in effect where the widget sits (a
// subtree may force its own appearance with setPlaceDark); "application-wide"
// colours follow the installed application theme.
namespace ZyContextExtensions {

// Forces the appearance of `widget` and everything below it.
void setPlaceDark(QWidget *widget, std::optional<bool> dark);
bool isDarkAt(const QWidget *place);
bool isAppDark();

// Gives `widget` and everything below it a tint of its own (a preview of
// another look); none: the installed one.
void setPlaceTint(QWidget *widget, std::optional<QColor> tint);
// Draws every amount of `widget` and everything below it as the mask
// (a picture of a page that must not show the user's money).
void setPlaceAmountsMasked(QWidget *widget, bool masked);
bool amountsMaskedAt(const QWidget *place);

QColor color99(const QWidget *place);
QColor color87(const QWidget *place);
QColor color70(const QWidget *place);
QColor color54(const QWidget *place);
QColor color38(const QWidget *place);
QColor color24(const QWidget *place);
QColor color12(const QWidget *place);
QColor barrierColor(const QWidget *place);
QColor barrierColorDarken(const QWidget *place);
QColor buttonBackground(const QWidget *place);
QColor popupBackgroundColor(const QWidget *place);
QColor secondaryBackgroundColor(const QWidget *place);
QColor placeholderTextColor(const QWidget *place);
// None in the light appearance: the switch keeps its default track.
std::optional<QColor> switchTrackColor(const QWidget *place);

QColor backgroundColor();
QColor commonIconColor();
QColor subBackgroundColor();
QColor pageBackgroundColor();

QColor tintColor(const QWidget *place);
QColor foregroundColor(const QWidget *place);
QColor blackOrWhiteOnTintColor(const QWidget *place);
QColor blackOrWhiteOnForegroundColor(const QWidget *place);

} // namespace ZyContextExtensions
