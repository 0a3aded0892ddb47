/*
 * Shows a file in the file manager by a D-Bus call, or opens its folder when that call gets no
 * proper reply. A path that does not exist returns false before either is tried.
 */
#include "platform/file_manager_reveal.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
constexpr int kRevealCallTimeoutMs = 5000;
}

bool revealInFileManager(const QString &path, const QDBusConnection &bus, DesktopUrlOpener opener)
{
    const QFileInfo file(path);
    if (!file.exists())
        return false;
    const QString absolute = file.absoluteFilePath();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList {QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
        // Blocks the calling thread for up to 5000 ms. An error reply or a timeout falls through
        // to the folder.
        const QDBusMessage answer = bus.call(call, QDBus::Block, kRevealCallTimeoutMs);
        if (answer.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
    if (opener)
        return opener(folder);
    return QDesktopServices::openUrl(folder);
}

bool revealInFileManager(const QString &path)
{
    return revealInFileManager(path, QDBusConnection::sessionBus());
}
