#pragma once

#include "widgets/bill_card/base_bill_card.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;
class QWidget;
struct BillBean;
enum class AppIcon;

// The pieces the split and relation sheets share: section titles with a
// coloured total, the stadium add button, the two-tap button of a listed
// bill and its square companion.
namespace SplitSheetParts {

struct Trailing
{
    QString text;
    BillTone tone = BillTone::plain;
};

// A section title; `trailing` sits at its right end, scaled by the desktop
// font scale.
QWidget *sectionTitle(const QString &title, const std::optional<Trailing> &trailing, QWidget *parent);
// The tint-coloured stadium button that adds to the list.
QWidget *addButton(const QString &text, double width, std::function<void()> onTap, QWidget *parent);
// Red on a faint red: the icon alone (at least 32 wide) until armed, then a
// smaller icon and `armedText` (at least 80 wide).
QWidget *armButton(AppIcon icon, const QString &armedText, bool armed, std::function<void()> onTap, QWidget *parent);
// 32 by 32: the icon on the button background, grey for a cancel.
QWidget *squareButton(AppIcon icon, bool grey, std::function<void()> onTap, QWidget *parent);
QWidget *divider(QWidget *parent);

// What a list sheet shows: a head bill under its section title (with the
// total), then the list's section with its bills (or the empty view) and
// the add button.
struct ListSheet
{
    QString headTitle;
    std::optional<Trailing> total;
    const BillBean *head = nullptr;
    QString listTitle;
    // Adds the blocks of the listed bills; none: the list is empty.
    std::function<void(QVBoxLayout *rows, QWidget *body)> addBlocks;
    QString emptyTitle;
    QString addText;
    std::function<void()> onAdd;
};

// The scrolling column of a list sheet; `addButton` receives the add button.
QWidget *listSheet(const ListSheet &sheet, QWidget **addButton, QWidget *owner);
// The list sheet in `column` in place of `body`, which goes.
void showListSheet(QVBoxLayout *column, QPointer<QWidget> &body, const ListSheet &sheet, QWidget **addButton,
                   QWidget *owner);

// One listed bill, without its divider, above its buttons: the arm button,
// beside it the cancel while armed, else the idle button if there is one;
// a divider under them.
struct ListedBill
{
    const BillBean *bill = nullptr;
    bool dateEnable = true;
    AppIcon armIcon;
    QString armedText;
    bool armed = false;
    std::function<void()> onArm;
    std::function<void()> onCancel;
    std::optional<AppIcon> idleIcon;
    std::function<void()> onIdle;
};
struct ListedButtons
{
    QWidget *arm = nullptr;
    // The cancel or the idle button; none when neither shows.
    QWidget *second = nullptr;
};
ListedButtons addListedBill(QVBoxLayout *rows, const ListedBill &listed, QWidget *parent);

// A call of `rebuild` on the next turn of the event loop, however often it
// is asked for meanwhile, while `sheet` lives.
std::function<void()> rebuildLater(QWidget *sheet, std::function<void()> rebuild);
// Escape and the barrier first run `disarm`; the sheet closes only when it
// had nothing armed (returned false).
void disarmBeforeClose(QWidget *sheet, std::function<bool()> disarm);

} // namespace SplitSheetParts
