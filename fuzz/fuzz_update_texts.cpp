// The update record as the server sends it: read as a version, its notes
// split into lines, the installer's name and extension made from its
// address, and the digest it must have.
#include "fuzz_support.h"

#include "core/beans/version.h"
#include "features/settings/desktop_update_texts.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = textOf(data, size);
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (!json.is_discarded()) {
        refusedOrRead([&] {
            const Version version = Version::fromJson(json);
            if (version.versionName.size() > Version::kMaxNameChars || version.versionCode < 0
                || version.fileSize < 0)
                __builtin_trap();
            const QStringList notes = DesktopUpdateTexts::releaseNotesOf(version);
            for (const QString &line : notes) {
                if (line.isEmpty() || line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
                    __builtin_trap();
            }
            const QString name = DesktopUpdateTexts::installerFileName(QStringLiteral("linux"), version.versionName,
                                                                       version.downloadUrl);
            // The name stays one file inside the updates folder.
            if (name.contains(QLatin1Char('/')))
                __builtin_trap();
            (void)DesktopUpdateTexts::normalizedSha256(version.sha256);
        });
    }
    const QString raw = QString::fromUtf8(text.data(), qsizetype(text.size()));
    (void)DesktopUpdateTexts::urlExtensionOf(raw);
    (void)DesktopUpdateTexts::fileExtensionOf(raw);
    (void)DesktopUpdateTexts::isLinuxInstallerExtension(raw);
    if (const std::optional<QString> digest = DesktopUpdateTexts::normalizedSha256(raw); digest && digest->size() != 64)
        __builtin_trap();
    return 0;
}
