#pragma once

#include "widgets/record_presence_watch.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <initializer_list>

// How an editor page that saved goes away: it leaves its route with true,
// else the dialog it stands in with true, else it calls `close` (the
// embedding's own way out, when it gave one).
void leaveSavedEditor(QWidget *page, const std::function<void()> &close);

// A click on an editor's background takes the keyboard focus from whichever
// of its text fields holds it.
void clearFieldFocus(std::initializer_list<QWidget *> fields);

// An editor's save through its controller: a tap while a save runs does
// nothing, nor one for a row that went while the editor was open (see
// RecordPresenceWatch), and the page leaves once the controller wrote (a
// page closed during the save is left alone).
template<class Controller>
QCoro::Task<> saveAndLeaveEditor(QWidget *page, Controller *controller, std::function<void()> close)
{
    if (controller->isSaving() || !ensureRecordPresent(page))
        co_return;
    QPointer<QWidget> self(page);
    const bool saved = co_await controller->onSave(page);
    if (!self || !saved)
        co_return;
    leaveSavedEditor(page, close);
}

// Marks a save as running for as long as the save's coroutine runs, whichever
// way it ends, so that a second tap meanwhile does nothing; an owner gone by
// then is left alone.
class SaveRunning
{
public:
    SaveRunning(QObject *owner, bool &running)
        : owner_(owner)
        , running_(running)
    {
        running_ = true;
    }
    ~SaveRunning()
    {
        if (owner_)
            running_ = false;
    }
    SaveRunning(const SaveRunning &) = delete;
    SaveRunning &operator=(const SaveRunning &) = delete;

private:
    QPointer<QObject> owner_;
    bool &running_;
};

// What an editor's save buttons do: start its save while the page stands.
template<class Page> std::function<void()> editorSaveAction(Page *page)
{
    return [self = QPointer<Page>(page)] {
        if (self) {
            QCoro::Task<> saving = self->save();
            Q_UNUSED(saving);
        }
    };
}
