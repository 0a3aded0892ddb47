#pragma once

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

private:
    ShareBookManager() = default;
};
