#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// A shown, active window holding a widget between two buttons, the first
// with the keyboard: Tab reaches the widget, and Tab again leaves it for the
// second button, as in a form.
class BetweenButtons
{
public:
    // Takes `widget`; false from shown() when the window did not show.
    BetweenButtons(QWidget *widget, QSize size)
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        before = new QPushButton(QStringLiteral("before"));
        column->addWidget(before);
        column->addWidget(widget);
        after = new QPushButton(QStringLiteral("after"));
        column->addWidget(after);
        window.resize(size);
        window.show();
        shown_ = QTest::qWaitForWindowExposed(&window);
        QApplication::setActiveWindow(&window);
        before->setFocus();
        QApplication::processEvents();
    }

    bool shown() const { return shown_; }

    QWidget window;
    QPushButton *before = nullptr;
    QPushButton *after = nullptr;

private:
    bool shown_ = false;
};
