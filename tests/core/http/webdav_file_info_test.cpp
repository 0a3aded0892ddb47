/*
 * Feeds WebDAV multistatus documents to treeFromWebDavXml and compares the result, field by field,
 * with rows written by hand; a document marked as failing must end in a FormatError instead.
 * Documents built by withResponses and member start with the folder's own response, which the
 * parser leaves out of the list. The rows hold bare pointers, so the texts behind them must
 * outlive the test loop. The two remaining tests need no such rows: one checks name() on a path
 * alone, the other a document nested far too deep.
 */
#include "common/errors.h"
#include "core/http/webdav_file_info.h"
#include "support/scoped_time_zone.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// One member of a listing as a test expects it; the modification time in UTC.
struct Entry
{
    // The href with XML entities resolved but percent escapes kept: "/f/R&amp;D%20x/" is expected
    // as "/f/R&D%20x/".
    const char *path;
    // Kept as text, so that a missing getcontentlength ("") stays distinct from a stated length of
    // "0".
    const char *size;
    const char *modifiedUtc;
    // Compared as text, not as a time: the server's creationdate comes through unchanged, and
    // kEpochAtUtc8 stands in where there is none.
    const char *creationTime;
    const char *name;
    bool isDirectory;
};

struct ListingCase
{
    const char *label;
    // Not owned. The text must outlive the case, which holds for literals and for the static
    // documents in listingCases.
    const char *xml;
    std::vector<Entry> entries; // empty together with `fails`: the listing is empty
    // Rows that leave this out expect a successful read, so an empty `entries` alone means a
    // folder without members.
    bool fails = false;
};

// Midnight UTC plus eight hours, written without a zone. It holds only while the process runs at
// UTC+8, which the listing test arranges before it reads anything.
constexpr const char *kEpochAtUtc8 = "1970-01-01T08:00:00.000";

// As Apache's mod_dav answers: the listed folder first, DAV: under the prefix D,
// live properties under lp1.
const char *const kApacheListing = R"(<?xml version="1.0" encoding="utf-8"?>
<D:multistatus xmlns:D="DAV:">
<D:response xmlns:lp1="DAV:"><D:href>/dav/</D:href><D:propstat><D:prop>
<lp1:resourcetype><D:collection/></lp1:resourcetype><lp1:creationdate>2026-12-18T04:16:28Z</lp1:creationdate>
<lp1:getlastmodified>Fri, 18 Dec 2026 04:16:28 GMT</lp1:getlastmodified></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
<D:response xmlns:lp1="DAV:"><D:href>/dav/%E5%A4%87%E4%BB%BD/</D:href><D:propstat><D:prop>
<lp1:resourcetype><D:collection/></lp1:resourcetype><lp1:creationdate>2026-12-01T00:00:00Z</lp1:creationdate>
<lp1:getlastmodified>Tue, 01 Dec 2026 00:00:00 GMT</lp1:getlastmodified></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
<D:response xmlns:lp1="DAV:"><D:href>/dav/a%20b.zip</D:href><D:propstat><D:prop>
<lp1:getcontentlength>5242880</lp1:getcontentlength><lp1:creationdate>2026-06-30T23:59:59Z</lp1:creationdate>
<lp1:getlastmodified>Tue, 30 Jun 2026 23:59:59 GMT</lp1:getlastmodified></D:prop>
<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
</D:multistatus>)";

// A listing of the folder "/f/" with these members after its own entry.
std::string withResponses(const std::string &responses)
{
    // The folder's own response has to come first, because the expected rows describe only what
    // follows it. With empty `responses` the document still reads, as an empty list, whereas a
    // multistatus without a single response is a failure.
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/f/</d:href><d:propstat>"
           "<d:prop><d:getlastmodified>Mon, 07 Dec 2026 10:00:00 GMT</d:getlastmodified></d:prop></d:propstat>"
           "</d:response>"
        + responses + "</d:multistatus>";
}

// Both strings go into the XML unescaped, so a caller writes "&amp;" for an ampersand. The
// propstat has no status element; the rows built from it are expected to be read all the same.
std::string member(const std::string &href, const std::string &props)
{
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop>" + props
        + "</d:prop></d:propstat></d:response>";
}

const std::string kModified = "<d:getlastmodified>Mon, 07 Dec 2026 10:00:00 GMT</d:getlastmodified>";

