#pragma once

#include <functional>

// Navigation that must wait until the window can navigate: the actions on
// files handed to the application from outside (a picture to read the text
// of, a PDF file to import as an invoice) may arrive before the window has
// its first page. Actions run once each, in the order they came, as soon as
// the root navigator shows a page; never inside `go` itself.
class SafeNavigator
{
public:
    static void go(std::function<void()> action);
    // Actions waiting to run.
    static int pendingCount();
};
