#pragma once

#include <QColor>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>

struct ProfileBean;
class MyListTile;
struct MyListTileOptions;
class QLabel;
class QLayout;
class QScrollArea;
class QWidget;
class ZyCard;
class ZyCupertinoSwitch;

// The parts the settings pages and their sheets are made of: grey section
// titles, cards of rows with thin lines between them, switch rows and value
// rows, and the one way they change the profile.
namespace SettingSheetRows {

// The red of a remove button beside a listed entry.
inline const QColor kRemoveRed = QColor::fromRgba(0xFFF84E62);

// A frameless scroll area that shows its page's own background.
QScrollArea *scrollArea();
// A small grey section title.
QLabel *sectionTitle(const QString &text);
// The rows on one card, a thin line between each two.
ZyCard *card(const QList<QWidget *> &rows);
// A row with a switch at its end; the switch takes the keyboard, the row does not.
MyListTile *switchRow(const QString &title, const QString &subtitle, bool value, std::function<void(bool)> onChanged,
                      const QString &objectName, ZyCupertinoSwitch **switchOut = nullptr,
                      QWidget *leading = nullptr);
// A row leading somewhere, with an optional trailing view (the row takes it).
MyListTile *valueRow(const QString &title, const QString &subtitle, QWidget *trailing, std::function<void()> onTap,
                     const QString &objectName);
// A row of the settings panels, its title translated, leading somewhere
// (with an arrow when `chevron`), with an optional trailing view.
MyListTile *panelRow(const QString &title, const QString &subtitle, QWidget *trailing, bool chevron,
                     std::function<void()> onTap, const char *name);
// A row of `options` without margins of its own, named `name` and read out
// by its title.
MyListTile *namedRow(MyListTileOptions options, const char *name);
// A grey trailing text for a value row.
QLabel *trailingText(const QString &text);

// Takes `widget` out of its parent at once (so that lookups no longer find
// it) and deletes it once the event that is running ends.
void discard(QWidget *widget);

// The name of the control inside `scope` that has the keyboard; empty when none.
QString focusedName(const QWidget *scope);
// Gives the keyboard to the control of `made` named `name` (a view built
// again keeps the keyboard where it was).
void refocus(const QList<QWidget *> &made, const QString &name);

// The translated title at `index`, the first title for an index outside the
// list (a stored value from another version or a restored backup).
QString titleAt(const QStringList &titles, int index);

// Changes the profile in place and starts its synchronisation without
// waiting: the profile observable is refreshed first, so every view of the
// value redraws at once; a server refusal tells itself.
void changeProfile(const std::function<void(ProfileBean &)> &change);

} // namespace SettingSheetRows
