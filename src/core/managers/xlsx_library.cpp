#include "core/managers/xlsx_library.h"

#include "common/errors.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <dlfcn.h>
#include <thread>
#include <unistd.h>

namespace {

struct XlsxFunctions
{
    decltype(&workbook_new_opt) newWorkbook = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&lxw_strerror) errorText = nullptr;
    // The environment pointer of the C library copy in the writer's
    // namespace; see pointAtEnvironment.
    char ***environment = nullptr;
    // That copy keeps its per-thread state (the character classes its
    // checks of sheet names use, among others) for the thread that loaded
    // it alone: on any other thread the writer would read unset memory.
    std::thread::id loadedOn = std::this_thread::get_id();
    QString loadError;

    // That copy was handed the process's environment when it was loaded,
    // but a later setenv in the program moves the environment and frees
    // the list it had, so its getenv (which its scratch files ask for the
    // temporary folder) would read freed memory: it is pointed at the
    // current list before each workbook.
    void pointAtEnvironment() const
    {
        if (environment)
            *environment = environ;
    }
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
        bind(library, "environ", found.environment, found.loadError);
        return found;
    }();
    return loaded;
}

} // namespace

struct TextWorkbookWriter::State
{
    const XlsxFunctions &xlsx = functions();
    QString path;
    // The writer keeps the pointer for its scratch files until it closes.
    QByteArray scratchFolder;
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    lxw_row_t nextRow = 0;

    // Closing also frees the workbook; a failed or abandoned one leaves no
    // file behind.
    lxw_error close(bool keep)
    {
        const lxw_error closed = workbook ? xlsx.close(workbook) : LXW_NO_ERROR;
        workbook = nullptr;
        sheet = nullptr;
        if (!keep || closed != LXW_NO_ERROR)
            QFile::remove(path);
        return closed;
    }
    [[noreturn]] void fail(const QString &failure)
    {
        close(false);
        throw StateError(failure);
    }
};

TextWorkbookWriter::TextWorkbookWriter(const QString &path, const QString &sheetName)
    : state_(std::make_unique<State>())
{
    State &state = *state_;
    if (!state.xlsx.loadError.isEmpty())
        throw StateError(QStringLiteral("the workbook writer is missing: %1").arg(state.xlsx.loadError));
    if (std::this_thread::get_id() != state.xlsx.loadedOn)
        throw StateError(QStringLiteral("the workbook writer runs only on the thread that loaded it"));
    state.path = path;
    state.scratchFolder = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options {};
    // Each row is written out when the next one starts: rows only ever go
    // below the last, so nothing of the sheet needs to stay in memory.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = state.scratchFolder.data();
    state.xlsx.pointAtEnvironment();
    state.workbook = state.xlsx.newWorkbook(QFile::encodeName(path).constData(), &options);
    if (!state.workbook)
        throw StateError(QStringLiteral("cannot start the workbook"));
    state.sheet = state.xlsx.addWorksheet(state.workbook, sheetName.toUtf8().constData());
    if (!state.sheet)
        state.fail(QStringLiteral("cannot add the sheet"));
}

TextWorkbookWriter::~TextWorkbookWriter()
{
    if (state_->workbook)
        state_->close(false);
}

void TextWorkbookWriter::addRow(const QStringList &cells)
{
    State &state = *state_;
    if (!state.sheet)
        throw StateError(QStringLiteral("the workbook is closed"));
    const lxw_row_t row = state.nextRow++;
    for (qsizetype column = 0; column < cells.size(); ++column) {
        if (cells[column].isEmpty())
            continue;
        const lxw_error error
            = state.xlsx.writeString(state.sheet, row, lxw_col_t(column), cells[column].toUtf8().constData(), nullptr);
        if (error != LXW_NO_ERROR)
            state.fail(QStringLiteral("cell %1:%2: %3")
                           .arg(row)
                           .arg(column)
                           .arg(QString::fromUtf8(state.xlsx.errorText(error))));
    }
}

void TextWorkbookWriter::finish()
{
    State &state = *state_;
    if (!state.workbook)
        throw StateError(QStringLiteral("the workbook is closed"));
    const lxw_error closed = state.close(true);
    if (closed != LXW_NO_ERROR)
        throw StateError(QStringLiteral("workbook: %1").arg(QString::fromUtf8(state.xlsx.errorText(closed))));
}

void writeTextWorkbook(const QString &path, const QString &sheetName, const QList<QStringList> &rows)
{
    TextWorkbookWriter writer(path, sheetName);
    for (const QStringList &cells : rows)
        writer.addRow(cells);
    writer.finish();
}
