#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLayout;
class QScrollArea;
class QWidget;
struct BillBean;
template<class T> class WatchedQuery;

// The small pieces the asset editors (items, their logs, subscriptions) and
// the item detail page build their rows of.
namespace ItemFormRows {
QLabel *label(const QString &text, const std::optional<QColor> &color = {}, int size = 15,
              QFont::Weight weight = QFont::Normal);
// Removes every row of `layout`; they go when the event loop comes round.
void clear(QLayout *layout);
QScrollArea *scroll(QWidget *content);
// A tappable settings row: title, the view at its right and an arrow.
QWidget *row(const QString &title, QWidget *trailing, std::function<void()> onTap, const QString &subtitle = {});
// A thin line between rows.
QWidget *divider();
// The grey "选填" of an empty optional value.
QLabel *optionalHint(const QWidget *place);
// The "已关联" beside a bill link while the bill `rid` names exists, kept
// live through `query` (a bill deleted elsewhere stops showing as linked);
// empty without a bill. A failed read is logged under `logWhat`.
QLabel *linkedBill(std::optional<qint64> rid, const QColor &color,
                   std::unique_ptr<WatchedQuery<std::optional<BillBean>>> &query, const QString &logWhat);

// The rows an editor shows now, by title: the keyboard focus stays on its
// row across a rebuild, and a row's text can be read back.
class Titled
{
public:
    void add(const QString &title, QWidget *row) { rows_.append({title, row}); }
    void clear() { rows_.clear(); }
    QStringList titles() const;
    // The first row of `title`; none when no such row is shown.
    QWidget *named(const QString &title) const;
    // The row's label texts other than its title, joined by a space.
    QString value(const QString &title) const;
    // The title of the row holding the keyboard focus; empty for none.
    QString focused() const;
    // Puts the focus back on the row of `title` (empty: nothing).
    void refocus(const QString &title) const;

private:
    QList<QPair<QString, QWidget *>> rows_;
};
} // namespace ItemFormRows
