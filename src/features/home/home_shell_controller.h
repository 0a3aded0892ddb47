#pragma once

#include <QObject>

// The main window's controller, created the first time "/home" is entered
// and kept while "/home" stays on the stack.
class HomeShellController : public QObject
{
    Q_OBJECT
public:
    HomeShellController();

    // How many controllers this process has created; a second visit of
    // "/home" reuses the first.
    static int createdCount();
};
