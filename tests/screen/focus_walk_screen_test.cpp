// The keyboard's walk through the main window on a real X server, light and
// dark: on every main page and every settings page, Tab goes round all the
// controls and comes back to where it started, Shift+Tab goes round the same
// controls the other way, and every control shows where the focus is (its
// pixels with the focus differ from its pixels without).
#include "screen/appearance_screen_test.h"
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "features/home/home_shell_controller.h"
#include "features/settings/setting_page.h"
#include "support/await_task.h"
#include "support/main_window_test.h"
#include "support/scoped_static_site.h"
#include "support/test_environment.h"
#include "widgets/focus_ring.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

namespace {

// More stops than any page has: a walk that has not come back by then is
// caught somewhere.
constexpr int kMostStops = 400;

QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (!parent->objectName().isEmpty()) {
            name += QStringLiteral(" in ") + parent->objectName();
            break;
        }
    }
    return name;
}

class FocusWalkScreenTest : public AppearanceScreenTest
{
protected:
    void SetUp() override
    {
        AppearanceScreenTest::SetUp();
        if (!IsSkipped())
            openMainWindow();
    }

    // The first control of `page` that Tab reaches.
    static QWidget *firstStopOf(QWidget *page)
    {
        QWidget *window = page->window();
        QWidget *widget = window;
        for (int step = 0; step < 10000; ++step) {
            widget = widget->nextInFocusChain();
            if (widget == window)
                break;
            if (page->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled()
                && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
                return widget;
        }
        return nullptr;
    }

    static void press(bool forward)
    {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (forward)
            QTest::keyClick(focused, Qt::Key_Tab);
        else
            QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
    }

    // Where the control shows in the window, with the ring's room around
    // it: empty when nothing of it is in sight.
    QRect shownArea(const QWidget *control) const
    {
        const int margin = KeyboardFocusFrame::kMargin;
        QRect area = control->rect().adjusted(-margin, -margin, margin, margin);
        for (const QWidget *widget = control; widget != app.get() && widget->parentWidget();
             widget = widget->parentWidget()) {
            area = area.translated(widget->pos()).intersected(widget->parentWidget()->rect());
            if (area.isEmpty())
                return {};
        }
        return area;
    }

    QImage pictureOf(const QRect &area) const
    {
        return app->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Whether `control`, which holds the focus, is in sight and looks other
    // than without the focus. With `keep` the focused control and its
    // surroundings are kept as a picture for a person to look at.
    bool showsFocus(QWidget *control, const QString &picture, bool keep)
    {
        const QPointer<QWidget> guard(control);
        drainEvents();
        // Built again by its page meanwhile: the walk, which holds it, is
        // taken again once the page has settled.
        if (!guard)
            return true;
        const QRect area = shownArea(control);
        if (area.isEmpty()) {
            failures_.append(describe(control) + QStringLiteral(" holds the focus out of sight"));
            return false;
        }
        const QImage focused = pictureOf(area);
        if (keep)
            keepPicture(pictureOf(area.adjusted(-24, -24, 24, 24).intersected(app->rect())), picture);
        // Painted at once, before the event loop runs: rows that fold away
        // once the keyboard leaves them do not get the chance.
        control->clearFocus();
        const QImage unfocused = pictureOf(area);
        control->setFocus(Qt::TabFocusReason);
        drainEvents();
        const bool differs = differingShare(focused, unfocused, focused.rect()) > 0;
        if (!differs)
            keepPicture(focused, picture);
        return differs;
    }

    // Tab (or Shift+Tab) from `start` until the focus is back there: the
    // controls in the order reached, `start` first; empty when it never
    // came back.
    QList<QPointer<QWidget>> walkFrom(QWidget *start, bool forward, bool checkRings, const QString &page)
    {
        // Arriving as by Tab, even where the page had put the focus there
        // already (without showing it, as for a click).
        start->clearFocus();
        start->setFocus(Qt::TabFocusReason);
        drainEvents();
        if (QApplication::focusWidget() != start)
            failures_.append(page + QStringLiteral(": the walk's first control did not take the focus"));
        QList<QPointer<QWidget>> order {start};
        for (int stop = 0; stop < kMostStops; ++stop) {
            if (checkRings) {
                QWidget *control = order.last();
                if (!control
                    || !showsFocus(control,
                                   pictureName(QStringLiteral("focus-") + page + QStringLiteral("-%1").arg(stop)),
                                   stop < 3))
                    failures_.append(page + QStringLiteral(": no visible focus on ") + describe(control));
            }
            press(forward);
            QWidget *now = QApplication::focusWidget();
            if (!now) {
                failures_.append(page + QStringLiteral(": the focus left the window after ") + describe(order.last()));
                return {};
            }
            if (now == start)
                return order;
            if (now == order.last()) {
                failures_.append(page + (forward ? QStringLiteral(": Tab") : QStringLiteral(": Shift+Tab"))
                                 + QStringLiteral(" is caught on ") + describe(now));
                return {};
            }
            order.append(now);
        }
        failures_.append(page + (forward ? QStringLiteral(": Tab") : QStringLiteral(": Shift+Tab"))
                         + QStringLiteral(" never came back to ") + describe(start));
        return {};
    }

    void expectRoundTrip(QWidget *page, const QString &name)
    {
        ASSERT_NE(page, nullptr) << name.toStdString();
        QList<QPointer<QWidget>> forward;
        QList<QPointer<QWidget>> backward;
        // A page may still rebuild part of itself while it is walked (cards
        // built again when their data arrive from the worker): a walk whose
        // controls went meanwhile says nothing of the keyboard's order, so
        // it is walked again once the page has settled.
        for (int attempt = 0;; ++attempt) {
            failures_.clear();
            QPointer<QWidget> start = firstStopOf(page);
            ASSERT_NE(start, nullptr) << name.toStdString() << ": nothing on the page takes the keyboard";
            forward = walkFrom(start, true, true, name);
            backward = start ? walkFrom(start, false, false, name) : QList<QPointer<QWidget>> {};
            const auto gone = [](const QPointer<QWidget> &control) { return control.isNull(); };
            const bool rebuilt = !start || std::any_of(forward.cbegin(), forward.cend(), gone)
                || std::any_of(backward.cbegin(), backward.cend(), gone);
            if (!rebuilt || attempt == 2)
                break;
            runUntilQuiet();
        }
        for (const QString &failure : std::as_const(failures_))
            ADD_FAILURE() << failure.toStdString();
        ASSERT_GT(forward.size(), 1) << name.toStdString();
        for (const QPointer<QWidget> &control : backward) {
            EXPECT_TRUE(forward.contains(control))
                << name.toStdString() << ": Shift+Tab reaches " << describe(control).toStdString() << ", Tab does not";
        }
        for (const QPointer<QWidget> &control : forward) {
            EXPECT_TRUE(backward.contains(control))
                << name.toStdString() << ": Tab reaches " << describe(control).toStdString() << ", Shift+Tab does not";
        }
        ASSERT_EQ(backward.size(), forward.size()) << name.toStdString();
        for (int index = 1; index < forward.size(); ++index) {
            EXPECT_EQ(backward.at(index).data(), forward.at(forward.size() - index).data())
                << name.toStdString() << ": Shift+Tab stop " << index << " is "
                << describe(backward.at(index)).toStdString() << ", Tab's reversed order has "
                << describe(forward.at(forward.size() - index)).toStdString();
        }
    }

    QStringList failures_;

    QWidget *shownMainPage(Shell::AppPage page)
    {
        auto *stack = app->findChild<QStackedWidget *>(QStringLiteral("HomePages"));
        if (!stack)
            return nullptr;
        if (HomeShellController::find()->currentPage.get() != page) {
            const QWidget *before = stack->currentWidget();
            HomeShellController::goToTab(page);
            if (!processEventsUntil([stack, before] { return stack->currentWidget() != before; }))
                return nullptr;
        }
        drainEvents();
        return stack->currentWidget();
    }
};

TEST_P(FocusWalkScreenTest, TabGoesRoundEveryMainPageAndShiftTabGoesBack)
{
    const std::pair<Shell::AppPage, const char *> pages[] = {
        {Shell::AppPage::overview, "overview"},
        {Shell::AppPage::cash, "cash"},
        {Shell::AppPage::statistics, "statistics"},
        {Shell::AppPage::chart, "chart"},
        {Shell::AppPage::more, "more"},
        {Shell::AppPage::setting, "setting"},
    };
    for (const auto &[page, name] : pages)
        expectRoundTrip(shownMainPage(page), QString::fromLatin1(name));
}

TEST_P(FocusWalkScreenTest, TabGoesRoundEverySettingsPageAndShiftTabGoesBack)
{
    // The deployment's contact settings, so the contact page has its rows.
    ScopedAppSettings settings({{"backup_file_password", AppSettings::instance().backupFilePassword()},
                                {"contact_email", QStringLiteral("help@pimo.example")},
                                {"website_url", QStringLiteral("https://pimo.example/")}});
    const std::pair<SettingEntry, const char *> entries[] = {
        {SettingEntry::backup, "backup"}, {SettingEntry::exportBills, "export"}, {SettingEntry::security, "security"},
        {SettingEntry::other, "other"},   {SettingEntry::contact, "contact"},    {SettingEntry::about, "about"},
        {SettingEntry::billMore, "more"},
    };
    for (const auto &[entry, name] : entries) {
        awaitTask(HomeShellController::goToSettingEntry(entry));
        auto *page = visibleChild<SettingPage>(app.get());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(processEventsUntil([page, entry = entry] { return page->selectedEntry() == entry; }));
        drainEvents();
        expectRoundTrip(page->content(), QStringLiteral("settings-") + QString::fromLatin1(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, FocusWalkScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("Dark") : std::string("Light");
                         });

} // namespace
