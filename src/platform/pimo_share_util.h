#pragma once

#include "platform/share_sheet.h"

#include <QCoro/QCoroTask>

// Hands files and texts to the system's share facility; callers show their
// own message for a dismissed share or a failure.
class PimoShareUtil
{
public:
    static QCoro::Task<ShareResult> share(ShareRequest request);
};
