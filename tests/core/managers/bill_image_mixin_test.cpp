/*
 * Checks which entries of a bill's picture list are uploaded, which are kept as they are, and when
 * removed pictures are deleted. A picked file is announced with notePickedFile, uploadImages then
 * returns the comma-joined text to store, and onRecordSaved releases the deletions. FakeServices
 * stands in for upload, target choice and deletion and records each request.
 */
#include "common/errors.h"
#include "core/managers/bill_image_mixin.h"
#include "platform/standard_directories.h"
#include "support/fake_server.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Records what the mixin asked of the upload and the deletion.
struct FakeServices
{
    QList<QList<MultiUploadInfo>> uploads;
    QList<bool> targets;
    QList<QStringList> deletions;
    // Compared as an optional, so an empty value here matches a call that has no book.
    std::optional<qint64> webDavBook = -1; // the one book id saved to WebDAV; -1 none
    enum class Outcome { stored, cancelled, error } outcome = Outcome::stored;

    // The lambdas hold a pointer to this object, so it has to outlive the mixin; the tests declare
    // it first for that reason.
    BillImageMixin::Services services()
    {
        return {
            [this](QList<MultiUploadInfo> items, bool toWebDav) -> QCoro::Task<std::optional<QStringList>> {
                // Recorded before the outcome is looked at, so failed and cancelled uploads are
                // counted as well.
                uploads.append(items);
                targets.append(toWebDav);
                if (outcome == Outcome::error)
                    throw StateError(QStringLiteral("connection reset"));
                // Failure comes in two forms, an empty result here and an exception above, and the
                // mixin has to report both alike.
                if (outcome == Outcome::cancelled)
                    co_return std::nullopt;
                QStringList stored;
                // Keeping the file name lets a test see which upload became which entry.
                for (const MultiUploadInfo &item : items)
                    stored.append(QStringLiteral("https://img.example.com/42/") + QFileInfo(item.file).fileName());
                co_return stored;
            },
            [this](std::optional<qint64> bid) { return bid == webDavBook; },
            [this](QStringList references) { deletions.append(references); },
        };
    }
};

