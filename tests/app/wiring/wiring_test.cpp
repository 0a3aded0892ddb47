// Walks every hook, page builder and opener after the application installed
// itself, as the program does: a hook that still holds its stand-in must be
// on the list of hooks left default, with the subsystem that will install it
// and the phrase by which the README's "What it does not do yet" names it.
#include "hook_inventory.h"
#include "wiring_defaults.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

struct ListedHook
{
    QString name;
    int subsystem = 0;
    QString phrase;
    int line = 0;
};

QString checkoutPath()
{
    // The build writes the source folder next to the test programs.
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/source_dir.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed() + QStringLiteral("/..");
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QList<ListedHook> listedHooks()
{
    QList<ListedHook> listed;
    const QStringList lines
        = readText(checkoutPath() + QStringLiteral("/tests/app/hooks_left_default.tsv")).split(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        const QString &line = lines.at(index);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        ListedHook hook;
        hook.line = index + 1;
        hook.name = fields.value(0).trimmed();
        hook.subsystem = fields.value(1).trimmed().toInt();
        hook.phrase = fields.value(2).trimmed();
        listed.append(hook);
    }
    return listed;
}

// The README's section on what the program does not do yet, with its lines
// joined so that a phrase may wrap.
QString notYetSection()
{
    const QString readme = readText(checkoutPath() + QStringLiteral("/README.md"));
    const qsizetype start = readme.indexOf(QStringLiteral("## What it does not do yet"));
    if (start < 0)
        return {};
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
    QString section = readme.mid(start, end < 0 ? -1 : end - start);
    return section.simplified();
}

bool holdsDefault(const HookEntry &entry)
{
    const std::type_info *now = entry.held();
    if (entry.byDefault == HookDefault::own)
        return now == nullptr;
    const std::type_info *before = hookDefaults().value(entry.name);
    return now == before || (now && before && *now == *before);
}

TEST(Wiring, ListAndReadmeAreRead)
{
    ASSERT_FALSE(checkoutPath().isEmpty());
    // Every hook may be installed, leaving the list empty; the file itself
    // (its header at least) must be there for the checks below to mean
    // anything.
    EXPECT_TRUE(
        readText(checkoutPath() + QStringLiteral("/tests/app/hooks_left_default.tsv")).startsWith(QLatin1Char('#')));
    EXPECT_FALSE(notYetSection().isEmpty());
    EXPECT_GT(hookInventory().size(), 100);
}

TEST(Wiring, EveryHookIsInstalledOrListedAsLeftDefault)
{
    QHash<QString, ListedHook> listed;
    for (const ListedHook &hook : listedHooks())
        listed.insert(hook.name, hook);
    for (const HookEntry &entry : hookInventory()) {
        const bool isDefault = holdsDefault(entry);
        if (entry.byDefault == HookDefault::seam) {
            EXPECT_FALSE(listed.contains(entry.name)) << entry.name.toStdString() << " has no stand-in to list";
            continue;
        }
        if (entry.byDefault == HookDefault::own) {
            EXPECT_FALSE(isDefault) << entry.name.toStdString() << " lost the screen it opens by default";
            EXPECT_FALSE(listed.contains(entry.name))
                << entry.name.toStdString() << " opens its own screen by default and is not left default";
            continue;
        }
        if (isDefault)
            EXPECT_TRUE(listed.contains(entry.name))
                << entry.name.toStdString() << " still holds its stand-in and is not in hooks_left_default.tsv";
        else
            EXPECT_FALSE(listed.contains(entry.name))
                << entry.name.toStdString() << " is installed now: remove its line from hooks_left_default.tsv";
    }
}

TEST(Wiring, EveryListedHookIsKnownAndBelongsToALaterSubsystem)
{
    QSet<QString> known;
    for (const HookEntry &entry : hookInventory())
        known.insert(entry.name);
    QSet<QString> seen;
    for (const ListedHook &hook : listedHooks()) {
        const std::string where = "line " + std::to_string(hook.line) + " " + hook.name.toStdString();
        EXPECT_TRUE(known.contains(hook.name)) << where << ": no such hook";
        EXPECT_FALSE(seen.contains(hook.name)) << where << ": listed twice";
        seen.insert(hook.name);
        // The subsystems after the ones built so far: 22 sign-in and network onwards.
        EXPECT_GE(hook.subsystem, 22) << where;
        EXPECT_LE(hook.subsystem, 37) << where;
        EXPECT_FALSE(hook.phrase.isEmpty()) << where << ": no README phrase";
    }
}

TEST(Wiring, TheReadmeNamesEveryListedHook)
{
    const QString section = notYetSection();
    for (const ListedHook &hook : listedHooks())
        EXPECT_TRUE(section.contains(hook.phrase.simplified()))
            << "line " << hook.line << " " << hook.name.toStdString() << ": the README's \"What it does not do yet\""
            << " lacks \"" << hook.phrase.toStdString() << "\"";
}

} // namespace
