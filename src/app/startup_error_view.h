#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

// Shown in place of the application when start-up failed, or when it has to
// tell the user something before going on: the translated text in full
// (wrapped, selectable, with a copy button) and the choice to go on.
class StartupErrorView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind {
        error, // "quit" or "retry"
        notice, // "continue" only
    };

    explicit StartupErrorView(const QString &message, Kind kind = Kind::error, QWidget *parent = nullptr);

    // Completes with true for "retry" (or "continue"), false for "quit".
    QCoro::Task<bool> choice();

Q_SIGNALS:
    void chosen(bool retry);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme();
    void fitMessage();

    QString message_;
    QWidget *card_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *text_ = nullptr;
    QScrollArea *textArea_ = nullptr;
    QPushButton *copy_ = nullptr;
    QList<QPushButton *> actions_;
};
