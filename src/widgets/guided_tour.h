#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class GuidedTourOverlay;

// A first-visit tour of a page: it dims the page and lights up the
// page's controls one after another, each with a line of text beside it.
// A click anywhere moves on and still reaches what it was meant for; any key
// but Escape moves on too; Escape ends the tour. Once
// the tour has run to its end (or was ended), its device-local key is
// written false and it is not started again; an absent key or true lets it
// run. A page closed in the middle of its tour leaves the key alone, so the
// tour comes again next time.
class GuidedTour : public QObject
{
    Q_OBJECT
public:
    GuidedTour(QWidget *scope, QString storageKey, QObject *parent = nullptr);
    ~GuidedTour() override;

    // Steps run in the order added. A target gone or hidden when its turn
    // comes is passed over.
    void addStep(QWidget *target, QString text);
    int stepCount() const;
    // Whether the key lets the tour run.
    bool isEnabled() const;
    // Starts at the first step; false (and nothing shown) when disabled, when
    // no step can be shown or when it runs already.
    bool start();
    bool isRunning() const { return current_ >= 0; }
    // The step shown, -1 when not running.
    int currentStep() const { return current_; }
    QString currentText() const;
    QWidget *currentTarget() const;
    // The next step, or the end after the last one.
    void next();
    // Ends the tour now, as if its last step was passed.
    void finish();

    QString storageKey() const { return storageKey_; }
    // The overlay while the tour runs (for tests and screenshots).
    QWidget *overlay() const;

Q_SIGNALS:
    void stepChanged(int step);
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Step
    {
        QPointer<QWidget> target;
        QString text;
    };

    // The first step from `from` on whose target can be shown, or -1.
    int showableFrom(int from) const;
    void showStep(int step);
    void stop();

    QPointer<QWidget> scope_;
    QString storageKey_;
    QList<Step> steps_;
    int current_ = -1;
    QPointer<GuidedTourOverlay> overlay_;
    QPointer<QWidget> focusBefore_;
    // The time of the last press that moved the tour on.
    std::optional<quint64> lastPressTime_;
};
