#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The small pieces the book screens build their pages from.
namespace BookPageParts {

// A one-line label in the given size, weight and colour.
QLabel *label(const QString &text, int size, QFont::Weight weight, const QColor &color);
// A frameless scroll area whose column, with these margins and spacing,
// comes back in `column`.
QScrollArea *scrolledColumn(QVBoxLayout *&column, const QMargins &margins, int spacing);
// Takes every item out of the column at once, so nothing of it shows again;
// its views, and those of the layouts inside it, are deleted later.
void clearColumn(QVBoxLayout *column);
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

} // namespace BookPageParts
