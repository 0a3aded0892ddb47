#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Writes a workbook of one sheet whose every cell is a text cell, row by
// row: each row goes to the writer's scratch file as soon as it is added, so
// the memory the writer takes is the same for ten rows and for a million. The
// texts are written inline in their cells (the workbook format's own form for
// a sheet written in one pass) rather than through a table of shared texts,
// which would have to be held whole until the file closes. An empty text
// leaves its cell without a value. Every failure throws StateError, and a
// file not finished is removed.
//
// libxlsxwriter and QuaZip each bring their own copy of the minizip
// functions under the same unversioned names, with different layouts, so in
// one link namespace one of them calls the other's and crashes. The writer
// is therefore loaded into a link namespace of its own, where it finds its
// own minizip. The C library copy that comes with it there keeps its
// per-thread state for the thread that loaded it only, so a workbook is
// written on that thread (the window's) and refused on any other.
class TextWorkbookWriter
{
public:
    // Starts the workbook at `path`; its scratch files go beside it.
    TextWorkbookWriter(const QString &path, const QString &sheetName);
    // A workbook never finished is closed and removed.
    ~TextWorkbookWriter();
    TextWorkbookWriter(const TextWorkbookWriter &) = delete;
    TextWorkbookWriter &operator=(const TextWorkbookWriter &) = delete;

    // The next row, below the last one added.
    void addRow(const QStringList &cells);
    // Writes the file out; the writer takes no rows after it.
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole sheet at once through TextWorkbookWriter.
void writeTextWorkbook(const QString &path, const QString &sheetName, const QList<QStringList> &rows);
