#pragma once

#include <QList>

// Spreadsheet export, file import and sharing bills as a link. Only the
// entry the bill list calls exists so far.
class ExportController
{
public:
    static ExportController &instance();

    // Sharing bills as a link is not available yet: it logs the request and
    // raises an AppException "暂不支持分享账单" for the caller to show.
    void shareBills(const QList<qint64> &rids) const;

private:
    ExportController() = default;
};
