#pragma once

#include "features/home/app_page.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

// Which More entries stand as items of their own in the main window's
// navigation pane, and in which order: the pinned entries on the left with
// a remove button each, the others on the right with an add button each.
// Only the buttons react; "确定" stores the list, any other way out changes
// nothing.
class SidebarPinnedEntriesDialog : public QWidget
{
    Q_OBJECT
public:
    // `pinned` may repeat an entry; the first of each is kept.
    explicit SidebarPinnedEntriesDialog(const QList<MoreEntry> &pinned, QWidget *parent = nullptr);

    const QList<MoreEntry> &selected() const { return selected_; }
    void remove(MoreEntry entry);
    void add(MoreEntry entry);
    // Stores the list (through the main window's controller when it runs)
    // and closes the dialog.
    void confirm();

    // The pinned list the dialog opens on: the controller's when the main
    // window runs, else the device-local store's.
    static QList<MoreEntry> readPinnedEntries();
    // Opens the dialog over `context`; completes when it closes.
    static QCoro::Task<> show(QWidget *context);

private:
    void rebuild();

    QList<MoreEntry> selected_;
    QVBoxLayout *selectedColumn_ = nullptr;
    QVBoxLayout *otherColumn_ = nullptr;
};
