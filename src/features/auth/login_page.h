#pragma once

#include <QWidget>

// The sign-in page ("/login").
class LoginPage : public QWidget
{
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);
};
