#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QPushButton;

// The first-start page ("/welcome"): agreeing opens the application data and
// continues to sign-in; disagreeing ends the program.
class WelcomePage : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomePage(QWidget *parent = nullptr);

    QCoro::Task<> onEnter();
    void onExit();
    bool isEntering() const { return entering_; }

private:
    bool entering_ = false;
    QPushButton *agree_ = nullptr;
};
