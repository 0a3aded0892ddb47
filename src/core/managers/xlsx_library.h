#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Writes a workbook of one sheet whose every cell is a text cell; an empty
// text leaves its cell without a value. Throws StateError when the writer
// library cannot be loaded or the file cannot be written.
//
// libxlsxwriter and QuaZip each bring their own copy of the minizip
// functions under the same unversioned names, with different layouts, so in
// one link namespace one of them calls the other's and crashes. The writer
// is therefore loaded into a link namespace of its own, where it finds its
// own minizip.
void writeTextWorkbook(const QString &path, const QString &sheetName, const QList<QStringList> &rows);
