#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

// A database file from outside (the one inside a backup) taken in as data
// only: a new file is made through this application's own create and
// upgrade path and given the rows of the tables the application knows,
// column by column by name. Nothing else of the outside file (its triggers,
// views, indexes, other tables, the definitions of its tables, its header
// settings) reaches the new file; the figures the application keeps beside
// the bills are worked out again from the copied rows.
//
// Runs on its own SQLite connections only, so that it may run on any thread
// while the live database stays open on another.
namespace RestoredDatabase {

// The file is not a whole database of this application.
class Unusable : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The cancel check asked to stop; the new file is removed again.
class Cancelled : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct Callbacks
{
    // Asked between steps and, while a long statement runs, every few
    // thousand of SQLite's steps; true stops the rebuild.
    std::function<bool()> cancelled;
    // How far the rebuild got, 0 to 100, rising.
    std::function<void(int percent)> progress;
};

struct Outcome
{
    // The schema version of the outside file, brought up to the current one.
    int version = 0;
    qint64 copiedRows = 0;
    // Rows the application's tables cannot hold (a key that is no whole
    // number of a safe size, NULL where a value is required): left out and
    // logged.
    qint64 leftOutRows = 0;
    // takeIn() only: the file could not be cleaned where it lay (an earlier
    // version, other header settings, a table of another definition) and
    // was rebuilt instead.
    bool rebuilt = false;
};

// The schema version of the file when it opens read-only, with the schema's
// own code switched off, as a database of this application: quick_check
// "ok", a version from 1 to the current one and the main tables. None
// otherwise; nothing in the file runs and nothing is written.
std::optional<int> usableVersion(const QString &path);

// Builds at `target` (replaced when present) the file of the current version
// that holds the rows of `source`; the rows are copied in one transaction,
// an earlier version is then upgraded as an open upgrades it, and the
// indexes and the month sums are made as for a new file. Unusable when the
// source is not usable (above) or cannot be read whole; Cancelled; SqlError
// when the new file cannot be written. On every failure `target` and the
// files SQLite kept beside it are removed.
Outcome rebuild(const QString &source, const QString &target, const Callbacks &callbacks = {});

// Makes the file at `path`, a private copy of an outside database that may
// be written, the file of the current version that holds its rows, with the
// outcome of rebuild() at a fraction of its cost where the file allows: when
// its version, header settings (page size, encoding, vacuum mode) and the
// definition of every table the application makes are those of a new file,
// everything else in it (triggers, views, indexes and tables the
// application does not make or defines otherwise, SQLite's statistics) is
// dropped where it lies, the rows no table of the application may hold
// are deleted, and an open then makes what a new file has and the file
// lacks. Any other file is rebuilt beside it and renamed over it. The same
// exceptions as rebuild(); on every failure the file is removed.
Outcome takeIn(const QString &path, const Callbacks &callbacks = {});

} // namespace RestoredDatabase
