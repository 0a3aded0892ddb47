#pragma once

class QWidget;

// The history of the links bills were shared by. Sharing bills as a link
// is not available yet, so there is no history to show: opening it says so.
class ShareHistoryPage
{
public:
    // Toasts "暂不支持查看历史分享" and logs the request.
    static void open(QWidget *context);
};
