/*
 * Turns the XML of a folder listing into entries, or throws FormatError. parseListingDocument
 * first reads the whole document into a tree that keeps local names, so the server's choice of
 * namespace prefix does not matter. treeFromWebDavXml then goes from each response to its href,
 * its first propstat and the prop elements in it. Walks of unknown depth use an explicit stack
 * instead of recursion. name() and isDirectory() need no tree: they work on the strings stored in
 * an entry.
 */
#include "core/http/webdav_file_info.h"

#include "common/errors.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <cctype>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Real listings nest a handful of levels (multistatus, response, propstat,
// prop, property); the limit keeps a hostile document from building a
// chain the walks below would have to follow.
constexpr int kMaxListingDepth = 64;

// The parsed document: elements by local name, text in document order.
struct ListingNode
{
    QString localName; // empty for a text piece
    QString text;
    std::vector<std::unique_ptr<ListingNode>> children;

    // The document node at the root has no name either, so it does not count as an element.
    bool isElement() const { return !localName.isEmpty(); }
};

std::unique_ptr<ListingNode> parseListingDocument(const QString &xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(true);
    auto document = std::make_unique<ListingNode>();
    // The chain of elements not yet closed, with the document node at the bottom. The raw pointers
    // stay valid while children are added, because a growing vector moves the unique_ptrs and not
    // the nodes they own.
    std::vector<ListingNode *> open {document.get()};
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Entity declarations would let the answer expand itself.
            throw FormatError(QStringLiteral("WebDAV listing: a document type declaration is not accepted"));
        case QXmlStreamReader::StartElement: {
            // The chain includes the document node, so its size equals the depth of the element
            // about to open: depth 64 passes, depth 65 throws. The limit also bounds the recursion
            // in which the nested unique_ptrs free the tree.
            if (int(open.size()) > kMaxListingDepth)
                throw FormatError(
                    QStringLiteral("WebDAV listing: elements nested deeper than %1").arg(kMaxListingDepth));
            auto element = std::make_unique<ListingNode>();
            element->localName = reader.name().toString();
            ListingNode *raw = element.get();
            open.back()->children.push_back(std::move(element));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        // White space between elements lands here too and becomes a text piece; the searches by
        // name pass over it.
        case QXmlStreamReader::Characters: {
            auto piece = std::make_unique<ListingNode>();
            piece->text = reader.text().toString();
            open.back()->children.push_back(std::move(piece));
            break;
        }
        default:
            break;
        }
    }
    // atEnd() also turns true on an error, so the loop may have stopped halfway. Without this
    // check a truncated answer would pass as a shorter listing.
    if (reader.hasError())
        throw FormatError(QStringLiteral("WebDAV listing is not well-formed XML: %1 (line %2)")
                              .arg(reader.errorString())
                              .arg(reader.lineNumber()));
    return document;
}

// The text of every descendant, in document order.
QString listingInnerText(const ListingNode &node)
{
    QString text;
    std::vector<const ListingNode *> pending {&node};
    while (!pending.empty()) {
        const ListingNode *current = pending.back();
        pending.pop_back();
        text += current->text;
        // Pushed in reverse so that the first child is popped first: "a<b>c</b>d" gives "acd".
        for (auto child = current->children.rbegin(); child != current->children.rend(); ++child)
            pending.push_back(child->get());
    }
    return text;
}

// Looks at direct children only. The pointers returned belong to the tree and are valid as long as
// the document node lives.
std::vector<const ListingNode *> childElementsNamed(const ListingNode &node, QStringView localName)
{
    std::vector<const ListingNode *> found;
    for (const auto &child : node.children) {
        if (child->isElement() && child->localName == localName)
            found.push_back(child.get());
    }
    return found;
}

// The inner text of the one direct child of that name; none when absent.
std::optional<QString> singleChildText(const ListingNode &node, QStringView localName)
{
    const std::vector<const ListingNode *> found = childElementsNamed(node, localName);
    // Absent and empty differ: a missing element gives nullopt, which the caller's value_or
    // replaces, while an empty element gives an empty string that is kept.
    if (found.empty())
        return std::nullopt;
    if (found.size() > 1)
        throw FormatError(QStringLiteral("WebDAV listing: more than one %1 in one element").arg(localName));
    return listingInnerText(*found.front());
}

std::vector<const ListingNode *> elementsNamedAnywhere(const ListingNode &root, QStringView localName)
{
    std::vector<const ListingNode *> found;
    std::vector<const ListingNode *> pending {&root};
    while (!pending.empty()) {
        const ListingNode *current = pending.back();
        pending.pop_back();
        if (current->localName == localName)
            found.push_back(current);
        // The search goes on below a match as well, so a response nested in another element, even
        // in another response, is found.
        for (auto child = current->children.rbegin(); child != current->children.rend(); ++child) {
            if ((*child)->isElement())
                pending.push_back(child->get());
        }
    }
    return found;
}

