#pragma once

#include <QWidget>

// The size a part of a self-laid-out view asks for: its size hint within its
// own minimum and maximum; empty for a missing part.
inline QSize partSizeHint(const QWidget *part)
{
    if (!part)
        return {};
    return part->sizeHint().expandedTo(part->minimumSize()).boundedTo(part->maximumSize()).expandedTo({0, 0});
}
