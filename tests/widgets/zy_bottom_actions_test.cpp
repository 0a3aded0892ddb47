/*
 * Lays out a bottom row with a confirm button and, beside it, a cancel button or a view of the
 * owner's, and checks widths, colours and clicks. Each test fills an options object, builds the
 * row from it and shows it at a fixed width before reading any geometry.
 */
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "support/click_sound_recorder.h"
#include "support/test_environment.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

// Takes the height from the row's own size hint, so the padding counts in it, and processes events
// so the layout has run before positions are read.
void showAt(ZyBottomActions &actions, int width)
{
    actions.resize(width, actions.sizeHint().height());
    actions.show();
    QApplication::processEvents();
}

TEST(ZyBottomActions, AloneTheConfirmButtonTakesTheWholeRow)
{
    // A null and an empty string must both mean no cancel button, though QString tells them apart.
    for (const QString &cancel : {QString(), QStringLiteral("")}) {
        ZyBottomActions::Options options;
        options.cancelText = cancel;
        ZyBottomActions actions(
            QStringLiteral("确定"), [] {}, options);
        showAt(actions, 360);
        EXPECT_EQ(actions.cancelButton(), nullptr);
        EXPECT_EQ(actions.leftPart(), nullptr);
        EXPECT_EQ(actions.confirmButton()->geometry(), QRect(8, 8, 360 - 16, ZyBottomActions::kButtonHeight));
        EXPECT_EQ(actions.height(), ZyBottomActions::kButtonHeight + 16);
    }
}

TEST(ZyBottomActions, CancelTakesItsNaturalWidthOrAnEqualShare)
{
    ZyBottomActions::Options natural;
    natural.cancelText = QStringLiteral("取消");
    natural.onCancel = [] {};
    ZyBottomActions compact(
        QStringLiteral("确定"), [] {}, natural);
    showAt(compact, 360);
    ZyCupertinoButton *cancel = compact.cancelButton();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->width(), cancel->sizeHint().width());
    // QRect::right() is one less than the real edge, hence the + 1; the 8 is the space between the
    // buttons.
    EXPECT_EQ(compact.confirmButton()->x(), cancel->geometry().right() + 1 + 8);
    EXPECT_EQ(compact.confirmButton()->geometry().right(), 360 - 8 - 1);

    ZyBottomActions::Options expand = natural;
    expand.expandCancel = true;
    ZyBottomActions shared(
        QStringLiteral("确定"), [] {}, expand);
    showAt(shared, 360);
    // Of 360, the padding takes 16 and the space between 8, leaving 168 each; one pixel is allowed
    // for rounding.
    EXPECT_NEAR(shared.cancelButton()->width(), shared.confirmButton()->width(), 1);
    EXPECT_EQ(shared.cancelButton()->height(), ZyBottomActions::kButtonHeight);
}

TEST(ZyBottomActions, ButtonsRunTheirActionsWithTheSoundAndAreDisabledWithoutThem)
{
    ClickSoundRecorder recorder;
    ZyBottomActions::Options options;
    options.cancelText = QStringLiteral("取消");
    // The actions write to the same list as the sounds, so the comparison below also proves that
    // each sound comes before its action.
    options.onCancel = [&] { recorder.events.append(QStringLiteral("cancel")); };
    ZyBottomActions actions(
        QStringLiteral("确定"), [&] { recorder.events.append(QStringLiteral("confirm")); }, options);
    showAt(actions, 360);
    QTest::mouseClick(actions.cancelButton(), Qt::LeftButton, {}, actions.cancelButton()->rect().center());
    QTest::mouseClick(actions.confirmButton(), Qt::LeftButton, {}, actions.confirmButton()->rect().center());
    EXPECT_EQ(recorder.events,
              QStringList({QStringLiteral("sound"), QStringLiteral("cancel"), QStringLiteral("sound"),
                           QStringLiteral("confirm")}));
    EXPECT_EQ(actions.confirmButton()->fillNow(), AppTheme::instance().tintColor());
    EXPECT_EQ(actions.cancelButton()->fillNow(), ZyContextExtensions::buttonBackground(&actions));

    // A text without an action still gives a button, but a disabled one; the empty confirm action
    // does the same.
    ZyBottomActions::Options noCancel;
    noCancel.cancelText = QStringLiteral("取消");
    ZyBottomActions inert(QStringLiteral("确定"), {}, noCancel);
    EXPECT_FALSE(inert.confirmButton()->isEnabled());
    EXPECT_FALSE(inert.cancelButton()->isEnabled());
    EXPECT_EQ(inert.confirmButton()->fillNow(), ZyCupertinoButton::defaultDisabledColor(&inert));
}

TEST(ZyBottomActions, AViewOfTheOwnerReplacesTheCancelButton)
{
    auto *total = new QLabel(QStringLiteral("合计 100"));
    ZyBottomActions::Options options;
    // Set along with the view on purpose: the view wins and no cancel button is made.
    options.cancelText = QStringLiteral("取消");
    options.left = total;
    BoxDecoration decoration;
    decoration.fill = Qt::red;
    // Square corners and no visible shadow, so the pixel near the corner shows the plain fill.
    decoration.radius = 0;
    decoration.shadowColor = Qt::transparent;
    options.decoration = decoration;
    options.padding = QMargins(12, 4, 12, 4);
    ZyBottomActions actions(
        QStringLiteral("去支付"), [] {}, options);
    showAt(actions, 360);
    EXPECT_EQ(actions.cancelButton(), nullptr);
    EXPECT_EQ(actions.leftPart(), total);
    EXPECT_EQ(total->x(), 12);
    EXPECT_EQ(actions.confirmButton()->x(), total->geometry().right() + 1 + 8);
    // (2, 2) lies within the padding of 12 and 4, where no child can cover the background.
    EXPECT_EQ(actions.grab().toImage().pixelColor(2, 2), QColor(Qt::red));
}

} // namespace
