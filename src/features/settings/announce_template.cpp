/*
 * Turns an announcement record into a page by replacing the template's placeholders. fill() reads
 * the fields through text(), narrows colour and picture to accepted forms, settles on a date and
 * then walks the template once, copying the text between matches. Nothing is kept between calls
 * except the compiled patterns, and a field that is missing or has the wrong type falls back to
 * empty text or a default.
 */
#include "features/settings/announce_template.h"

#include "common/date_time_utils.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <nlohmann/json.hpp>

namespace {

// Only an https picture, percent-encoded so that it stays inside the quoted
// CSS url().
QString announceImage(const QString &text)
{
    const QUrl url(text.trimmed());
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return QString();
    // Brackets and quotes can survive URL encoding, so they are replaced by hand: a(1).png becomes
    // a%281%29.png and can't end the url() early.
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded))
        .replace(QLatin1Char('"'), QStringLiteral("%22"))
        .replace(QLatin1Char('\''), QStringLiteral("%27"))
        .replace(QLatin1Char('('), QStringLiteral("%28"))
        .replace(QLatin1Char(')'), QStringLiteral("%29"))
        .replace(QLatin1Char('\\'), QStringLiteral("%5C"));
}

} // namespace

QString AnnounceTemplate::text(const nlohmann::ordered_json &record, const char *key)
{
    const auto found = record.find(key);
    return found != record.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

std::optional<QString> AnnounceTemplate::checkedColor(const QString &text)
{
    static const QRegularExpression colour(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    // Trimming comes first because $ also matches before a final newline. "#12" and "red" fail,
    // while " #fff " gives "#fff".
    const QString trimmed = text.trimmed();
    if (!colour.match(trimmed).hasMatch())
        return std::nullopt;
    return trimmed;
}

QString AnnounceTemplate::fill(const QString &html, const nlohmann::ordered_json &record, const QString &languageCode,
                              const QDateTime &now)
{
    const QString title = text(record, "announce_title").toHtmlEscaped();
    const QString content = text(record, "content");
    const QString color = checkedColor(text(record, "bg_color")).value_or(QStringLiteral("#fff"));
    const QString image = announceImage(text(record, "bg_img"));
    QDateTime date = QDateTime::fromString(text(record, "date"), Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(text(record, "date"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A missing or unreadable date fails both formats and shows the day of now.
    if (!date.isValid())
        date = now;
    const QString dateText = formatDateSkeleton(date.date(), QStringLiteral("yMMMd"), languageCode).toHtmlEscaped();

    static const QRegularExpression placeholder(QStringLiteral("\\{\\{(TITLE|CONTENT|BGCOLOR|BGIMAGE|EXTRA_JS|DATE)\\}\\}"));
    QString out;
    out.reserve(html.size() + content.size());
    QSet<QString> filled;
    qsizetype at = 0;
    // One pass over the template: a value that holds a placeholder's text
    // stays as it is.
    for (auto it = placeholder.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // For "x{{DATE}}y" the match spans 1 to 9: "x" is copied, the date follows, and the tail
        // "y" is added after the loop.
        out += QStringView(html).mid(at, match.capturedStart() - at);
        at = match.capturedEnd();
        const QString name = match.captured(1);
        if (name != QLatin1String("TITLE") && filled.contains(name)) {
            out += match.captured(0);
            continue;
        }
        filled.insert(name);
        if (name == QLatin1String("TITLE"))
            out += title;
        else if (name == QLatin1String("CONTENT"))
            out += content;
        else if (name == QLatin1String("BGCOLOR"))
            out += color;
        else if (name == QLatin1String("BGIMAGE"))
            out += image;
        else if (name == QLatin1String("DATE"))
            out += dateText;
        // The extra script never runs: the template's policy forbids
        // scripts and the placeholder stays empty.
    }
    out += QStringView(html).mid(at);
    // The limit counts UTF-8 bytes, not QString units: a common Chinese character is one unit but
    // three bytes. Reaching the limit exactly is refused too.
    if (out.toUtf8().size() >= kMaxPageBytes)
        return QString();
    return out;
}