std::vector<ListingCase> listingCases()
{
    // Static because the cases returned below keep c_str() pointers into these strings; with a
    // local vector they would dangle as soon as the function returned. The rows pick a document by
    // its index, so a new one goes at the end, or the later indices have to be shifted.
    static const std::vector<std::string> documents {
        // 0: lower-case prefix, files and folders told apart by size and dot
        withResponses(member("/f/backup", "<d:getcontentlength>0</d:getcontentlength>" + kModified)
                      + member("/f/a.txt", "<d:getcontentlength>0</d:getcontentlength>" + kModified)
                      + member("/f/noext", "<d:getcontentlength>12</d:getcontentlength>" + kModified)
                      + member("/f/nosize", kModified) + member("/f/%2541.png", kModified)),
        // 1: only the folder itself
        withResponses(""),
        // 2: no creationdate
        withResponses(member("/f/x.zip", "<d:getcontentlength>3</d:getcontentlength>" + kModified)),
        // 3: no getlastmodified
        withResponses(member("/f/x.zip", "<d:getcontentlength>3</d:getcontentlength>")),
        // 4: a getlastmodified in another form
        withResponses(member("/f/x.zip", "<d:getlastmodified>2026-12-07T10:00:00Z</d:getlastmodified>")),
        // 5: two hrefs
        withResponses("<d:response><d:href>/f/a</d:href><d:href>/f/b</d:href><d:propstat><d:prop>" + kModified
                      + "</d:prop></d:propstat></d:response>"),
        // 6: no href
        withResponses("<d:response><d:propstat><d:prop>" + kModified + "</d:prop></d:propstat></d:response>"),
        // 7: no propstat
        withResponses("<d:response><d:href>/f/a</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>"),
        // 8: two props in the first propstat, a second propstat ignored
        withResponses("<d:response><d:href>/f/two</d:href><d:propstat><d:prop>" + kModified
                      + "<d:getcontentlength>1</d:getcontentlength></d:prop><d:prop>" + kModified
                      + "<d:getcontentlength>2</d:getcontentlength></d:prop></d:propstat><d:propstat><d:prop>"
                      + kModified + "<d:getcontentlength>3</d:getcontentlength></d:prop></d:propstat></d:response>"),
        // 9: without a prefix
        withResponses("<response xmlns=\"DAV:\"><href>/f/plain.txt</href><propstat><prop>"
                      "<getcontentlength>9</getcontentlength>"
                      "<getlastmodified>Sun, 01 Mar 2026 01:02:03 GMT</getlastmodified></prop></propstat></response>"),
        // 10: the href's text exactly as sent, entities resolved
        withResponses(member("/f/R&amp;D%20x/", kModified)),
        // 11: a date that does not exist
        withResponses(member("/f/x.zip", "<d:getlastmodified>Mon, 31 Feb 2026 10:00:00 GMT</d:getlastmodified>")),
    };
    // Each prop of the first propstat makes an entry of its own: "two props" expects "/f/two"
    // twice, with sizes 1 and 2, and no entry of size 3. A name is decoded once, so "%2541.png"
    // gives "%41.png" and not "A.png".
    return {
        {"Apache's answer",
         kApacheListing,
         {{"/dav/%E5%A4%87%E4%BB%BD/", "", "2026-12-01T00:00:00Z", "2026-12-01T00:00:00Z", "备份", true},
          {"/dav/a%20b.zip", "5242880", "2026-06-30T23:59:59Z", "2026-06-30T23:59:59Z", "a b.zip", false}}},
        {"sizes and dots",
         documents[0].c_str(),
         {{"/f/backup", "0", "2026-12-07T10:00:00Z", kEpochAtUtc8, "backup", true},
          {"/f/a.txt", "0", "2026-12-07T10:00:00Z", kEpochAtUtc8, "a.txt", false},
          {"/f/noext", "12", "2026-12-07T10:00:00Z", kEpochAtUtc8, "noext", false},
          {"/f/nosize", "", "2026-12-07T10:00:00Z", kEpochAtUtc8, "nosize", true},
          {"/f/%2541.png", "", "2026-12-07T10:00:00Z", kEpochAtUtc8, "%41.png", false}}},
        {"only the folder", documents[1].c_str(), {}},
        {"no creationdate",
         documents[2].c_str(),
         {{"/f/x.zip", "3", "2026-12-07T10:00:00Z", kEpochAtUtc8, "x.zip", false}}},
        {"no getlastmodified", documents[3].c_str(), {}, true},
        {"getlastmodified not an HTTP date", documents[4].c_str(), {}, true},
        {"two hrefs", documents[5].c_str(), {}, true},
        {"no href", documents[6].c_str(), {}, true},
        {"no propstat", documents[7].c_str(), {}, true},
        {"two props",
         documents[8].c_str(),
         {{"/f/two", "1", "2026-12-07T10:00:00Z", kEpochAtUtc8, "two", false},
          {"/f/two", "2", "2026-12-07T10:00:00Z", kEpochAtUtc8, "two", false}}},
        {"default namespace",
         documents[9].c_str(),
         {{"/f/plain.txt", "9", "2026-03-01T01:02:03Z", kEpochAtUtc8, "plain.txt", false}}},
        {"entity in the href",
         documents[10].c_str(),
         {{"/f/R&D%20x/", "", "2026-12-07T10:00:00Z", kEpochAtUtc8, "R&D x", true}}},
        {"impossible date", documents[11].c_str(), {}, true},
        {"no response at all", "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"/>", {}, true},
        {"not XML", "<html><body>Login", {}, true},
        {"empty answer", "", {}, true},
        {"HTML error page", "<!DOCTYPE html><html><body>502</body></html>", {}, true},
        {"entity expansion",
         R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;">]>
<d:multistatus xmlns:d="DAV:"><d:response><d:href>&b;</d:href></d:response></d:multistatus>)",
         {},
         true},
        {"external entity",
         R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY x SYSTEM "file:///etc/passwd">]>
<d:multistatus xmlns:d="DAV:"><d:response><d:href>&x;</d:href></d:response></d:multistatus>)",
         {},
         true},
        {"undeclared entity",
         "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>&x;</d:href></d:response>"
         "</d:multistatus>",
         {},
         true},
    };
}

