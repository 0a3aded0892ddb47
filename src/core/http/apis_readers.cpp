#include "core/http/apis.h"

#include "common/file_logger.h"
#include "core/beans/version.h"

#include <nlohmann/json.hpp>

// The readers of answers, apart from the calls: the fuzz targets take them
// without the client.

QList<Version> Apis::versionsOf(const nlohmann::ordered_json &data)
{
    QList<Version> versions;
    if (!data.is_object())
        return versions;
    const auto results = data.find("results");
    if (results == data.end() || !results->is_array())
        return versions;
    // A page holds at most the page size the request asked for.
    constexpr qsizetype kMostVersionsAPage = 20;
    for (const nlohmann::ordered_json &entry : *results) {
        if (versions.size() >= kMostVersionsAPage)
            break;
        if (!entry.is_object())
            continue;
        try {
            versions.append(Version::fromJson(entry));
        } catch (const std::exception &error) {
            logError(QStringLiteral("appVersions entry"), error);
        }
    }
    return versions;
}
