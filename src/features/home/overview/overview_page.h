#pragma once

#include <QPointer>
#include <QWidget>

class NoticeBar;
class QVBoxLayout;
class ResponsiveLayoutScope;
class TipView;
struct NoticeBean;

// The first page of the main window: under the server's notice and a
// reminder to back up, the dashboard of the current book and the calendar
// pane side by side; pages opened from either take a third column where the
// window is wide enough and a dialog otherwise. Switching the book closes the
// pages opened for the previous one.
class OverviewPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kColumnWidth = 350;
    static constexpr double kGap = 8;
    static constexpr int kMinColumns = 2;
    static constexpr int kMaxColumns = 3;
    static constexpr const char *kBackupTipKey = "home_page_backup";

    explicit OverviewPage(QWidget *parent = nullptr);
    ~OverviewPage() override;

    ResponsiveLayoutScope *layoutScope() const { return scope_; }
    // None while no notice shows.
    NoticeBar *noticeBar() const;
    // None while the reminder is not wanted (it may also be there but closed).
    TipView *backupReminder() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildNotice();
    void rebuildBackupReminder();
    void noticeTapped(const NoticeBean &notice);
    void followBook(qint64 bookId);
    // Takes a rebuilt part out now and deletes it once the event that may
    // still run inside it is over.
    void retire(QWidget *part);

    QVBoxLayout *column_ = nullptr;
    QPointer<NoticeBar> noticeBar_;
    QPointer<TipView> backupReminder_;
    ResponsiveLayoutScope *scope_ = nullptr;
    qint64 lastBookId_ = 0;
};