// In the failing rows built by withResponses the folder's own response is well formed, yet the
// call has to throw: one unusable member spoils the whole listing, and no partial list is
// returned.
TEST(WebdavFileInfoTest, ListingsReadWholeOrNotAtAll)
{
    // At UTC+8 the missing creation date reads 08:00 of the epoch day.
    const ScopedTimeZone zone("Asia/Shanghai");
    for (const ListingCase &testCase : listingCases()) {
        SCOPED_TRACE(testCase.label);
        const QString xml = QString::fromUtf8(testCase.xml);
        if (testCase.fails) {
            EXPECT_THROW(treeFromWebDavXml(xml), FormatError);
            continue;
        }
        const QList<WebdavFileInfo> listing = treeFromWebDavXml(xml);
        // Fatal, because the loop below indexes the expected rows by the position in the listing.
        // It ends the whole test, so the cases after a wrong count are not run.
        ASSERT_EQ(listing.size(), qsizetype(testCase.entries.size()));
        for (qsizetype i = 0; i < listing.size(); ++i) {
            const WebdavFileInfo &info = listing.at(i);
            const Entry &expected = testCase.entries.at(size_t(i));
            EXPECT_EQ(info.path, QString::fromUtf8(expected.path));
            EXPECT_EQ(info.size, QString::fromUtf8(expected.size));
            // Checked separately because the comparison below converts to UTC first and would
            // accept a time held in another zone as long as the instant is the same.
            EXPECT_EQ(info.modificationTime.timeSpec(), Qt::LocalTime);
            EXPECT_EQ(info.modificationTime.toUTC(),
                      QDateTime::fromString(QString::fromUtf8(expected.modifiedUtc), Qt::ISODate));
            EXPECT_EQ(info.creationTime, QString::fromUtf8(expected.creationTime));
            // None of the documents sends a content type. Qt treats null and empty strings as
            // equal, so either one passes here.
            EXPECT_EQ(info.contentType, QString());
            EXPECT_EQ(info.name(), QString::fromUtf8(expected.name));
            // No collection element is needed: "backup" with size 0 and "nosize" without a size
            // count as folders. A dot in the name ("a.txt", size 0) or a length above zero
            // ("noext", size 12) makes a file.
            EXPECT_EQ(info.isDirectory(), expected.isDirectory) << info.path.toStdString();
        }
    }
}

TEST(WebdavFileInfoTest, NameOfShortPaths)
{
    // A trailing slash does not hide the last segment, and an invalid escape stays as it is. The
    // path is split before it is decoded, so "..%2F..%2Fetc" is one segment and the resulting name
    // contains slashes.
    const struct
    {
        const char *path;
        const char *name;
    } cases[] = {{"/", ""},
                 {"", ""},
                 {"a", "a"},
                 {"/a/", "a"},
                 {"/dav/%E5%A4%87%E4%BB%BD/", "备份"},
                 {"/dav/%ZZ", "%ZZ"},
                 {"/dav/..%2F..%2Fetc", "../../etc"}};
    for (const auto &testCase : cases) {
        WebdavFileInfo info;
        info.path = QString::fromUtf8(testCase.path);
        EXPECT_EQ(info.name(), QString::fromUtf8(testCase.name)) << testCase.path;
    }
}

TEST(WebdavFileInfoTest, DeepNestingIsRefused)
{
    QString xml = QStringLiteral("<d:multistatus xmlns:d=\"DAV:\">");
    for (int i = 0; i < 10000; ++i)
        xml += QStringLiteral("<d:response>");
    // Closes as many elements as were opened, so the document is well formed and depth is the one
    // thing left to object to.
    for (int i = 0; i < 10000; ++i)
        xml += QStringLiteral("</d:response>");
    xml += QStringLiteral("</d:multistatus>");
    // EXPECT_THROW would not do here: malformed documents raise a FormatError too, so the message
    // has to show that the depth was the reason.
    try {
        treeFromWebDavXml(xml);
        ADD_FAILURE() << "a document nested 10000 deep was read";
    } catch (const FormatError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("nested"))) << error.message().toStdString();
    }
}

} // namespace
