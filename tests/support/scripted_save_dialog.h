#pragma once

#include "platform/file_selector.h"

#include <QList>

// A save dialog that answers what the test put in `saveTo` (none: the user
// closed it) and keeps what it was opened with; the other dialogs answer none.
class ScriptedSaveDialog : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> openFile(FileDialogOptions) override { return none(); }
    QCoro::Task<std::optional<QStringList>> openFiles(FileDialogOptions) override
    {
        return []() -> QCoro::Task<std::optional<QStringList>> { co_return std::nullopt; }();
    }
    QCoro::Task<std::optional<QString>> saveFileLocation(FileDialogOptions options) override
    {
        opened.append(options);
        return [](std::optional<QString> answer) -> QCoro::Task<std::optional<QString>> { co_return answer; }(saveTo);
    }
    QCoro::Task<std::optional<QString>> directoryPath(FileDialogOptions) override { return none(); }

    std::optional<QString> saveTo;
    QList<FileDialogOptions> opened;

private:
    static QCoro::Task<std::optional<QString>> none() { co_return std::nullopt; }
};
