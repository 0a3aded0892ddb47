#include "platform/process_time_zone.h"

#include "support/scoped_time_zone.h"

#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

TEST(ProcessTimeZoneTest, NamesTheSystemZoneOnlyWhenTzIsUnset)
{
    // Puts back the test process's own zone at the end, whatever ran between.
    const ScopedTimeZone zone("Asia/Shanghai");
    pinProcessTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Asia/Shanghai"));

    qunsetenv("TZ");
    pinProcessTimeZone();
    const QFileInfo link(QStringLiteral("/etc/localtime"));
    if (link.isSymLink() && link.symLinkTarget().contains(QStringLiteral("/zoneinfo/"))) {
        EXPECT_TRUE(link.symLinkTarget().endsWith(QString::fromLocal8Bit(qgetenv("TZ"))));
        // The pinned name is a zone Qt knows, so the host still answers its IANA id.
        EXPECT_TRUE(QTimeZone(qgetenv("TZ")).isValid());
    }
}
