#pragma once

#include <QObject>

// Whether an expandable panel is open, shared between the panel and an owner
// that wants to open or close it from outside.
class ExpandableController : public QObject
{
    Q_OBJECT
public:
    explicit ExpandableController(bool expanded = false, QObject *parent = nullptr)
        : QObject(parent)
        , expanded_(expanded)
    {
    }

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded)
    {
        if (expanded == expanded_)
            return;
        expanded_ = expanded;
        Q_EMIT expandedChanged(expanded_);
    }
    void toggle() { setExpanded(!expanded_); }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    bool expanded_;
};
