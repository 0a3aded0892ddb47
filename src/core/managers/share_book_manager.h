#pragma once

#include "core/beans/home/home_card_bean.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

// The shared-book operations. Until the shared books reach this desktop the
// operations that change the server refuse (false), and the syncs are only
// logged.
class ShareBookManager
{
public:
    static ShareBookManager &instance();

    // Pushes the shared-book bills marked unsynced, a moment after the last call.
    void throttleSyncBill();
    // Brings every shared book in step with the server. Not available yet:
    // logs and answers false, so a caller never takes it for a sync.
    QCoro::Task<bool> syncAll();
    // Sends a shared book's dashboard layout to the server (uploading its
    // local backgrounds and deleting the ones it no longer uses). Not
    // available yet: says so in a toast and answers false, so that the
    // layout editor stays open with the edits.
    QCoro::Task<bool> updateLayout(QString sBid, QList<HomeCardBean> cards);

private:
    ShareBookManager() = default;
};