// "EEE, dd MMM yyyy HH:mm:ss 'GMT'" with English names, read as UTC.
QDateTime parseHttpDate(const QString &text)
{
    // The day's name must be an English one but is not compared with the date. A missing
    // getlastmodified arrives as an empty string, fails to match and ends in the exception below.
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\\d{1,2}) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\\d{4}) "
        "(\\d{1,2}):(\\d{1,2}):(\\d{1,2}) GMT$"));
    static const QStringList months {
        QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
        QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
        QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec"),
    };
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch()) {
        // indexOf counts from 0 and QDate from 1, so "Mar" at index 2 becomes month 3. The pattern
        // admits just the listed names, so the index is never -1.
        const QDate date(match.captured(3).toInt(), int(months.indexOf(match.captured(2))) + 1,
                         match.captured(1).toInt());
        const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
        // The pattern checks digits, not ranges: "31 Feb" or "25:00:00" matches and is refused
        // here.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, QTimeZone::utc()).toLocalTime();
    }
    throw FormatError(QStringLiteral("WebDAV listing: getlastmodified \"%1\" is not an HTTP date").arg(text));
}

// One pass over "%XX" escapes; a "%" without two hex digits stays as it is.
QString percentDecodedOnce(const QString &text)
{
    // Works on bytes because one character may take several escapes: "%E4%B8%AD" yields three
    // bytes that only together form one UTF-8 character.
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '%' && i + 2 < bytes.size() && std::isxdigit(uchar(bytes.at(i + 1)))
            && std::isxdigit(uchar(bytes.at(i + 2)))) {
            // Decoded bytes are not looked at again, so "%2541" becomes "%41" and not "A". The
            // loop's own step passes the "%", the extra 2 the digits.
            decoded.append(char(QByteArray(bytes.constData() + i + 1, 2).toInt(nullptr, 16)));
            i += 2;
        } else {
            decoded.append(bytes.at(i));
        }
    }
    return QString::fromUtf8(decoded);
}

QString epochCreationTime()
{
    return QDateTime::fromMSecsSinceEpoch(0).toLocalTime().toString(Qt::ISODateWithMs);
}

} // namespace

QString WebdavFileInfo::name() const
{
    // Split before decoding, so an escaped "%2F" stays inside its segment. "/dav/a%20b/" splits
    // into "", "dav", "a%20b" and ""; the last is empty, so the one before it is taken and gives
    // "a b". For "/" both are empty and so is the name.
    const QStringList segments = path.split(QLatin1Char('/'));
    QString segment = segments.last();
    if (segment.isEmpty() && segments.size() >= 2)
        segment = segments.at(segments.size() - 2);
    return percentDecodedOnce(segment);
}

bool WebdavFileInfo::isDirectory() const
{
    if (path.endsWith(QLatin1Char('/')))
        return true;
    // Without a trailing "/" this is a judgement from size and name: "photos" with no size or "0"
    // counts as a folder, "a.txt" with "0" as a file.
    const bool hasNoSize = size.isEmpty() || size == QLatin1String("0");
    return hasNoSize && !path.section(QLatin1Char('/'), -1).contains(QLatin1Char('.'));
}

QList<WebdavFileInfo> treeFromWebDavXml(const QString &xml)
{
    const std::unique_ptr<ListingNode> document = parseListingDocument(xml);
    QList<WebdavFileInfo> entries;
    for (const ListingNode *response : elementsNamedAnywhere(*document, u"response")) {
        const std::vector<const ListingNode *> hrefs = childElementsNamed(*response, u"href");
        if (hrefs.size() != 1)
            throw FormatError(QStringLiteral("WebDAV listing: a response has %1 href elements").arg(hrefs.size()));
        const QString path = listingInnerText(*hrefs.front());
        const std::vector<const ListingNode *> propstats = childElementsNamed(*response, u"propstat");
        if (propstats.empty())
            throw FormatError(QStringLiteral("WebDAV listing: the response for %1 has no propstat").arg(path));
        // Only the first propstat is read; further ones are ignored. Each prop in it makes one
        // entry, and a propstat without a prop makes none.
        for (const ListingNode *prop : childElementsNamed(*propstats.front(), u"prop")) {
            WebdavFileInfo entry;
            entry.path = path;
            entry.size = singleChildText(*prop, u"getcontentlength").value_or(QString());
            entry.modificationTime = parseHttpDate(singleChildText(*prop, u"getlastmodified").value_or(QString()));
            entry.creationTime = singleChildText(*prop, u"creationdate").value_or(epochCreationTime());
            entries.append(entry);
        }
    }
    if (entries.isEmpty())
        throw FormatError(QStringLiteral("WebDAV listing without any entry"));
    // The folder's own entry is recognised by its position, not by its path, so the document order
    // kept by the walks matters here. An empty folder has just that entry and gives an empty list,
    // not an exception.
    entries.removeFirst();
    return entries;
}
