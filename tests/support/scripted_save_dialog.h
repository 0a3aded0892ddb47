#pragma once

#include "platform/file_selector.h"
#include "widgets/user_file_save.h"

#include <QList>
#include <QStringList>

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

// While it lives, "show in folder" records the paths it is asked to show
// instead of opening the file manager.
class RecordingRevealer
{
public:
    RecordingRevealer()
    {
        UserFileSave::setRevealer([this](const QString &path) {
            revealed.append(path);
            return true;
        });
    }
    ~RecordingRevealer() { UserFileSave::setRevealer({}); }
    RecordingRevealer(const RecordingRevealer &) = delete;
    RecordingRevealer &operator=(const RecordingRevealer &) = delete;

    QStringList revealed;
};
