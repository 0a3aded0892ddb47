// What a widget takes from the theme follows a change made while it is shown,
// and ends up as it would be on a widget built after the change.
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "core/managers/font_manager.h"
#include "support/test_environment.h"
#include "widgets/auto_size_label.h"
#include "widgets/number_animation.h"
#include "widgets/sheet/credit_card_modify_amount_sheet.h"
#include "widgets/theme_follow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// Lets a test switch the theme in place and puts the application back afterwards. The font is
// saved as the fixture is built, before a test can call `use` and change it.
class ThemeFollowTest : public ::testing::Test
{
protected:
    void use(ThemeInputs::Appearance appearance, bool numberFont)
    {
        inputs_ = ThemeInputs {QColor::fromRgba(0xFFFFA000), appearance, numberFont, {}, {}};
        // The provider reads `inputs_` whenever it is called, so the new inputs are stored first
        // and the refresh comes last, when both are in place.
        AppTheme::instance().setInputsProvider([this] { return inputs_; });
        AppTheme::instance().refreshThemeForAppSettingMode();
    }
    void TearDown() override
    {
        // The provider captured this fixture, so it is replaced before the fixture goes away. The
        // refresh then rebuilds the theme without the test's inputs, and the saved font is set
        // after it so that the refresh cannot override it.
        AppTheme::instance().setInputsProvider({});
        AppTheme::instance().refreshThemeForAppSettingMode();
        QApplication::setFont(font_);
    }
    ThemeInputs inputs_;
    QFont font_ = QApplication::font();
};

TEST_F(ThemeFollowTest, ARoleIsReadAgainOnEveryChangeAndARebuildComesOnceAfterIt)
{
    use(ThemeInputs::Appearance::light, true);
    QLabel label;
    // The function itself is passed, not a colour, so it can be called again for the label after
    // each change.
    ThemeFollow::setColor(&label, QPalette::WindowText, ZyContextExtensions::color87);
    int rebuilds = 0;
    ThemeFollow::rebuildOnChange(&label, [&rebuilds] { ++rebuilds; });
    const QColor light = label.palette().color(QPalette::WindowText);
    drainEvents();
    EXPECT_EQ(rebuilds, 0) << "registering builds nothing again";

    use(ThemeInputs::Appearance::dark, true);
    // The second change comes before the event loop has run, so both fall to the one rebuild
    // counted after draining. The colour does not wait for that: it is already right when `use`
    // returns.
    use(ThemeInputs::Appearance::dark, false);
    EXPECT_NE(label.palette().color(QPalette::WindowText), light);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), ZyContextExtensions::color87(&label));
    EXPECT_EQ(rebuilds, 0) << "never while the change is delivered";
    drainEvents();
    EXPECT_EQ(rebuilds, 1) << "once for changes in a row";

    // A colour the page set since by other means is its own.
    QPalette own = label.palette();
    // The label's palette no longer holds the colour that was set through the theme, and the next
    // change must leave it alone.
    own.setColor(QPalette::WindowText, Qt::magenta);
    label.setPalette(own);
    use(ThemeInputs::Appearance::light, false);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(Qt::magenta));
}

TEST_F(ThemeFollowTest, FiguresTakeTheNumberFontAsItIsSwitched)
{
    const QString builtIn = FontManager::instance().registeredFamily(QStringLiteral("num"));
    ASSERT_FALSE(builtIn.isEmpty());
    const QString figure = QStringLiteral("1,234,567.89");
    use(ThemeInputs::Appearance::light, true);
    QLabel label(figure);
    QFont pixels = label.font();
    pixels.setPixelSize(15);
    label.setFont(pixels);
    // Called after the pixel size is set: only the family may change from here on, so 15 has to
    // survive each switch.
    ThemeFollow::useNumberFont(&label);
    AutoSizeLabel shrinking(figure, QFont(), 18, 12);
    shrinking.useNumberFont();
    EXPECT_EQ(label.font().family(), builtIn);

    // The number font is on at this point, so going through false and then true makes each pass a
    // real switch, once away from the built-in family and once back.
    for (const bool numberFont : {false, true}) {
        SCOPED_TRACE(numberFont);
        use(ThemeInputs::Appearance::light, numberFont);
        EXPECT_EQ(label.font().family() == builtIn, numberFont);
        EXPECT_EQ(label.font().pixelSize(), 15) << "the size stays the label's";
        AutoSizeLabel fresh(figure, AppTheme::instance().numberStyle(), 18, 12);
        // The label that lived through the switch must ask for the same size as one built now with
        // the current number style.
        EXPECT_EQ(shrinking.sizeHint(), fresh.sizeHint());
    }
}

// An animated figure whose style leaves the family open takes it from its own
// font, so it follows the number font as a figure built after the switch has it.
TEST_F(ThemeFollowTest, AnAnimatedFigureAndATypedAmountFollowTheNumberFont)
{
    const QString builtIn = FontManager::instance().registeredFamily(QStringLiteral("num"));
    ASSERT_FALSE(builtIn.isEmpty());
    use(ThemeInputs::Appearance::light, true);
    TextStyleData style;
    style.size = 22;
    style.weight = 700;
    NumberAnimation total(std::chrono::milliseconds(500), style, 1234567.89);
    ThemeFollow::useNumberFont(&total);

    CreditCardModifyAmountSheet sheet(5000, 0);
    // The qualified call runs QWidget's own show, even if the sheet's class declares a function of
    // that name.
    sheet.QWidget::show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    drainEvents();
    // Keys are typed into whatever has the keyboard, so the window must be exposed and pending
    // events handled first; without a focused widget there would be nothing to send them to.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("42"));
    QLabel *value = sheet.valueLabel();
    ASSERT_EQ(value->text(), QStringLiteral("42"));

    for (const bool numberFont : {false, true}) {
        SCOPED_TRACE(numberFont);
        use(ThemeInputs::Appearance::light, numberFont);
        // The fresh figure names its family outright, while `total` leaves it open and takes it
        // from its font; equal size hints show that both ways lead to the same result.
        TextStyleData built = style;
        built.family = AppTheme::instance().numberStyleFamily();
        const NumberAnimation fresh(std::chrono::milliseconds(500), built, 1234567.89);
        EXPECT_EQ(total.sizeHint(), fresh.sizeHint());
        EXPECT_EQ(value->font().family() == builtIn, numberFont);
        EXPECT_EQ(value->font().pixelSize(), 28);
    }
}

} // namespace
