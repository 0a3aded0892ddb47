/*
 * Checks the values worked out for saving plans, target days and loans from their beans: sums,
 * dates, display texts and picture sources. The plain tests fill a bean and compare what the
 * static helpers return, with a fixed clock wherever the answer depends on today. The picture
 * tests share a fixture that puts real files inside and outside the picture store and can swap the
 * settings file, since a picture's source depends on the disk and on the configured site. Day
 * counts go by calendar days, not elapsed hours, which is why many cases sit close to midnight or
 * to a clock change.
 */
#include "common/app_settings.h"
#include "common/clock.h"
#include "core/db/beans/side_ledger_computations.h"
#include "platform/standard_directories.h"
#include "support/scoped_time_zone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

QDateTime ledgerAt(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

// The index carries meaning beyond order: the cases below use −2 for a record outside the numbered
// ones and −1 with no money for the add placeholder.
SavingRecord savingRecord(qint64 index, double money, bool withdraw = false)
{
    SavingRecord result;
    result.index = index;
    result.money = money;
    result.withdraw = withdraw;
    return result;
}

TEST(SavingPlans, SumsCountsAndIndexes)
{
    SavingBankBean plan;
    // A plan without records starts numbering at 1.
    EXPECT_EQ(SavingPlans::nextIndex(plan), 1);
    plan.records = {savingRecord(1, 10), savingRecord(2, 20), savingRecord(-2, 5), savingRecord(3, 7, true), savingRecord(-1, 0)};
    EXPECT_EQ(SavingPlans::recordCount(plan), 3);
    // 10 + 20 + 5 = 35: the free record counts as saved money, the withdrawal of 7 does not.
    EXPECT_DOUBLE_EQ(SavingPlans::recordMoney(plan), 35);
    EXPECT_DOUBLE_EQ(SavingPlans::freeRecordMoney(plan), 5);
    EXPECT_DOUBLE_EQ(SavingPlans::withdrawMoney(plan), 7);
    EXPECT_EQ(SavingPlans::withdrawRecords(plan).size(), 1);
    // One more than the highest index, 3, although that record is a withdrawal; free records and
    // the placeholder do not lower it.
    EXPECT_EQ(SavingPlans::nextIndex(plan), 4);
    EXPECT_TRUE(SavingPlans::isAddPlaceholder(plan.records.last()));
    // Index −1 alone does not make a placeholder: with any money in it, even 0.01, it is a record.
    EXPECT_FALSE(SavingPlans::isAddPlaceholder(savingRecord(-1, 0.01)));

    SavingBankBean placeholderOnly;
    placeholderOnly.records = {savingRecord(-1, 0)};
    // The placeholder's own index is counted on from here, −1 + 1 = 0, unlike the 1 of a plan with
    // no records.
    EXPECT_EQ(SavingPlans::nextIndex(placeholderOnly), 0);

    plan.startDate = ledgerAt(2024, 1, 30);
    EXPECT_FALSE(SavingPlans::endDate(plan).has_value());
    plan.times = 3;
    plan.time = 3;
    EXPECT_EQ(SavingPlans::endDate(plan), ledgerAt(2024, 2, 2));
    EXPECT_EQ(SavingPlans::timeDesc(plan), QStringLiteral("月"));
    // A code with no wording gives an empty text, not an error.
    plan.time = 9;
    EXPECT_TRUE(SavingPlans::timeDesc(plan).isEmpty());
}

// A picture in the local picture store, and one beside the documents folder
// that a reference must not reach.
class LocalPictures : public ::testing::Test
{
protected:
    // Both files must really exist. Otherwise a reference to the outside one would be turned down
    // because the file is missing, and the tests would say nothing about its location.
    void SetUp() override
    {
        const QDir documents(directories().applicationDocumentsPath());
        ASSERT_TRUE(documents.mkpath(QStringLiteral(".images")));
        stored = documents.filePath(QStringLiteral(".images/p.png"));
        outside = documents.filePath(QStringLiteral("outside.png"));
        for (const QString &path : {stored, outside}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The content is no real image, which is enough because the tests compare locations
            // and never decode a picture.
            file.write("png");
        }
    }
    // The settings are one shared instance, so the variable is cleared first and the settings are
    // reloaded after it; in the other order the site of this test would stay in force for later
    // ones.
    void TearDown() override
    {
        qunsetenv("PIMO_APP_SETTINGS");
        AppSettings::instance().reload();
    }
    // Writes a settings file holding just the site, points the environment variable at it and
    // reloads. A second call in the same test overwrites the file, so the site can change halfway
    // through.
    void useStaticSite(const QString &site)
    {
        const QString path = settingsFolder.filePath(QStringLiteral("app_settings.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(nlohmann::json {{"static_site", site.toStdString()}}.dump()));
        // Closing flushes the text to disk before the reload reads it; without it the reload could
        // find an empty file.
        file.close();
        qputenv("PIMO_APP_SETTINGS", path.toLocal8Bit());
        AppSettings::instance().reload();
    }

    // The folder is deleted with the fixture, which happens after TearDown has stopped the
    // settings from pointing into it.
    QTemporaryDir settingsFolder;
    QString stored;
    QString outside;
};

using SavingPlanPictures = LocalPictures;

TEST_F(SavingPlanPictures, BuiltInOrTheUsersOwn)
{
    useStaticSite(QStringLiteral("https://static.example/"));
    // Besides the app's own assets and pictures under the static site, whatever cannot be shown as
    // the user's picture counts as built in: a plain http address, a deleted file, and a path that
    // leaves the store, directly or through "..". Only other https addresses and existing files in
    // the store are the user's own.
    const struct
    {
        std::optional<QString> image;
        bool isAsset;
    } cases[] = {
        {std::nullopt, true},
        {QStringLiteral("assets/images/saving/1.png"), true},
        {QStringLiteral("https://static.example/saving/2.png"), true},
        {QStringLiteral("https://cdn.example/upload.png"), false},
        {QStringLiteral("http://cdn.example/upload.png"), true},
        {QStringLiteral("file:.images/p.png"), false},
        {QStringLiteral("file:.images/deleted.png"), true},
        {QStringLiteral("file:outside.png"), true},
        {QStringLiteral("file:.images/../outside.png"), true},
    };
    for (const auto &c : cases) {
        SavingBankBean plan;
        plan.image = c.image;
        EXPECT_EQ(SavingPlans::isAssetIcon(plan), c.isAsset) << c.image.value_or(QStringLiteral("none")).toStdString();
    }

    // Without a configured site no web picture counts as built in by its address.
    useStaticSite(QString());
    SavingBankBean uploaded;
    // This address counted as built in above, while the site was configured.
    uploaded.image = QStringLiteral("https://static.example/saving/2.png");
    EXPECT_FALSE(SavingPlans::isAssetIcon(uploaded));
}

TEST_F(SavingPlanPictures, PictureSources)
{
    // The one picture that stands in for a missing or refused reference.
    const ImageSource empty {ImageSource::Kind::asset, QStringLiteral("assets/images/empty.png")};
    // The expected file location is the canonical path, with links and ".." resolved. A data
    // address keeps only what follows the comma. The last case is an absolute path to an existing
    // file, refused because it lies outside the store.
    const struct
    {
        std::optional<QString> image;
        PlanImage expected;
    } cases[] = {
        {std::nullopt, empty},
        {QStringLiteral("data:image/png;base64,iVBORw0K"), Base64Image(QStringLiteral("iVBORw0K"))},
        {QStringLiteral("https://cdn.example/a.png"),
         ImageSource {ImageSource::Kind::network, QStringLiteral("https://cdn.example/a.png")}},
        {QStringLiteral("assets/images/saving/1.png"),
         ImageSource {ImageSource::Kind::asset, QStringLiteral("assets/images/saving/1.png")}},
        {QStringLiteral("file:.images/p.png"),
         ImageSource {ImageSource::Kind::file, QFileInfo(stored).canonicalFilePath()}},
        {QStringLiteral("file:.images/deleted.png"), empty},
        {QStringLiteral("file:outside.png"), empty},
        {outside, empty},
    };
    for (const auto &c : cases) {
        SavingBankBean plan;
        plan.image = c.image;
        EXPECT_TRUE(SavingPlans::imageProvider(plan) == c.expected)
            << c.image.value_or(QStringLiteral("none")).toStdString();
    }
}

using TargetDayBackgrounds = LocalPictures;

TEST_F(TargetDayBackgrounds, FallBackToTheDailyPicture)
{
    // The fallback for an unusable background, with no second picture.
    const TargetDayBackground daily {{ImageSource::Kind::asset, QStringLiteral("assets/images/daily.jpg")}, {}};
    // canonicalFilePath returns an empty text for a file that does not exist, so this relies on
    // SetUp having written the picture.
    const QString storedFile = QFileInfo(stored).canonicalFilePath();
    // Of these cases only the network one carries a second picture. An absolute path is accepted
    // when it leads into the store and refused elsewhere, with or without "file:". The last case
    // starts with "assets" but lies in no assets folder, so the bare word is not enough.
    const struct
    {
        std::optional<QString> uri;
        TargetDayBackground expected;
    } cases[] = {
        {std::nullopt, daily},
        {QString(), daily},
        {QStringLiteral("https://cdn.example/bg.jpg"),
         {{ImageSource::Kind::network, QStringLiteral("https://cdn.example/bg.jpg"), 3},
          QStringLiteral("assets/images/picture_break.png")}},
        {QStringLiteral("assets/images/target/3.jpg"),
         {{ImageSource::Kind::asset, QStringLiteral("assets/images/target/3.jpg")}, {}}},
        {QStringLiteral("file:.images/p.png"), {{ImageSource::Kind::file, storedFile}, {}}},
        {QStringLiteral("file:.images/deleted.png"), daily},
        {QStringLiteral("file:.images/../outside.png"), daily},
        {QStringLiteral("file:/etc/hostname"), daily},
        {stored, {{ImageSource::Kind::file, storedFile}, {}}},
        {outside, daily},
        {QStringLiteral("/etc/hostname"), daily},
        {QStringLiteral("assets-but-no-folder.jpg"), daily},
    };
    for (const auto &c : cases) {
        TargetDayBean day;
        day.backgroundUri = c.uri;
        const TargetDayBackground background = TargetDays::bgProvider(day);
        // The message adds the location that came back, since the comparison itself would only
        // report false.
        EXPECT_TRUE(background == c.expected) << c.uri.value_or(QStringLiteral("none")).toStdString() << " gave "
                                              << background.source.location.toStdString();
    }

    // localUrl must apply the same limit as bgProvider: empty for a path that climbs out of the
    // store, the canonical path for one inside.
    TargetDayBean day;
    day.backgroundUri = QStringLiteral("file:.images/../outside.png");
    EXPECT_TRUE(TargetDays::localUrl(day).isEmpty());
    day.backgroundUri = QStringLiteral("file:.images/p.png");
    EXPECT_EQ(TargetDays::localUrl(day), storedFile);
}

TEST(TargetDays, LunarAndSolarDates)
{
    TargetDayBean day;
    EXPECT_TRUE(TargetDays::dateDesc(day).isEmpty());
    // 10 February 2024 is the first day of a lunar year; the hour of 9 must not change the day.
    // The following lunar new year, 29 January 2025, is read from calculatedNextDate and not
    // worked out from date.
    day.date = ledgerAt(2024, 2, 10, 9);
    day.calculatedNextDate = ledgerAt(2025, 1, 29);
    day.isNongli = true;
    EXPECT_EQ(TargetDays::dateDesc(day), QStringLiteral("甲辰(2024) 正月 初一"));
    EXPECT_EQ(TargetDays::nextDateDesc(day), QStringLiteral("乙巳(2025) 正月 初一"));
    // 2023 has a second second month.
    day.date = ledgerAt(2023, 3, 22);
    // The mark 闰 sets this day apart from the first of the ordinary second month, a month earlier.
    EXPECT_EQ(TargetDays::dateDesc(day), QStringLiteral("癸卯(2023) 闰二月 初一"));

    // The same function switches to the solar date and weekday once the lunar flag is off, and
    // 23:00 still belongs to the 10th.
    day.isNongli = false;
    day.date = ledgerAt(2024, 5, 10, 23);
    EXPECT_EQ(TargetDays::dateDesc(day), QStringLiteral("2024年5月10日周五"));
}

TEST(Loans, RepaymentTexts)
{
    ScopedFixedClock clock(ledgerAt(2024, 5, 10, 15));
    LoanBean loan;
    // The id is kept as decimal text in name; text that is no number reads as 0.
    loan.name = QStringLiteral("12");
    EXPECT_EQ(Loans::cmgid(loan), 12);
    loan.name = QStringLiteral("x");
    EXPECT_EQ(Loans::cmgid(loan), 0);
    Loans::setCmgid(loan, 7);
    EXPECT_EQ(loan.name, QStringLiteral("7"));

    loan.date = ledgerAt(2024, 5, 1, 9);
    // With no repayment date set, the text is the loan's own date.
    EXPECT_EQ(Loans::desc(loan), QStringLiteral("2024-05-01"));
    struct Case
    {
        QDateTime backDate;
        int remain;
        QString text;
    };
    // The clock stands at 15:00 on 10 May, and only the dates count. 01:00 that day has passed but
    // gives 0; 23:00 the day before is 16 hours back but gives −1; midnight on the 13th is 2 days
    // and 9 hours ahead but gives 3.
    const QList<Case> cases = {
        {ledgerAt(2024, 5, 10, 1), 0, QStringLiteral("今天是还款日")},
        {ledgerAt(2024, 5, 9, 23), -1, QStringLiteral("还款日期已过 (2024-05-09)")},
        {ledgerAt(2024, 5, 13), 3, QStringLiteral("距还款日还剩3天")},
    };
    for (const Case &c : cases) {
        loan.backDate = c.backDate;
        EXPECT_EQ(Loans::remainDays(loan), c.remain);
        EXPECT_EQ(Loans::desc(loan), c.text);
    }
    EXPECT_TRUE(Loans::photoUrls(loan).isEmpty());
    loan.photos = QString();
    EXPECT_EQ(Loans::photoUrls(loan), QStringList {QString()});
    EXPECT_EQ(Loans::loanDef().name, QStringLiteral("?"));
    EXPECT_EQ(Loans::loanDef().type, 2);
}

// Europe/Berlin moves its clocks forward on 31 March 2024: the two midnights
// from 30 March to 1 April lie 47 hours apart, yet two days remain.
TEST(Loans, RemainingDaysAcrossADaylightSavingChange)
{
    // The zone has to be in place before the first date is built, because ledgerAt makes local
    // times.
    const ScopedTimeZone zone("Europe/Berlin");
    // If the zone had no effect, winter and summer would have the same offset and the checks below
    // would pass without crossing a clock change.
    ASSERT_NE(ledgerAt(2024, 1, 1).offsetFromUtc(), ledgerAt(2024, 7, 1).offsetFromUtc()) << "no daylight saving in effect";
    ScopedFixedClock clock(ledgerAt(2024, 3, 30, 12));
    LoanBean loan;
    // From noon on 30 March to 08:00 on 1 April is 43 hours because of the skipped hour; dividing
    // by 24 and cutting off would give 1.
    loan.backDate = ledgerAt(2024, 4, 1, 8);
    EXPECT_EQ(Loans::remainDays(loan), 2);
    EXPECT_EQ(Loans::desc(loan), QStringLiteral("距还款日还剩2天"));
    // The same change crossed backwards must not lose a day either.
    clock.set(ledgerAt(2024, 4, 1, 12));
    loan.backDate = ledgerAt(2024, 3, 30, 8);
    EXPECT_EQ(Loans::remainDays(loan), -2);
}

TEST(TargetDays, CountOfOccurrences)
{
    struct Case
    {
        const char *name;
        QDateTime first;
        RepeatUnit unit;
        int count;
        QDateTime asked;
        int expected;
    };
    // The first day counts as an occurrence. Yearly from 2020 to 2024 gives 5; every 7 days from 1
    // January gives the 1st, 8th and 15th, so 3; every 2 weeks gives the 1st and 15th, so 2. Hours
    // are ignored on the day asked about, a day before the first gives 0, and so does a date that
    // does not repeat.
    const QList<Case> cases = {
        {"yearly", ledgerAt(2020, 3, 15), RepeatUnit::Year, 1, ledgerAt(2024, 3, 15, 18), 5},
        {"every 7 days", ledgerAt(2024, 1, 1), RepeatUnit::Day, 7, ledgerAt(2024, 1, 15), 3},
        {"every 2 weeks", ledgerAt(2024, 1, 1), RepeatUnit::Week, 2, ledgerAt(2024, 1, 15), 2},
        {"monthly from 31 January", ledgerAt(2024, 1, 31), RepeatUnit::Month, 1, ledgerAt(2024, 2, 1), 2},
        {"before the first day", ledgerAt(2024, 1, 31), RepeatUnit::Month, 1, ledgerAt(2024, 1, 30), 0},
        {"on the first day", ledgerAt(2024, 1, 31, 8), RepeatUnit::Day, 1, ledgerAt(2024, 1, 31, 20), 1},
        {"no repeat", ledgerAt(2024, 1, 1), RepeatUnit::None, 1, ledgerAt(2024, 2, 1), 0},
    };
    for (const Case &c : cases) {
        TargetDayBean day;
        day.date = c.first;
        // The repeat is optional and has to be filled before its unit and count can be set through
        // it.
        day.repeat = RepeatBean();
        day.repeat->unit = c.unit;
        day.repeat->count = c.count;
        EXPECT_EQ(TargetDays::countOf(day, c.asked), c.expected) << c.name;
    }
}

TEST(TargetDays, TodayWordsAndForms)
{
    ScopedFixedClock clock(ledgerAt(2024, 5, 10, 15));
    TargetDayBean day;
    day.name = QStringLiteral("生日");
    // 08:00 is already past at the fixed 15:00, yet the day is still today and needs neither
    // "already" nor "still to go".
    day.date = ledgerAt(2024, 5, 10, 8);
    EXPECT_TRUE(TargetDays::isToday(day));
    EXPECT_TRUE(TargetDays::actionDesc(day).isEmpty());
    day.date = ledgerAt(2024, 5, 9, 23);
    EXPECT_EQ(TargetDays::actionDesc(day), QStringLiteral("已经"));
    // Midnight of the next day is only 9 hours away but counts as still to come.
    day.date = ledgerAt(2024, 5, 11);
    EXPECT_EQ(TargetDays::actionDesc(day), QStringLiteral("还有"));
    EXPECT_EQ(TargetDays::notificationTitle(day), QStringLiteral("生日 提醒"));

    EXPECT_TRUE(TargetDays::localUrl(day).isEmpty());
    day.backgroundUri = QStringLiteral("file:.images/a.png");
    // This test creates no a.png, so localUrl builds the path without needing the file to exist.
    EXPECT_TRUE(TargetDays::localUrl(day).endsWith(QStringLiteral("/.images/a.png")));

    day.calculatedNextDate = ledgerAt(2025, 5, 11);
    day.sort = 3;
    const TargetDayBean copy = TargetDays::copyWith(day);
    // A copy drops the calculated next date and keeps plain fields such as the sort position.
    EXPECT_FALSE(copy.calculatedNextDate.has_value());
    EXPECT_EQ(copy.sort, 3);
    const nlohmann::ordered_json share = TargetDays::toShareJson(day);
    // The count includes keys whose value is null: the day has no id, yet targetId is still
    // written.
    EXPECT_EQ(share.size(), 5u);
    EXPECT_TRUE(share["targetId"].is_null());
    EXPECT_EQ(share["date"], ledgerAt(2024, 5, 11).toMSecsSinceEpoch());

    RepeatBean repeat;
    // A repeat that was just created means no repetition until a unit is set.
    EXPECT_EQ(TargetDays::unitDesc(repeat), QStringLiteral("不重复"));
    repeat.unit = RepeatUnit::Week;
    EXPECT_EQ(TargetDays::unitDesc(repeat), QStringLiteral("周"));
}

} // namespace
