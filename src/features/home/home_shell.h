#pragma once

#include <QWidget>

// The main window shell ("/home").
class HomeShell : public QWidget
{
    Q_OBJECT
public:
    explicit HomeShell(QWidget *parent = nullptr);
};
