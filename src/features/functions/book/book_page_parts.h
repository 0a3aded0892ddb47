#pragma once

#include "common/observable.h"
#include "core/db/beans/bill_book_bean.h"
#include "widgets/my_list_tile.h"
#include "widgets/rotated_corner_decoration.h"
#include "widgets/theme_follow.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class ZyCupertinoSwitch;
struct TipDialogOptions;

// The small pieces the book screens build their pages from.
namespace BookPageParts {

// A frameless scroll area whose column, with these margins and spacing,
// comes back in `column`.
QScrollArea *scrolledColumn(QVBoxLayout *&column, const QMargins &margins, int spacing);
// Leaves `page` through the action it was opened with, else its dialog,
// else its route.
void closePage(QWidget *page, const std::function<void()> &close);
// Asks `question` before a page with unsaved edits goes, `okText` running
// `save`: true when the page may go (the answer was no, or the save went
// through), false when it stays (a refused or failed save keeps the page and
// its edits, as does a page closed while asking).
QCoro::Task<bool> mayLeaveAfterAsking(QWidget *page, QString question, QString okText,
                                      std::function<QCoro::Task<bool>()> save);
// The 30 × 30 rounded swatch of the rows that set a colour.
QWidget *colorSwatch(const QColor &color);

// The edit pages' title bar: back on the left, "保存" (or "创建" for a new
// book) on the right; the buttons are named `<objectPrefix>Back` and
// `<objectPrefix>SaveAction`.
struct EditTitleBar
{
    QWidget *bar = nullptr;
    QWidget *saveAction = nullptr;
    QLabel *title = nullptr;
};
EditTitleBar editTitleBar(QWidget *page, const QString &objectPrefix, const QString &title, bool modify,
                          std::function<void()> back, std::function<void()> save);

// The colour sheet over `current`; its clearing calls `onClear`. The
// colour picked, none when dismissed.
QCoro::Task<std::optional<QColor>> pickColor(QWidget *context, std::optional<QColor> current,
                                             std::function<void()> onClear);
// The month start day dialog over `current`: the day picked (1..28), none
// when dismissed or `context` went meanwhile.
QCoro::Task<std::optional<int>> pickStartDay(QWidget *context, int current);

// A tap that reaches `page` only while it lives.
template<class Page, class Owner, class Result> std::function<void()> onPage(Page *page, Result (Owner::*method)())
{
    return [self = QPointer<Page>(page), method] {
        if (self)
            (self.data()->*method)();
    };
}

// A card whose rows, without margins or spacing between them, come back in
// `rows`.
QWidget *card(QVBoxLayout *&rows);
// Action sheet entries answering their position from 1.
QVariantList sheetEntries(const QStringList &titles);
// How many bill types a book's list names; 0 for all.
int typeCount(const std::optional<QString> &types);

// The name field of `edited`: plain, right-aligned, "点击输入..." when
// empty. Every edit goes into `edited` without its notice (the name lives in
// the field; no rebuild, so the caret stays) and then to `afterEdit`; Enter
// goes to `onEnter`.
QLineEdit *nameField(QWidget *page, const QString &objectName, Observable<BillBookBean> &edited,
                     std::function<void()> afterEdit, std::function<void()> onEnter);
// The "账本名称" row holding `field`, a tap putting the caret into it. The
// page keeps the row for its life: a row made again at each rebuild would
// leave the old one, still naming the field, until it is deleted.
MyListTile *nameRow(QLineEdit *field, QWidget *page);

// The cover button: the book's cover at 80 × 100 with a pencil badge of
// `pencilSize` at `pencilAt`, and the decoration over the cover if any.
struct CoverLook
{
    int pencilSize = 16;
    QPoint pencilAt;
    std::optional<RotatedCornerDecoration> decoration;
};
QWidget *coverButton(QWidget *page, const BillBookBean &book, const QString &objectName, const CoverLook &look,
                     std::function<void()> onTap);
// The "AA账本" title with its help button named `helpObjectName`, which
// calls `showTip`.
QWidget *aaTitle(QWidget *page, const QString &helpObjectName, std::function<void()> showTip);
// What an AA book is, in a tip dialog of these sizes.
void showAATip(const TipDialogOptions &options);
// The AA switch, on for an AA book.
ZyCupertinoSwitch *aaSwitch(QWidget *page, const QString &objectName, bool on, std::function<void(bool)> onToggle);
// The first card: the cover button beside the column of rows that comes
// back in `fields` (the name and AA rows), the tip about the home widget's
// background below.
QWidget *coverCard(QWidget *page, QWidget *cover, QVBoxLayout *&fields);

// The settings rows both edit pages show, their value on the right in
// `valueColor`, each leading on.
MyListTileOptions startDayRow(int startDay, const QColor &valueColor, std::function<void()> onTap);
MyListTileOptions layoutRow(bool custom, const QColor &valueColor, std::function<void()> onTap);
MyListTileOptions colorRow(const std::optional<QColor> &colour, const QColor &valueColor, std::function<void()> onTap);
// A row leading on through `onTap`, its title in `titleColor` if given.
MyListTileOptions actionRow(std::function<void()> onTap, std::optional<QColor> titleColor = std::nullopt);

// The bottom bar: "保 存" for a stored book, "创 建" for a new one.
QWidget *saveBar(const QString &objectName, bool modify, std::function<void()> save);
// The page in a dialog without header, at least 380 × `minimumHeight` and
// at most 440 × `maximumHeight`, which Escape does not close (the page asks
// about unsaved edits first); completes once it closed.
QCoro::Task<> showInDialog(QWidget *context, QWidget *page, int minimumHeight = 600, int maximumHeight = 760);
// Escape runs `ask` and is taken; false for any other key.
bool escapeAsks(QKeyEvent *event, const std::function<void()> &ask);

// Asks for a book cover ("账本封面", cropped at 0.8 : 1); the picker's reset
// runs `reset`.
QCoro::Task<std::optional<QString>> pickCover(QWidget *page, std::function<void()> reset);
// Compresses the picked picture `own` and uploads it as a book cover,
// loading meanwhile: its address, none (and said why) when the picture is
// not ours or the upload failed.
QCoro::Task<std::optional<QString>> uploadCover(std::optional<QString> own);
// A stored book that is the current one shows its new theme colour at once.
void showColorOfCurrent(qint64 bid, const std::optional<QColor> &colour);
// The bills of book `bid` in the bill list.
void viewBills(QWidget *context, qint64 bid);
// Whether book `bid` has bills; says so when it has none.
bool hasBills(qint64 bid);
// The typed confirmation before every bill of `name` goes.
QCoro::Task<bool> confirmDeleteBills(QString name);

} // namespace BookPageParts
