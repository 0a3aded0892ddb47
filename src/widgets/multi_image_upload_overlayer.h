#pragma once

#include "common/observable.h"
#include "core/managers/bill_image_mixin.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;
class ZyCupertinoButton;

// Uploads the local pictures a form is about to save, to the cloud or to the
// user's WebDAV server, and answers their addresses in order, or none: never
// a partial list. One picture goes behind the loading indicator; several
// go inside a small modal overlay with the progress, where failed ones can
// be tried again, or all given up (the stored ones are deleted again).
class MultiImageUploadOverlayer : public QWidget
{
    Q_OBJECT
public:
    // Stores one picture and answers its address; empty when it failed.
    using Uploader = std::function<QCoro::Task<QString>(MultiUploadInfo info, bool useWebDav)>;

    MultiImageUploadOverlayer(QList<MultiUploadInfo> items, bool useWebDav, QWidget *parent = nullptr);

    static QCoro::Task<std::optional<QStringList>> show(QWidget *context, QList<MultiUploadInfo> items,
                                                        bool useWebDav);

    // The one-picture upload the overlay runs: WebDAV by the configured
    // quality (0 the file as it is, 1 at most 1080 × 1080, 2 at most
    // 720 × 720, as JPEG) under WebDavManager::randomImagePath, answering
    // "webdav://" + path; the cloud compressed to the item's size through
    // Apis::uploadImage. Empty on any failure (logged).
    static QCoro::Task<QString> uploadOne(MultiUploadInfo info, bool useWebDav);
    // Replaces uploadOne (tests); empty: uploadOne again.
    static void setUploader(Uploader uploader);

    // Uploads the pictures not stored yet, one after the other; closes the
    // overlay when all are stored, else shows the result panel. A second
    // call while one runs does nothing.
    QCoro::Task<> startUpload();

    const QStringList &urls() const { return urls_; }
    const Observable<int> &progress() const { return progress_; }
    const Observable<bool> &uploading() const { return uploading_; }
    // "失败 n  /  成功 m" as the result panel shows it.
    QString resultLine() const;
    // The result panel's two buttons.
    void cancel();
    void retry();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void crossFadeTo(QWidget *panel);
    void fitToPanel();

    QList<MultiUploadInfo> items_;
    bool useWebDav_;
    QStringList urls_;
    Observable<int> progress_ {0};
    Observable<bool> uploading_ {false};
    QStackedLayout *panels_ = nullptr;
    QWidget *progressPanel_ = nullptr;
    QWidget *resultPanel_ = nullptr;
    QLabel *counter_ = nullptr;
    QWidget *bar_ = nullptr;
    QLabel *result_ = nullptr;
    ZyCupertinoButton *retryButton_ = nullptr;
    ZyCupertinoButton *cancelButton_ = nullptr;
};
