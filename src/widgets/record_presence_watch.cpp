#include "widgets/record_presence_watch.h"

#include "common/app_event_bus.h"
#include "common/app_events.h"
#include "common/file_logger.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/change_stream.h"
#include "core/db/db.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/zy_pop_route.h"

#include <QEvent>
#include <QWidget>

RecordPresenceWatch *RecordPresenceWatch::attach(QWidget *page, RecordKey key)
{
    if (!page || key.id == 0)
        return nullptr;
    if (RecordPresenceWatch *earlier = page->findChild<RecordPresenceWatch *>(QString(), Qt::FindDirectChildrenOnly))
        delete earlier;
    return new RecordPresenceWatch(page, std::move(key));
}

RecordPresenceWatch *RecordPresenceWatch::of(const QWidget *inside)
{
    for (const QWidget *view = inside; view; view = view->parentWidget()) {
        if (auto *watch = view->findChild<RecordPresenceWatch *>(QString(), Qt::FindDirectChildrenOnly))
            return watch;
    }
    return nullptr;
}

RecordPresenceWatch::RecordPresenceWatch(QWidget *page, RecordKey key)
    : QObject(page)
    , page_(page)
    , key_(std::move(key))
{
    try {
        if (std::optional<SqlArgs> now = recordSnapshot(key_)) {
            taken_ = *now;
            hasTaken_ = true;
        } else {
            gone_ = true;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("record presence of %1").arg(key_.table), error);
    }
    page->installEventFilter(this);
    followStream();
    // A restore replaces the database and its change stream: follow the new
    // one, and look again, since the restored file may not hold the row.
    AppEventBus::instance().listen<EventDBReopened>(this, [this](const EventDBReopened &) {
        followStream();
        checkNow();
    });
}

void RecordPresenceWatch::followStream()
{
    disconnect(streamConnection_);
    if (!DB::instance().isOpen())
        return;
    streamConnection_ = connect(&DB::instance().streamController(), &ChangeStream::tableChanged, this,
                                &RecordPresenceWatch::onTableChanged);
}

void RecordPresenceWatch::onTableChanged(const QString &table)
{
    if (table.compare(key_.table, Qt::CaseInsensitive) == 0)
        checkNow();
}

bool RecordPresenceWatch::checkNow()
{
    if (gone_)
        return false;
    std::optional<SqlArgs> now;
    try {
        now = recordSnapshot(key_);
    } catch (const std::exception &error) {
        // A database that cannot answer closes no page; a write on it
        // reports its own failure.
        logError(QStringLiteral("record presence of %1").arg(key_.table), error);
        return true;
    }
    // A row first read now (the read at the start failed) is taken as it is.
    if (now && !hasTaken_) {
        taken_ = *now;
        hasTaken_ = true;
    }
    if (now && *now == taken_)
        return true;
    markGone();
    return false;
}

void RecordPresenceWatch::retake()
{
    if (gone_)
        return;
    try {
        if (std::optional<SqlArgs> now = recordSnapshot(key_)) {
            taken_ = *now;
            hasTaken_ = true;
            return;
        }
    } catch (const std::exception &error) {
        logError(QStringLiteral("record presence of %1").arg(key_.table), error);
        return;
    }
    markGone();
}

void RecordPresenceWatch::markGone()
{
    gone_ = true;
    logInfo(QStringLiteral("%1 %2 went away while its page was open").arg(key_.table).arg(key_.id),
            QStringLiteral("RecordPresenceWatch"));
    Q_EMIT gone();
    closePage();
}

void RecordPresenceWatch::closePage()
{
    closePending_ = false;
    if (!page_)
        return;
    // In a dialog: close it, unless it is already closing (the page's own
    // delete, say), when nothing else must be left in its place.
    for (QWidget *view = page_; view; view = view->parentWidget()) {
        if (auto *route = qobject_cast<ZyDialogRoute *>(view)) {
            if (!route->isClosing())
                closeZyDialog(page_);
            return;
        }
    }
    // A page under another one leaves once it is shown again.
    if (!page_->isVisible()) {
        closePending_ = true;
        return;
    }
    zyPopRoute(page_);
}

bool RecordPresenceWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == page_ && event->type() == QEvent::Show && closePending_)
        QMetaObject::invokeMethod(this, &RecordPresenceWatch::closePage, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

bool ensureRecordPresent(QWidget *inside)
{
    RecordPresenceWatch *watch = RecordPresenceWatch::of(inside);
    if (!watch || watch->checkNow())
        return true;
    showToast(translate(QStringLiteral("记录不存在")));
    return false;
}

bool EditedRecordGuard::holds() const
{
    return !hadPage_ || (page_ && ensureRecordPresent(page_.data()));
}
