#include "screen/appearance_screen_test.h"

#include "app/pimo_app.h"

#include <QGuiApplication>

void AppearanceScreenTest::SetUp()
{
    MainWindowTest::SetUp();
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display (PIMO_TEST_PLATFORM=xcb, see scripts/test.sh)";
    useDarkProfile(GetParam());
}

QString AppearanceScreenTest::pictureName(const QString &what) const
{
    return what + (GetParam() ? QStringLiteral("-dark") : QStringLiteral("-light"))
        + QStringLiteral("-%1x").arg(app ? app->devicePixelRatioF() : 1.0);
}
