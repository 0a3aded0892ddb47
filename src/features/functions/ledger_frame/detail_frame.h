#pragma once

#include "widgets/app_icons.h"
#include "widgets/theme_follow.h"

#include <QString>
#include <QStringList>

#include <functional>

class ExpandableController;
class QHBoxLayout;
class QObject;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The frame the side ledgers' detail sheets share: the title bar over a
// scrolling column, the summary card at its top, the foldable panels under
// it, the row of actions at its foot, and the empty state of a record gone
// while the sheet is open. Each sheet fills in only its own rows.
namespace DetailFrame {

struct TitleBar
{
    // The scaffold takes it.
    QWidget *title = nullptr;
    bool isDialog = true;
    std::function<void()> onBack;
};

// Lays `sheet` out as the title bar over a scrolling column and returns the
// column, which the sheet fills on every rebuild.
QVBoxLayout *mount(QWidget *sheet, const TitleBar &bar);

// The 300-high empty state in `column`, for a record deleted elsewhere.
QWidget *addGone(QVBoxLayout *column);

// A fold state kept under `key` across openings; `byDefault` before the
// first fold.
ExpandableController *storedFold(QObject *owner, const char *key, bool byDefault);

// The summary card's body: its column, already inset; `addCard` puts the
// finished body on a card at the end of the sheet's column.
struct Summary
{
    QWidget *body = nullptr;
    QVBoxLayout *column = nullptr;
};
Summary summary();
void addCard(QVBoxLayout *column, QWidget *body);

// A foldable panel at the end of the sheet's column.
void addPanel(QVBoxLayout *column, const QString &heading, ExpandableController *state, QWidget *body,
              const QString &name);

// How a sheet's action buttons look.
struct ActionLook
{
    // The buttons' object names: the prefix, then the untranslated title.
    QString namePrefix;
    int minimumHeight = 54;
    int radius = 8;
    // A tint of the action's colour behind each button.
    bool tinted = false;
    // The icon as a glyph text over the button's width, else as an icon
    // button of its own size.
    bool glyphIcon = false;
    // Between the buttons; below 0 the layout's own.
    int spacing = -1;
};

// The bottom row of a sheet's actions, each an icon over its caption in
// the action's colour.
class ActionBar
{
public:
    explicit ActionBar(ActionLook look);

    // `title` is the untranslated caption; a click runs `run` while
    // `receiver` lives.
    QPushButton *add(const char *title, AppIcon icon, const ThemeColor &color, QObject *receiver,
                     std::function<void()> run);
    // Puts the row at the end of the sheet's column.
    void addTo(QVBoxLayout *column);
    // The shown captions, in order.
    const QStringList &names() const { return names_; }

private:
    ActionLook look_;
    QHBoxLayout *row_ = nullptr;
    QStringList names_;
};

} // namespace DetailFrame
