#pragma once

#include "common/observable.h"

#include <QString>

// The text of an input, owned by whoever shows the input: the view edits it
// and listens to it, but never deletes it, so a page can read, preset or
// clear the text while the view is shown and after it is gone.
class TextController : public Observable<QString>
{
public:
    explicit TextController(const QString &text = {}, QObject *parent = nullptr)
        : Observable<QString>(text, parent)
    {
    }

    const QString &text() const { return get(); }
    void setText(const QString &text) { set(text); }
    void clear() { set(QString()); }
};
