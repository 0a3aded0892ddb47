#pragma once

#include <QString>

#include <functional>

// The application's private folders as the shared utilities need them (the
// log, intermediate files, the picture store). The platform layer answers
// them from its registered directories facility; until it does, asking
// throws StateError, as asking a missing facility does.
struct AppFolderSource
{
    std::function<QString()> temporaryPath;
    std::function<QString()> documentsPath;
};

void setAppFolderSource(AppFolderSource source);

// The private folder for the log and every intermediate file.
QString appTemporaryPath();
// The application's documents folder.
QString appDocumentsPath();
