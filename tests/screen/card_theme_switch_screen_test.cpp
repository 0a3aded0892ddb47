// A card on the open page when the title bar's switch turns the window dark:
// its edge steps one point in and takes the dark outline, and everything just
// inside that outline (the rows that run from edge to edge, the dividers)
// must be the dark card's, not a light pixel left over from the light page.
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/zy_card.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

bool isLight(QRgb pixel)
{
    return qRed(pixel) > 160 && qGreen(pixel) > 160 && qBlue(pixel) > 160;
}

class CardThemeSwitchScreenTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
        useDarkProfile(false);
    }
};

TEST_F(CardThemeSwitchScreenTest, CalendarCardHasNoLightPixelInsideItsOutlineAfterTurningDark)
{
    openMainWindow();
    ZyCard *card = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        card = app->findChild<ZyCard *>(QStringLiteral("calendarCard"));
        return card && card->isVisible();
    }));
    clickThemeSwitch(app.get());
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(card->decoration().border.isValid());

    // The one-point dividers that run across the card's body.
    QList<QWidget *> dividers;
    for (QWidget *widget : card->child()->findChildren<QWidget *>()) {
        if (widget->isVisible() && widget->height() == 1 && widget->autoFillBackground())
            dividers.append(widget);
    }
    ASSERT_EQ(dividers.size(), 2);

    const QRect outlined(card->mapTo(app.get(), card->cardRect().topLeft()), card->cardRect().size());
    // The outline's sides and the columns just inside them, clear of the
    // rounded corners, and the dividers' rows from outline to outline.
    const int corner = int(ZyCard::kDefaultRadius);
    const int top = outlined.top() + corner;
    const int height = outlined.height() - 2 * corner;
    const QList<int> outlineColumns {outlined.left(), outlined.right()};
    const QList<int> innerColumns {outlined.left() + 1, outlined.right() - 1};
    QList<QRect> innerRows;
    for (QWidget *divider : dividers)
        innerRows.append(
            QRect(outlined.left() + 1, divider->mapTo(app.get(), QPoint(0, 0)).y(), outlined.width() - 2, 1));

    // What the display shows after a full repaint, and what the window paints itself.
    app->repaint();
    const QList<std::pair<QString, QImage>> pictures {
        {QStringLiteral("shown"), grabShownWindow(app.get())},
        {QStringLiteral("painted"), app->grab().toImage().convertToFormat(QImage::Format_RGB32)}};
    for (const auto &taken : pictures) {
        const QString &name = taken.first;
        const QImage &picture = taken.second;
        SCOPED_TRACE(name.toStdString());
        int faults = 0;
        auto report = [&](const QPoint &at, const char *what) {
            const QRgb pixel = picture.pixel(at);
            if (++faults <= 8)
                ADD_FAILURE() << what << " at " << at.x() << "," << at.y() << ": " << qRed(pixel) << ","
                              << qGreen(pixel) << "," << qBlue(pixel);
        };
        QList<QRect> inside = innerRows;
        for (const int x : innerColumns)
            inside.append(QRect(x, top, 1, height));
        for (const QRect &logical : inside) {
            const QRect area = deviceRect(picture, app.get(), logical);
            ASSERT_FALSE(area.isEmpty());
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (isLight(picture.pixel(x, y)))
                        report({x, y}, "light pixel");
                }
            }
        }
        // The outline runs unbroken down each side: nothing inside paints over it.
        for (const int x : outlineColumns) {
            const QRect area = deviceRect(picture, app.get(), QRect(x, top, 1, height));
            ASSERT_FALSE(area.isEmpty());
            const QRgb outline = picture.pixel(area.topLeft());
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int dx = area.left(); dx <= area.right(); ++dx) {
                    if (picture.pixel(dx, y) != outline)
                        report({dx, y}, "outline broken");
                }
            }
        }
        if (faults > 0)
            keepPicture(picture.copy(deviceRect(picture, app.get(), outlined.adjusted(-4, -4, 4, 4))),
                        QStringLiteral("calendar-card-dark-switch-") + name);
    }
}

} // namespace
