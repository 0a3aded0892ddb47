#pragma once

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class ZyProgressIndicator;

// A scroll area that runs an action when pulled down from its top: dragging
// the content down with the mouse, or scrolling up with the wheel or the
// trackpad, while it already shows its top. Past the trigger distance a
// spinner header opens above the content and stays until the action's task
// ends; one run at a time. `refresh` starts it from code.
class PullToRefreshArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTriggerDistance = 60;

    using Action = std::function<QCoro::Task<>()>;

    // Lays `body` out under the header and follows `scroll`, which is
    // `body` or lies inside it (a frame that draws its scroll bar, say).
    PullToRefreshArea(QAbstractScrollArea *scroll, QWidget *body, Action action, QWidget *parent = nullptr);
    ~PullToRefreshArea() override;

    QAbstractScrollArea *scrollArea() const { return scroll_; }
    bool isRefreshing() const { return refreshing_; }
    // How far it is pulled now, in points.
    double pulled() const { return pulled_; }
    QWidget *header() const;

    // How far a pull must reach to run the action.
    int triggerDistance() const { return triggerDistance_; }
    void setTriggerDistance(int distance);

    // Runs the action as a full pull would; ignored while one runs. Without
    // `showHeader` the header stays closed: the owner shows the wait itself.
    void refresh(bool showHeader = true);

Q_SIGNALS:
    void refreshStarted();
    void refreshFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool atTop() const;
    void setPulled(double distance);
    QCoro::Task<> run(bool showHeader);

    QAbstractScrollArea *scroll_;
    Action action_;
    QWidget *header_ = nullptr;
    ZyProgressIndicator *spinner_ = nullptr;
    bool refreshing_ = false;
    bool dragging_ = false;
    double dragStartY_ = 0;
    double pulled_ = 0;
    int triggerDistance_ = kTriggerDistance;
};