QString localPicture(const QString &name)
{
    const QString path = QDir(directories().temporaryPath()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is closed when it goes out of scope, so these bytes are written before a caller
    // uses the path.
    file.write("jpeg");
    return path;
}

const QString kStoredA = QStringLiteral("https://img.example.com/42/a.jpg");
const QString kStoredB = QStringLiteral("webdav://pimo/b.jpg");

TEST(BillImageMixinTest, UnchangedListUploadsAndDeletesNothing)
{
    FakeServices fake;
    BillImageMixin mixin(fake.services());
    const auto text = awaitTask(mixin.uploadImages({kStoredA, kStoredB}, QStringList {kStoredA, kStoredB}));
    EXPECT_EQ(text, kStoredA + QLatin1Char(',') + kStoredB);
    // Called although nothing was removed, to show that even the save then deletes nothing.
    mixin.onRecordSaved();
    EXPECT_TRUE(fake.uploads.isEmpty());
    EXPECT_TRUE(fake.deletions.isEmpty());
}

TEST(BillImageMixinTest, PickedFilesFollowTheStoredOnes)
{
    FakeServices fake;
    BillImageMixin mixin(fake.services());
    const QString picked = localPicture(QStringLiteral("new.jpg"));
    mixin.notePickedFile(picked);
    const auto text
        = awaitTask(mixin.uploadImages({kStoredA, picked, kStoredB}, std::nullopt, 3, QStringLiteral("gold")));
    // The picked file stood between the two stored entries but comes last in the text.
    EXPECT_EQ(text, QStringList({kStoredA, kStoredB, QStringLiteral("https://img.example.com/42/new.jpg")}).join(','));
    ASSERT_EQ(fake.uploads.size(), 1);
    EXPECT_EQ(fake.uploads.first(), (QList<MultiUploadInfo> {{picked, QStringLiteral("gold"), 1080, 1080}}));
}

// A photo text from the server or a backup may name any path: only what the
// user picked in this edit is read and uploaded.
TEST(BillImageMixinTest, UnpickedLocalEntriesAreLeftAlone)
{
    FakeServices fake;
    BillImageMixin mixin(fake.services());
    // This file does exist, so it stays out of the upload for not having been picked, not for
    // being absent.
    const QString planted = localPicture(QStringLiteral("id_rsa"));
    const QString picked = localPicture(QStringLiteral("receipt.jpg"));
    // Only a path; no file is created, although it is noted as picked below.
    const QString vanished = QDir(directories().temporaryPath()).filePath(QStringLiteral("deleted.jpg"));
    mixin.notePickedFile(picked);
    mixin.notePickedFile(vanished);
    const auto text = awaitTask(mixin.uploadImages({planted, picked, vanished}, std::nullopt));
    ASSERT_EQ(fake.uploads.size(), 1);
    EXPECT_EQ(fake.uploads.first().size(), 1);
    EXPECT_EQ(fake.uploads.first().first().file, picked);
    EXPECT_EQ(text, planted + QStringLiteral(",https://img.example.com/42/receipt.jpg"))
        << "the unpicked entry is kept as it was; the vanished file is dropped";
}

TEST(BillImageMixinTest, RemovedPicturesAreDeletedOnlyAfterTheSave)
{
    FakeServices fake;
    BillImageMixin mixin(fake.services());
    // An empty list gives no text at all rather than an empty one.
    EXPECT_EQ(awaitTask(mixin.uploadImages({}, QStringList {kStoredA, kStoredB})), std::nullopt);
    EXPECT_TRUE(fake.deletions.isEmpty()) << "nothing is deleted before the record is saved";
    EXPECT_EQ(mixin.pendingRemovedImages(), (QStringList {kStoredA, kStoredB}));
    mixin.onRecordSaved();
    EXPECT_EQ(fake.deletions, (QList<QStringList> {{kStoredA, kStoredB}}));
    mixin.onRecordSaved();
    EXPECT_EQ(fake.deletions.size(), 1) << "deleted once";

    // A save that fails never reaches onRecordSaved: the earlier pictures stay.
    BillImageMixin failedSave(fake.services());
    // The new mixin shares the fake, so the count of 1 below is still the deletion made through
    // the first mixin.
    awaitTask(failedSave.uploadImages({kStoredB}, QStringList {kStoredA, kStoredB}));
    EXPECT_EQ(fake.deletions.size(), 1);
}

TEST(BillImageMixinTest, FailedUploadFailsAndDeletesNothing)
{
    for (const auto outcome : {FakeServices::Outcome::cancelled, FakeServices::Outcome::error}) {
        FakeServices fake;
        fake.outcome = outcome;
        BillImageMixin mixin(fake.services());
        const QString picked = localPicture(QStringLiteral("p.jpg"));
        mixin.notePickedFile(picked);
        // Caught by hand instead of with EXPECT_THROW, because the message is compared too.
        try {
            awaitTask(mixin.uploadImages({picked}, QStringList {kStoredA}));
            ADD_FAILURE() << "the upload failure passed";
        } catch (const AppException &error) {
            EXPECT_EQ(error.message(), QStringLiteral("上传图片失败"));
        }
        // Even if the save is reported after a failed upload, kStoredA must survive, though the
        // new list no longer had it.
        mixin.onRecordSaved();
        EXPECT_TRUE(mixin.pendingRemovedImages().isEmpty());
        EXPECT_TRUE(fake.deletions.isEmpty());
    }
}

TEST(BillImageMixinTest, TargetFollowsTheBook)
{
    FakeServices fake;
    fake.webDavBook = std::nullopt; // pictures without a book go to WebDAV, shared books do not
    BillImageMixin mixin(fake.services());
    const QString picked = localPicture(QStringLiteral("t.jpg"));
    mixin.notePickedFile(picked);
    awaitTask(mixin.uploadImages({picked}, std::nullopt, 5));
    // The file was noted once and is uploaded twice, so a pick stays valid across calls on the
    // same mixin.
    awaitTask(mixin.uploadImages({picked}, std::nullopt, std::nullopt));
    EXPECT_EQ(fake.targets, (QList<bool> {false, true}));
    // No tag was passed, so the default applies.
    EXPECT_EQ(fake.uploads.first().first().tag, QStringLiteral("bill"));
}

} // namespace
