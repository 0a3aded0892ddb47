// Theme bundles from the market and from restored backups: a theme's JSON
// (as the server sends it and as the local list keeps it), the local list's
// stored value, the settings checker, and the category and icon-search pages.
#include "fuzz_support.h"

#include "common/bounded_json.h"
#include "core/beans/theme_bundle_checker.h"
#include "core/beans/theme_share_bean.h"
#include "core/beans/theme_share_records.h"

#include "common/file_util.h"

#include <nlohmann/json.hpp>

// The file utilities hold coroutines that clang cannot instrument for the
// fuzzer; here there is no picture store, so no "file:" reference names a
// stored picture and every one takes the path of a refused reference.
std::optional<QString> FileUtil::localImageFile(const QString &)
{
    return std::nullopt;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = textOf(data, size);
    // The stored value of the local list is Base64 text.
    (void)ThemeShareBean::themesFromZipString(QString::fromLatin1(text.data(), qsizetype(text.size())));

    const nlohmann::ordered_json json = BoundedJson::parseOrderedOrDiscarded(text);
    if (json.is_discarded())
        return 0;
    for (const ThemeOrigin origin : {ThemeOrigin::server, ThemeOrigin::localList}) {
        refusedOrRead([&] {
            const ThemeShareBean theme = ThemeShareBean::fromJson(json, origin);
            (void)theme.typeUrls();
            (void)theme.layoutUrls();
            (void)theme.coverUrls();
            // What was kept reads back the same.
            const ThemeShareBean again = ThemeShareBean::fromJson(theme.toJson(), origin);
            if (again.toJson() != theme.toJson())
                __builtin_trap();
            if (theme.settings && !ThemeBundleChecker::settingsFaults(*theme.settings, origin).isEmpty())
                __builtin_trap();
        });
        (void)ThemeBundleChecker::checkedSettings(json, origin);
        (void)ThemeBundleChecker::settingsFaults(json, origin);
    }
    refusedOrRead([&] { (void)ThemeShareCategory::fromJson(json); });
    refusedOrRead([&] { (void)ThemeBillTypeIconResult::fromJson(json); });
    if (json.is_array() && json.size() <= 10) {
        QList<ThemeShareBean> themes;
        for (const auto &entry : json) {
            refusedOrRead([&] { themes.append(ThemeShareBean::fromJson(entry, ThemeOrigin::localList)); });
        }
        (void)ThemeShareBean::themesFromZipString(ThemeShareBean::themesToZipString(themes));
    }
    return 0;
}
