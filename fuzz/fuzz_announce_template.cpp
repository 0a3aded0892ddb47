// An announcement record as the server sends it, filled into a page
// template: the input is the template up to the first NUL byte and the
// record's JSON after it. Whatever the record holds, the title stays text,
// the colour a checked colour, the picture an https address that cannot
// leave its quoted CSS url(), and the page within what the view is given.
#include "fuzz_support.h"

#include "features/settings/announce_template.h"

#include <QDateTime>
#include <QTimeZone>

#include <nlohmann/json.hpp>

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 12, 19), QTime(12, 0), QTimeZone::utc());

void checkValues(const nlohmann::ordered_json &record)
{
    // Title last: it is the only value that may hold the separator.
    const QString filled = AnnounceTemplate::fill(QStringLiteral("{{BGIMAGE}}|{{BGCOLOR}}|{{DATE}}|{{TITLE}}"), record,
                                                  QStringLiteral("en_US"), kNow);
    if (filled.isEmpty())
        return;
    const QStringList parts = filled.split(QLatin1Char('|'));
    if (parts.size() < 4)
        __builtin_trap();
    const QString &image = parts.at(0);
    if (!image.isEmpty() && !image.startsWith(QLatin1String("https://")))
        __builtin_trap();
    for (const QChar c : image) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('(') || c == QLatin1Char(')')
            || c == QLatin1Char('\\') || c.unicode() < 0x21 || c.unicode() > 0x7e)
            __builtin_trap();
    }
    if (!AnnounceTemplate::checkedColor(parts.at(1)))
        __builtin_trap();
    const QString title = parts.mid(3).join(QLatin1Char('|'));
    if (title.contains(QLatin1Char('<')) || title.contains(QLatin1Char('>')) || title.contains(QLatin1Char('"')))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input = textOf(data, size);
    const std::size_t split = input.find('\0');
    const std::string_view templateText = input.substr(0, split);
    const std::string_view recordText = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    const nlohmann::ordered_json record = nlohmann::ordered_json::parse(recordText, nullptr, false);
    if (record.is_discarded() || !record.is_object())
        return 0;
    const QString html = QString::fromUtf8(templateText.data(), qsizetype(templateText.size()));
    const QString page = AnnounceTemplate::fill(html, record, QStringLiteral("zh_CN"), kNow);
    if (page.toUtf8().size() >= AnnounceTemplate::kMaxPageBytes)
        __builtin_trap();
    checkValues(record);
    return 0;
}
