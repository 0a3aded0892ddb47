#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

// Shown in place of the application when start-up failed: the translated
// error and the choice to try again or to quit.
class StartupErrorView : public QWidget
{
    Q_OBJECT
public:
    explicit StartupErrorView(const QString &message, QWidget *parent = nullptr);

    // Completes with true for "retry", false for "quit".
    QCoro::Task<bool> choice();

Q_SIGNALS:
    void chosen(bool retry);

protected:
    void paintEvent(QPaintEvent *event) override;
};
