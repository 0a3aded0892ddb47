#pragma once

#include "support/data_generator.h"

#include "common/timer_source.h"

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class AppNavigator;
class QWidget;

// The application as the main window finds it before its first page, for
// the benchmarks of whole pages: a fresh database of the generator's default
// shape (100,000 bills), the managers started on it and the dashboard's card
// kinds registered. Returns the ids of the seeded dictionaries.
DataGenerator::Filled seedBenchHome();

// The first expense type with an id, for the bills the benchmarks save
// (1 when there is none).
qint64 firstExpenseTid();

// The stored layout of a book whose cards are "type:shape" entries (such as
// "budget:rectangle"), each with the same month, category and amount
// parameters: the value of a book's layout column.
QString benchCardLayout(const QStringList &cards);

// Whether a shown bill list card below `root` has its first page of bills,
// or knows that there is none.
bool billListLoaded(const QWidget &root);

// Runs every deferred call on the next pass of the event loop, so that the
// deliberate waits of the pages (reload debounces, the list footer's pause)
// cost nothing and a timing holds the work alone.
class ImmediateTimers : public TimerSource
{
public:
    ImmediateTimers();

    qint64 elapsedMs() const override;
    Id start(std::chrono::milliseconds delay, const QObject *context, Callback callback) override;
    void cancel(Id id) override;

private:
    QElapsedTimer clock_;
    QSet<Id> live_;
    Id lastId_ = 0;
};

// The main window's home route, with a controller that leaves the start-up
// (the managers, the update check) to seedBenchHome, shown at 1280 by 860
// once its dashboard has loaded its bill list; none when it did not.
std::unique_ptr<AppNavigator> showBenchMainWindow();
