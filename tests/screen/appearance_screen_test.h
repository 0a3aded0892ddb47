#pragma once

#include "screen/screen_grab.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QString>
#include <QWidget>

// A case of the main window on a real display, run in the light (false)
// and the dark (true) appearance; skipped without an X display.
class AppearanceScreenTest : public MainWindowTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override;

    // "<what>-light-1x" and the like, for keepPicture.
    QString pictureName(const QString &what) const;

    // What the X server shows where `page` lies is what the window paints
    // there; the picture is kept as `what`.
    void expectPageShown(QWidget *page, const QString &what);

    // The last visible widget of that type in the window, waited for.
    template<class Page> Page *waitForShown() const
    {
        Page *found = nullptr;
        processEventsUntil([&] {
            for (Page *page : windowWidget()->template findChildren<Page *>()) {
                if (page->isVisible())
                    found = page;
            }
            return found != nullptr;
        });
        return found;
    }

    // The "more" page, shown; null when it does not show.
    QWidget *shownMorePage();

    // Opens an entry of the "more" page's rail ("rail.loan" and the like)
    // from the keyboard; false when the page or the entry is not there.
    bool openMoreRailEntry(const QString &railName);

    // Escape to what is shown, then the events that starts.
    void closeWithEscape(QWidget *shown);

private:
    QWidget *windowWidget() const;
};
