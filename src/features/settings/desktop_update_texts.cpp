/*
 * Reads the fields of the server's update record without touching disk or network and without
 * throwing for bad input: what can't be read comes back empty. The update service uses the
 * extension and digest helpers to decide whether a download may start and the name helper to place
 * its file.
 */
#include "features/settings/desktop_update_texts.h"

#include "core/beans/version.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace DesktopUpdateTexts {

QStringList releaseNotesOf(const Version &version)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    QStringList notes;
    if (!version.logs)
        return notes;
    for (const VersionLog &log : *version.logs) {
        // A run of breaks splits once, so "A\r\n\r\n B" gives "A" and "B".
        for (const QString &piece : log.upgradeLog.split(lineBreaks)) {
            const QString trimmed = piece.trimmed();
            if (!trimmed.isEmpty())
                notes.append(trimmed);
        }
    }
    return notes;
}

QString urlExtensionOf(const QString &address)
{
    const QUrl url(address.trimmed());
    if (!url.isValid())
        return QString();
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return QString();
    const QString &last = segments.last();
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : last.mid(dot);
}

QString fileExtensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place marks a hidden file, not an extension: ".deb" gives nothing,
    // "a.tar.deb" gives ".deb".
    return dot <= 0 ? QString() : name.mid(dot);
}

QString installerFileName(const QString &platform, const QString &versionName, const QString &downloadUrl)
{
    QString version = versionName;
    for (QChar &c : version) {
        const bool kept = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
                          || c == u'.' || c == u'_' || c == u'-';
        // "1.2 beta/3" becomes "1.2_beta_3"; with the slash gone the version can't add a folder to
        // the path.
        if (!kept)
            c = u'_';
    }
    return QStringLiteral("pimo-desktop-") + platform + QLatin1Char('-') + version + urlExtensionOf(downloadUrl);
}

bool isLinuxInstallerExtension(const QString &extension)
{
    const QString lower = extension.toLower();
    return lower == QStringLiteral(".deb") || lower == QStringLiteral(".appimage");
}

std::optional<QString> normalizedSha256(const QString &digest)
{
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
    // Trimming comes first because "$" in the pattern would also match before a final line break.
    const QString normal = digest.trimmed().toLower();
    if (!hex64.match(normal).hasMatch())
        return std::nullopt;
    return normal;
}

} // namespace DesktopUpdateTexts
