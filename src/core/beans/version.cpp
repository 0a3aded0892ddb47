/*
 * Reads release descriptions from the server's JSON and brings them into fixed limits. Several
 * values may come under either of two key names, and numbers and flags may come in several JSON
 * kinds, so the helpers first pick the value and the two parse methods then convert it. Those
 * methods turn what they can't read into 0 or false, while a list of logs that is no array throws.
 */
#include "core/beans/version.h"

#include "core/beans/json_fields.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
using Json = nlohmann::ordered_json;

// The first of the keys whose value is present and not null (null when none).
Json firstPresent(const Json &json, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (const Json *value = json_fields::find(json, key))
            return *value;
    }
    return Json();
}

// The keys are tried in the order given, so "sha256" is preferred to "file_sha256" when an answer
// carries both.
QString firstText(const Json &json, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (const auto text = json_fields::optionalText(json, key))
            return *text;
    }
    return QString();
}
} // namespace

std::optional<qint64> parseDecimalInteger(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Checking each character first limits the text to ASCII digits and one leading sign: " +42 "
    // gives 42, while "1,000", "4.5" and a lone "-" give none. Digits too many for a qint64 pass
    // this loop and fail in toLongLong below.
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        const bool isSign = i == 0 && (c == u'+' || c == u'-') && trimmed.size() > 1;
        if (!isSign && !(c >= u'0' && c <= u'9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

qint64 Version::parseInt(const Json &value)
{
    // Unsigned has to be tested first, because is_number_integer is true for unsigned values as
    // well. A value above the qint64 maximum is clamped here, where a plain conversion would turn
    // it negative.
    if (value.is_number_unsigned())
        return qint64(std::min<quint64>(value.get<quint64>(), quint64(std::numeric_limits<qint64>::max())));
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double truncated = std::trunc(value.get<double>());
        // 9.2e18 lies just below the qint64 limit of about 9.223e18. Larger values are clamped,
        // since casting them would be undefined behaviour.
        if (truncated >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (truncated <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(truncated);
    }
    if (value.is_string())
        return parseDecimalInteger(json_fields::toQString(value)).value_or(0);
    return 0;
}

bool Version::parseBool(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string()) {
        const std::string &text = value.get_ref<const std::string &>();
        // The comparison is exact, so "True" or "yes" reads as false.
        return text == "true" || text == "1";
    }
    return false;
}

VersionLog VersionLog::fromJson(const Json &json)
{
    json_fields::requireObject(json, "a version log");
    // The version name is not kept in the log; this call only looks at its kind.
    json_fields::checkText(json, "version_name");
    return VersionLog {json_fields::textOr(json, "upgrade_log").left(Version::kMaxNotesChars)};
}

Version Version::fromJson(const Json &json)
{
    json_fields::requireObject(json, "a version");
    Version version;
    version.hasUpdateInfo = json.contains("has_update");
    version.hasUpdate = parseBool(firstPresent(json, {"has_update"}));
    version.versionName = json_fields::textOr(json, "version_name");
    version.versionCode = parseInt(firstPresent(json, {"version_code"}));
    version.title = json_fields::textOr(json, "title");
    version.downloadUrl = json_fields::textOr(json, "download_url");
    version.releaseNotes = firstText(json, {"release_notes", "upgrade_log"});
    version.releaseNotesPlain = json_fields::textOr(json, "release_notes_plain");
    version.sha256 = firstText(json, {"sha256", "file_sha256"});
    version.fileSize = parseInt(firstPresent(json, {"file_size", "size"}));
    version.forceUpdate = parseBool(firstPresent(json, {"force_update", "forced"}));
    version.releaseTime = parseInt(firstPresent(json, {"release_time"}));
    if (const Json *logs = json_fields::find(json, "logs")) {
        if (!logs->is_array())
            json_fields::throwTypeError("logs", "a list");
        // An empty list leaves `logs` unset, so a set list holds at least one entry.
        if (!logs->empty()) {
            QList<VersionLog> read;
            for (const Json &entry : *logs)
                read.append(VersionLog::fromJson(entry));
            version.logs = std::move(read);
        }
    }
    // A missing key keeps the default of true, but a key with a null value goes through parseBool
    // and gives false.
    if (json.contains("published"))
        version.published = parseBool(json.at("published"));
    // What the pages and the installer name are built from stays small and
    // no count is negative, whatever the server sent.
    version.versionName = version.versionName.left(kMaxNameChars);
    version.title = version.title.left(kMaxNameChars);
    version.releaseNotes = version.releaseNotes.left(kMaxNotesChars);
    version.releaseNotesPlain = version.releaseNotesPlain.left(kMaxNotesChars);
    // The number is clamped after parsing, so a negative one becomes 0 and the release is still
    // read.
    version.versionCode = std::max<qint64>(0, version.versionCode);
    version.fileSize = std::max<qint64>(0, version.fileSize);
    version.releaseTime = std::max<qint64>(0, version.releaseTime);
    return version;
}
