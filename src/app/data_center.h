#pragma once

#include "common/observable.h"

// The process-wide state holder.
class DataCenter
{
public:
    static DataCenter &instance();

    // The book the user works in; 0 is the all-books view. Refreshing it
    // without a change makes every view that follows the current book reload.
    Observable<qint64> &currentBookId() { return currentBookId_; }

private:
    DataCenter();

    Observable<qint64> currentBookId_;
};
