/*
 * Builds the widgets of settings pages and writes their changes to the profile. Rows are made
 * first, then laid on a card, where a CardDividers object goes on watching them to show or hide
 * the lines between. Code that rebuilds its controls asks focusedName before the old ones go and
 * hands the answer to refocus with the new ones, so object names must stay the same across a
 * rebuild. changeProfile alters the profile shared through DataCenter and starts its
 * synchronisation.
 */
#include "widgets/sheet/setting_sheet_rows.h"

#include "app/data_center.h"
#include "app/profile_sync.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "widgets/divider_line.h"
#include "widgets/my_list_tile.h"
#include "widgets/styled_font.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_switch.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace SettingSheetRows {

QScrollArea *scrollArea()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QLabel *sectionTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(styledFont(label->font(), 13));
    label->setContentsMargins(12, 10, 12, 4);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x8a, 0x8a, 0x8a));
    label->setPalette(palette);
    return label;
}

// Keeps a card's lines between the rows that show: a line shows when its
// row does and some row above it does, so a hidden row leaves no double line.
class CardDividers : public QObject
{
public:
    // A child of the card's body, so it goes with it. `lines` must hold one entry fewer than
    // `rows`, with lines[i - 1] standing just above rows[i].
    CardDividers(QWidget *body, QList<QWidget *> rows, QList<QWidget *> lines)
        : QObject(body)
        , rows_(std::move(rows))
        , lines_(std::move(lines))
    {
        for (QWidget *row : std::as_const(rows_))
            row->installEventFilter(this);
        update();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // These events come when a row itself is shown or hidden, even while its card is not on
        // screen. The lines have no filter, so update() does not set itself off again.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            update();
        return false;
    }

private:
    // Walks down once, remembering whether a row above shows. With rows hidden, shown, hidden,
    // shown, the first two lines are hidden and the third shows: one line between the two rows
    // left.
    void update()
    {
        bool above = false;
        for (int i = 0; i < rows_.size(); ++i) {
            // isHidden() asks for the row's own state; isVisible() would be false for every row
            // until the page is on screen.
            const bool shown = !rows_[i]->isHidden();
            if (i > 0)
                lines_[i - 1]->setVisible(shown && above);
            above = above || shown;
        }
    }

    QList<QWidget *> rows_;
    QList<QWidget *> lines_;
};

ZyCard *card(const QList<QWidget *> &rows)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<QWidget *> lines;
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            auto *line = new DividerLine;
            lines.append(line);
            column->addWidget(line);
        }
        column->addWidget(rows[i]);
    }
    // Comes last, because the constructor sets the lines at once and both lists must be complete
    // by then.
    new CardDividers(body, rows, lines);
    ZyCardOptions options;
    options.margin = QMargins(8, 4, 8, 4);
    return new ZyCard(body, options);
}

MyListTile *switchRow(const QString &title, const QString &subtitle, bool value, std::function<void(bool)> onChanged,
                      const QString &objectName, ZyCupertinoSwitch **switchOut,
                      QWidget *leading)
{
    MyListTileOptions options;
    options.leading = leading;
    options.title = title;
    options.subtitle = subtitle;
    options.color = QColor(Qt::transparent);
    options.margin = QMargins();
    auto *toggle = new ZyCupertinoSwitch(QColor(), std::move(onChanged), std::nullopt, value);
    // With the name `sound` the row is `sound` and its switch `soundSwitch`, so each can be looked
    // up.
    toggle->setObjectName(objectName + QStringLiteral("Switch"));
    toggle->setAccessibleName(title);
    options.trailing = toggle;
    auto *row = new MyListTile(options);
    row->setObjectName(objectName);
    // The track takes the accent of the theme in force where the row stands.
    toggle->setActiveTrackColor(ZyContextExtensions::tintColor(row));
    toggle->setInactiveTrackColor(ZyContextExtensions::switchTrackColor(row));
    if (switchOut)
        *switchOut = toggle;
    return row;
}

MyListTile *valueRow(const QString &title, const QString &subtitle, QWidget *trailing, std::function<void()> onTap,
                     const QString &objectName)
{
    MyListTileOptions options;
    options.title = title;
    options.subtitle = subtitle;
    options.trailing = trailing;
    options.showArrow = true;
    options.onTap = std::move(onTap);
    options.color = QColor(Qt::transparent);
    options.margin = QMargins();
    auto *row = new MyListTile(options);
    row->setObjectName(objectName);
    row->setAccessibleName(title);
    return row;
}

MyListTile *panelRow(const QString &title, const QString &subtitle, QWidget *trailing, bool chevron,
                     std::function<void()> onTap, const char *name)
{
    MyListTileOptions options;
    options.title = translate(title);
    options.subtitle = subtitle;
    options.trailing = trailing;
    options.showArrow = chevron;
    options.onTap = std::move(onTap);
    return namedRow(std::move(options), name);
}

MyListTile *namedRow(MyListTileOptions options, const char *name)
{
    options.margin = QMargins();
    auto *tile = new MyListTile(options);
    tile->setObjectName(QString::fromLatin1(name));
    tile->setAccessibleName(options.title);
    return tile;
}

QLabel *trailingText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(styledFont(label->font(), 13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x8a, 0x8a, 0x8a));
    label->setPalette(palette);
    return label;
}

void discard(QWidget *widget)
{
    if (!widget)
        return;
    // Hidden before it loses its parent, as a widget without one is a window of its own.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

QString focusedName(const QWidget *scope)
{
    const QWidget *focus = scope->focusWidget();
    // isAncestorOf does not count `scope` itself, so focus on it gives an empty name. A control
    // without an object name does too, and refocus then does nothing.
    return focus && scope->isAncestorOf(focus) ? focus->objectName() : QString();
}

// Compares the entries of `made` themselves, not their children, and takes the first match. No
// entry may be null.
void refocus(const QList<QWidget *> &made, const QString &name)
{
    if (name.isEmpty())
        return;
    for (QWidget *widget : made) {
        if (widget->objectName() == name) {
            // Shown now: a widget added to a shown parent appears only later.
            widget->show();
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QString titleAt(const QStringList &titles, int index)
{
    if (titles.isEmpty())
        return {};
    return translate(titles.value(index >= 0 && index < titles.size() ? index : 0));
}

// `change` works on a copy, which replace() then puts in whole. It must not call changeProfile
// itself: the outer copy, taken earlier, would overwrite the inner change.
void changeProfile(const std::function<void(ProfileBean &)> &change)
{
    DataCenter &center = DataCenter::instance();
    ProfileBean profile = center.profile().get();
    change(profile);
    center.profile().replace(profile);
    // Not waited for: a refusal shows the server's message, the value stays.
    QCoro::Task<bool> syncing = center.profileSync().syncProfile();
    // Letting go of a QCoro::Task does not cancel it; the coroutine runs on to its end.
    Q_UNUSED(syncing);
}

} // namespace SettingSheetRows
