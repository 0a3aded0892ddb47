#pragma once

// The shared-book operations. Until the shared books reach this desktop the
// operations that change the server refuse (false), and the syncs are only
// logged.
class ShareBookManager
{
public:
    static ShareBookManager &instance();

    // Pushes the shared-book bills marked unsynced, a moment after the last call.
    void throttleSyncBill();

private:
    ShareBookManager() = default;
};
