#include "core/managers/xlsx_library.h"

#include "common/errors.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <dlfcn.h>

namespace {

struct XlsxFunctions
{
    decltype(&workbook_new_opt) newWorkbook = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&lxw_strerror) errorText = nullptr;
    QString loadError;
};

template<class F> void bind(void *library, const char *name, F &into, QString &error)
{
    into = reinterpret_cast<F>(dlsym(library, name));
    if (!into && error.isEmpty())
        error = QStringLiteral("libxlsxwriter has no %1").arg(QString::fromLatin1(name));
}

const XlsxFunctions &functions()
{
    static const XlsxFunctions loaded = [] {
        XlsxFunctions found;
        // Never unloaded: the namespace lives as long as the process.
        void *library = dlmopen(LM_ID_NEWLM, "libxlsxwriter.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            found.loadError = QString::fromLocal8Bit(dlerror());
            return found;
        }
        bind(library, "workbook_new_opt", found.newWorkbook, found.loadError);
        bind(library, "workbook_add_worksheet", found.addWorksheet, found.loadError);
        bind(library, "worksheet_write_string", found.writeString, found.loadError);
        bind(library, "workbook_close", found.close, found.loadError);
        bind(library, "lxw_strerror", found.errorText, found.loadError);
        return found;
    }();
    return loaded;
}

} // namespace

void writeTextWorkbook(const QString &path, const QString &sheetName, const QList<QStringList> &rows)
{
    const XlsxFunctions &xlsx = functions();
    if (!xlsx.loadError.isEmpty())
        throw StateError(QStringLiteral("the workbook writer is missing: %1").arg(xlsx.loadError));
    const QByteArray fileName = QFile::encodeName(path);
    // Its scratch files go beside the workbook, in the private folder.
    QByteArray scratch = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options {};
    options.tmpdir = scratch.data();
    lxw_workbook *workbook = xlsx.newWorkbook(fileName.constData(), &options);
    if (!workbook)
        throw StateError(QStringLiteral("cannot start the workbook"));
    QString failure;
    if (lxw_worksheet *sheet = xlsx.addWorksheet(workbook, sheetName.toUtf8().constData())) {
        for (qsizetype row = 0; row < rows.size() && failure.isEmpty(); ++row) {
            const QStringList &cells = rows[row];
            for (qsizetype column = 0; column < cells.size(); ++column) {
                if (cells[column].isEmpty())
                    continue;
                const lxw_error error = xlsx.writeString(sheet, lxw_row_t(row), lxw_col_t(column),
                                                         cells[column].toUtf8().constData(), nullptr);
                if (error != LXW_NO_ERROR) {
                    failure = QStringLiteral("cell %1:%2: %3")
                                  .arg(row)
                                  .arg(column)
                                  .arg(QString::fromUtf8(xlsx.errorText(error)));
                    break;
                }
            }
        }
    } else {
        failure = QStringLiteral("cannot add the sheet");
    }
    // Closing also frees the workbook, so it runs whatever happened above.
    const lxw_error closed = xlsx.close(workbook);
    if (failure.isEmpty() && closed != LXW_NO_ERROR)
        failure = QStringLiteral("workbook: %1").arg(QString::fromUtf8(xlsx.errorText(closed)));
    if (!failure.isEmpty()) {
        QFile::remove(path);
        throw StateError(failure);
    }
}
