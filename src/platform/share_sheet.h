#pragma once

#include "platform/platform_plugin.h"
#include "platform/url_launcher.h"

#include <QCoro/QCoroTask>
#include <QRect>
#include <QStringList>

struct ShareRequest
{
    // Texts are shared as one text, one per line.
    QStringList texts;
    QString subject;
    // Absolute paths of local files.
    QStringList files;
    // Names the receiver should see in place of the files' own, by index.
    QStringList fileNames;
    // Where on the screen the sheet points from (the button that opened it).
    QRect origin;
};

enum class ShareStatus {
    // The items went on (or, on Linux, were handed over as described below).
    success,
    // The user closed the sheet without choosing a target.
    dismissed,
    // Nothing could be shared: no sheet and no way round it.
    unavailable,
};

struct ShareResult
{
    ShareStatus status = ShareStatus::unavailable;
    // Linux: the files were shown in their folders instead of being sent.
    bool shownInFolder = false;
    // Linux: the text was put on the clipboard instead of being sent.
    bool copiedToClipboard = false;
};

// The system share sheet for texts and files.
class ShareSheet : public PlatformPlugin
{
public:
    QString registrationKey() const override { return QStringLiteral("share_sheet"); }

    virtual QCoro::Task<ShareResult> share(ShareRequest request) = 0;
};

// Linux desktops have no share sheet. Files are shared by showing them: each
// folder holding a shared file opens in the file manager, where the user can
// send or copy the file on. Texts (the subject first, when given) are put on
// the clipboard; a subject without texts is not. Files that do not exist are left out; when nothing was left
// to hand over, or no folder of the files could be shown (even with the text
// copied), the status is unavailable. The origin and the file names are not
// used.
class DesktopShareSheet : public ShareSheet
{
public:
    // `opener` stands in for the desktop in tests.
    explicit DesktopShareSheet(DesktopUrlOpener opener = {});

    QCoro::Task<ShareResult> share(ShareRequest request) override;

private:
    DesktopUrlOpener opener_;
};
