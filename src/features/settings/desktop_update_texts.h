#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct Version;

// The pure readings of the server's update record: the note lines, the
// installer's file name and extension, and the digest it must have.
namespace DesktopUpdateTexts {

// Each log entry split at runs of line breaks, pieces trimmed, empty ones
// dropped, in order.
QStringList releaseNotesOf(const Version &version);
// From the last dot of the address's last path segment, or empty.
QString urlExtensionOf(const QString &address);
// The same for a file path's name.
QString fileExtensionOf(const QString &path);
// "pimo-desktop-<platform>-<version>" with every character of the version
// outside A-Z, a-z, 0-9, ".", "_" and "-" made "_", and the address's
// extension.
QString installerFileName(const QString &platform, const QString &versionName, const QString &downloadUrl);
// ".deb" or ".AppImage", in any letter case.
bool isLinuxInstallerExtension(const QString &extension);
// The trimmed, lower-cased digest when it is 64 hexadecimal digits.
std::optional<QString> normalizedSha256(const QString &digest);

} // namespace DesktopUpdateTexts
