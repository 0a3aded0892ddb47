/*
 * Checks generateMD5 against known digests: the text is hashed as its UTF-8 bytes and comes back
 * as 32 lower-case hex digits, also for empty and Chinese text.
 */
#include "common/digests.h"

#include <gtest/gtest.h>

namespace {

TEST(DigestsTest, Md5IsLowerCaseHexOfUtf8)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
    };
    for (const auto &[text, digest] : cases)
        EXPECT_EQ(generateMD5(QString::fromUtf8(text)), QString::fromLatin1(digest)) << text;
}

} // namespace
