/*
 * Holds the registered folder functions in one static and calls the matching one on every request,
 * so no answer is cached here.
 */
#include "common/app_folders.h"

#include "common/errors.h"

namespace {

AppFolderSource &source()
{
    static AppFolderSource current;
    return current;
}

QString ask(const std::function<QString()> &folder)
{
    // Calling an empty std::function would throw std::bad_function_call instead of StateError.
    if (!folder)
        throw StateError(QStringLiteral("No application folders have been registered"));
    return folder();
}

} // namespace

void setAppFolderSource(AppFolderSource newSource)
{
    source() = std::move(newSource);
}

QString appTemporaryPath()
{
    return ask(source().temporaryPath);
}

QString appDocumentsPath()
{
    return ask(source().documentsPath);
}
