#pragma once

#include <QWidget>

#include <functional>
#include <initializer_list>

// How an editor page that saved goes away: it leaves its route with true,
// else the dialog it stands in with true, else it calls `close` (the
// embedding's own way out, when it gave one).
void leaveSavedEditor(QWidget *page, const std::function<void()> &close);

// A click on an editor's background takes the keyboard focus from whichever
// of its text fields holds it.
void clearFieldFocus(std::initializer_list<QWidget *> fields);
