#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;

// The first-start page ("/welcome"): the notice on the user agreement and the
// privacy policy. Agreeing opens the application data and continues to
// sign-in; disagreeing ends the program before the database is opened. The
// page writes nothing: the main window marks the first start done.
class WelcomePage : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomePage(QWidget *parent = nullptr);

    QCoro::Task<> onEnter();
    void onExit();
    bool isEntering() const { return entering_; }

    QWidget *agreeButton() const { return agree_; }
    QWidget *disagreeButton() const { return disagree_; }
    QLabel *notice() const { return notice_; }
    QWidget *card() const { return card_; }

    // The notice as the card shows it, links included.
    static QString noticeHtml();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openUserAgreementWeb();
    void openPrivacyPolicyWeb();
    void setEntering(bool entering);
    void placeCard();

    bool entering_ = false;
    QWidget *card_ = nullptr;
    QLabel *notice_ = nullptr;
    QWidget *agree_ = nullptr;
    QWidget *disagree_ = nullptr;
};
