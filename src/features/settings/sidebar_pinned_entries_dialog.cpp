/*
 * Edits an ordered list of entries as a working copy and hands it on when the user confirms. The
 * constructor copies the given list into selected_, builds two columns and lets rebuild() fill
 * them. Each row's button calls remove() or add(), which change selected_ and then rebuild both
 * columns, so the rows hold no state of their own. show() opens the dialog on readPinnedEntries(),
 * and confirm() stores to the running shell controller or, without one, to the key-value store.
 */
#include "features/settings/sidebar_pinned_entries_dialog.h"

#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "features/home/home_shell_controller.h"
#include "platform/key_value_store.h"
#include "widgets/decorated_box.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/place_theme.h"
#include "widgets/press_feedback.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/styled_font.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_icon_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The bordered box of one column under its centred heading.
class PinnedColumnBox : public QWidget
{
public:
    // Hands the layout for the rows back through `rows`. The layout belongs to this box, so the
    // pointer is good only as long as the box lives.
    explicit PinnedColumnBox(const QString &heading, QVBoxLayout **rows)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(2);
        auto *title = new QLabel(heading);
        title->setAlignment(Qt::AlignCenter);
        title->setFont(styledFont(title->font(), 14, QFont::DemiBold));
        column->addWidget(title);
        *rows = new QVBoxLayout;
        (*rows)->setSpacing(0);
        column->addLayout(*rows);
        // The stretch takes the spare height, so a short list stays at the top under its heading.
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(standardThemeAt(this).divider, 1));
        painter.setBrush(Qt::NoBrush);
        // A 1-wide pen is centred on its path, so the half-pixel inset keeps the whole stroke
        // inside the widget: at width 200 the path runs from 0.5 to 199.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

// Builds one row without a parent; adding it to a column's layout gives it one.
QWidget *entryRow(MoreEntry entry, bool pinned, const std::function<void()> &onButton)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(6, 0, 0, 0);
    auto *label = new QLabel(MoreEntries::title(entry));
    line->addWidget(label, 1);
    ZyIconButtonOptions look;
    look.color = pinned ? ThemeColor(SettingSheetRows::kRemoveRed) : ThemeColor(ZyContextExtensions::tintColor);
    look.iconSize = 20;
    look.key = (pinned ? QStringLiteral("remove_") : QStringLiteral("add_")) + MoreEntries::name(entry);
    auto *button = new ZyIconButton(pinned ? AppIcon::removeCircle : AppIcon::addCircle, onButton, look);
    // The button shows just an icon, so its accessible name joins the action with the entry's
    // title.
    button->setAccessibleName((pinned ? translate(QStringLiteral("移除")) : translate(QStringLiteral("添加"))) + u' '
                              + label->text());
    line->addWidget(button);
    return row;
}

} // namespace

SidebarPinnedEntriesDialog::SidebarPinnedEntriesDialog(const QList<MoreEntry> &pinned, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebarPinnedEntriesDialog"));
    // Repeats are dropped here, so [A, B, A] becomes [A, B]; add() keeps the list free of them
    // afterwards.
    for (const MoreEntry entry : pinned) {
        if (!selected_.contains(entry))
            selected_.append(entry);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 4, 12, 12);
    column->setSpacing(10);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(8);
    columns->addWidget(new PinnedColumnBox(translate(QStringLiteral("已选")), &selectedColumn_), 1);
    columns->addWidget(new PinnedColumnBox(translate(QStringLiteral("未选")), &otherColumn_), 1);
    column->addLayout(columns, 1);
    auto *confirmButton = new ZyConfirmButton(translate(QStringLiteral("确定")), [this] { confirm(); });
    confirmButton->setObjectName(QStringLiteral("sidebarPinnedConfirm"));
    column->addWidget(confirmButton);
    // Both column pointers are set by the box constructors above, and rebuild() uses them, so this
    // has to come after the boxes.
    rebuild();
}

void SidebarPinnedEntriesDialog::remove(MoreEntry entry)
{
    PressFeedback::playClickSound();
    selected_.removeAll(entry);
    rebuild();
}

// A new entry goes to the end, so the order of adding is the stored order. With [A, B, C],
// removing A and adding it again gives [B, C, A].
void SidebarPinnedEntriesDialog::add(MoreEntry entry)
{
    PressFeedback::playClickSound();
    if (!selected_.contains(entry))
        selected_.append(entry);
    rebuild();
}

void SidebarPinnedEntriesDialog::confirm()
{
    PressFeedback::playClickSound();
    if (HomeShellController *shell = HomeShellController::find()) {
        shell->saveSidebarPinnedMoreEntries(selected_);
    } else {
        // Starting from array() makes an empty selection an empty array. Entries are stored by
        // name, in the order of selected_.
        KeyValueStore::Json names = KeyValueStore::Json::array();
        for (const MoreEntry entry : selected_)
            names.push_back(MoreEntries::name(entry).toStdString());
        KeyValueStore::instance().write(QString::fromLatin1(HomeShellController::kPinnedEntriesKey), std::move(names));
    }
    closeZyDialog(this);
}

QList<MoreEntry> SidebarPinnedEntriesDialog::readPinnedEntries()
{
    if (HomeShellController *shell = HomeShellController::find())
        return shell->sidebarPinnedMoreEntries.get();
    return HomeShellController::readSidebarPinnedMoreEntries();
}

QCoro::Task<> SidebarPinnedEntriesDialog::show(QWidget *context)
{
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("侧边栏菜单配置"));
    options.backgroundColor = standardThemeAt(context).card;
    // The dialog's result is not needed: confirm() has already stored the list by the time it
    // closes the dialog.
    QCoro::Task<std::optional<QVariant>> dialog
        = showZyDialog(context, new SidebarPinnedEntriesDialog(readPinnedEntries()), options);
    co_await dialog;
}

// Replaces the rows of both columns. The left follows selected_, the right follows
// MoreEntries::all(), so a removed entry returns to its fixed place on the right and not to the
// end.
void SidebarPinnedEntriesDialog::rebuild()
{
    // The button that had the keyboard goes with its row; the keyboard
    // moves to the same side's first button instead of leaving the dialog.
    const bool hadFocus = focusWidget() && isAncestorOf(focusWidget());
    // The focus had to be read before this point, because clearing takes the focused button away.
    PageKit::clearLayout(selectedColumn_);
    PageKit::clearLayout(otherColumn_);
    if (selected_.isEmpty()) {
        auto *empty = new QLabel(translate(QStringLiteral("（空）")));
        empty->setObjectName(QStringLiteral("sidebarPinnedEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(60);
        selectedColumn_->addWidget(empty);
    }
    for (const MoreEntry entry : selected_)
        selectedColumn_->addWidget(entryRow(entry, true, [this, entry] { remove(entry); }));
    for (const MoreEntry entry : MoreEntries::all()) {
        if (!selected_.contains(entry))
            otherColumn_->addWidget(entryRow(entry, false, [this, entry] { add(entry); }));
    }
    if (!hadFocus)
        return;
    // The left column is searched first, so the focus goes to the first remove button while
    // anything is selected, and to the first add button when nothing is.
    for (QVBoxLayout *rows : {selectedColumn_, otherColumn_}) {
        for (int i = 0; i < rows->count(); ++i) {
            QWidget *row = rows->itemAt(i)->widget();
            // The label for an empty list has no ZyIconButton in it, so the search passes over it.
            if (auto *button = row ? row->findChild<ZyIconButton *>() : nullptr) {
                // A widget just added to a visible parent's layout is shown later, from the event
                // loop, and a hidden one cannot take the keyboard yet.
                row->show();
                button->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
}
