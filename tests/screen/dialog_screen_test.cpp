// The dialogs, sheets and pop-ups as the X server shows them: each is opened
// in the main window on a real display, and what the screen holds where its
// box lies must be what the box paints, not the page beneath.
#include "screen/appearance_screen_test.h"
#include "screen/screen_grab.h"

#include "app/pimo_app.h"
#include "core/db/app_database.h"
#include "core/db/beans/bill_bean.h"
#include "core/db/daos/cash_dao.h"
#include "core/db/db.h"
#include "core/managers/bill_type_manager.h"
#include "core/managers/cash_manager.h"
#include "features/functions/home_edit/home_edit_page.h"
#include "features/functions/theme_share/theme_share_apply_dialog.h"
#include "features/functions/theme_share/theme_share_type_conflict_dialog.h"
#include "features/home/app_page.h"
#include "features/home/cash/cash_page.h"
#include "features/home/cash/cash_stats_page.h"
#include "features/home/home_shell_controller.h"
#include "support/await_task.h"
#include "support/bill_fixture.h"
#include "support/dictionary_builders.h"
#include "support/main_window_test.h"
#include "support/test_environment.h"
#include "widgets/dialogs/number_dialog.h"
#include "widgets/dialogs/number_dialog_widget.h"
#include "widgets/dialogs/zy_dialog_route.h"
#include "widgets/dialogs/zy_popup_layer.h"
#include "widgets/focus_node.h"
#include "widgets/pull_down_menu.h"
#include "widgets/sheet/bill_detail_sheet.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/zy_bottom_sheet.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

// `beneath` as it shows under a barrier of `barrier`.
QImage underBarrier(QImage beneath, const QColor &barrier)
{
    // A fully transparent barrier has an alpha of 0 and gives the page back unchanged, which the
    // pull-down menu's check relies on.
    const double alpha = barrier.alphaF();
    for (int y = 0; y < beneath.height(); ++y) {
        // The cast reads each pixel as four bytes, so the image must be in a 32-bit format such as
        // RGB32. As `beneath` is taken by value, writing to its scan lines detaches it and leaves
        // the caller's picture as it was.
        auto *row = reinterpret_cast<QRgb *>(beneath.scanLine(y));
        for (int x = 0; x < beneath.width(); ++x) {
            const QRgb p = row[x];
            // Plain linear blending, cut down to a whole number: a channel of 200 under a black
            // barrier of alpha 0.5 becomes 200 * 0.5 + 0 * 0.5 = 100.
            const auto mix = [alpha](int below, int above) { return int(below * (1 - alpha) + above * alpha); };
            row[x] = qRgb(mix(qRed(p), barrier.red()), mix(qGreen(p), barrier.green()), mix(qBlue(p), barrier.blue()));
        }
    }
    return beneath;
}

// A content of the plain kinds: a scroll area with a filled viewport, the
// opaque part that the window once left unpainted.
QWidget *plainContent(const QString &text)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *scroll = new QScrollArea;
    // The label grows with the viewport but keeps its minimum of 300 by 240, so the fill covers
    // the whole viewport whatever size the box takes.
    scroll->setWidgetResizable(true);
    auto *inner = new QLabel(text);
    inner->setMinimumSize(300, 240);
    inner->setAlignment(Qt::AlignCenter);
    // A colour of its own, which no page beneath shows.
    QPalette fill = inner->palette();
    fill.setColor(QPalette::Window, QColor(0x3F, 0x51, 0xB5));
    inner->setPalette(fill);
    // The label fills its background with the palette's Window colour only while this is on; the
    // palette alone would change nothing on screen.
    inner->setAutoFillBackground(true);
    scroll->setWidget(inner);
    column->addWidget(scroll);
    column->addWidget(new QPushButton(QStringLiteral("OK")));
    return content;
}

// The fixture compares three pictures: the window as the display holds it, the window as its
// widgets paint it, and the page as it would look through the barrier. A test calls openWindow()
// before it opens any box, since the third picture is made from the page as it was then. Rows that
// a test needs in the database go in before that call too, so the page does not change behind the
// box.
class DialogScreenTest : public AppearanceScreenTest
{
protected:
    void openWindow()
    {
        openMainWindow();
        beneath_ = grabShownWindow(app.get());
    }


    ZyDialogHost *host() const { return ZyDialogHost::of(app.get(), false); }

    // Waits until exactly `count` routes are open and the top one has settled, since a box still
    // moving would not match a picture taken a moment later. The count is looked at again after
    // the wait, so a dialog that never opened gives null.
    ZyDialogRoute *settledTop(int count = 1) const
    {
        processEventsUntil([this, count] {
            return host() && host()->routes().size() == count && host()->top()->isSettled();
        });
        return host() && host()->routes().size() == count ? host()->top() : nullptr;
    }

    // The screen where `view` lies against what the window paints there.
    void expectShown(QWidget *view, const QColor &barrier, const QString &what)
    {
        expectShownAt(QRect(view->mapTo(app.get(), QPoint(0, 0)), view->size()), barrier, what);
    }

    // The same for `box` in the window's coordinates.
    void expectShownAt(const QRect &box, const QColor &barrier, const QString &what)
    {
        // The two grabs differ in their source: grabShownWindow() gives what the display holds,
        // while QWidget::grab() has the widgets paint themselves into a pixmap without looking at
        // the screen. A region painted by the widgets but never brought to the display therefore
        // shows up as a difference.
        const QImage shown = grabShownWindow(app.get());
        const QImage painted = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage seeThrough = underBarrier(beneath_, barrier);
        // In from the rounded corners and the shadow.
        const QRect area = deviceRect(shown, app.get(), box, 12);
        // A box too small for the inset of 12 leaves no pixels to compare, and the shares below
        // would then say nothing.
        ASSERT_FALSE(area.isEmpty()) << what.toStdString();
        // `wrong` is the share of pixels where the screen departs from the painting. If a viewport
        // covering 60% of the box were left showing the page, it would come to about 0.6, far over
        // the limit of 0.02.
        const double wrong = differingShare(shown, painted, area);
        // `own` keeps the first check from passing emptily: a box that paints nothing of its own
        // would match the screen perfectly, yet here it would differ from the dimmed page by
        // almost nothing and fall below 0.3.
        const double own = differingShare(painted, seeThrough, area);
        if (wrong > 0.02 || own < 0.3) {
            keepPicture(shown, pictureName(what) + QStringLiteral("-shown"));
            keepPicture(painted, pictureName(what) + QStringLiteral("-painted"));
        }
        EXPECT_LT(wrong, 0.02) << what.toStdString() << ": the screen differs from what the box paints";
        EXPECT_GT(own, 0.3) << what.toStdString() << ": the box paints what the page beneath shows";
    }

    // `count` is the number of routes expected to be open at once; only the top one is compared,
    // against the colour of its own barrier.
    void expectTopDialogShown(const QString &what, int count = 1)
    {
        ZyDialogRoute *route = settledTop(count);
        ASSERT_NE(route, nullptr) << what.toStdString() << " did not open";
        expectShown(route->frame(), route->barrierColor(), what);
    }

    // The page with no box over it, grabbed once by openWindow() and used for every box that the
    // test opens afterwards.
    QImage beneath_;
};

TEST_P(DialogScreenTest, BillDetailSheetPaintsItsContent)
{
    BillBean bill;
    bill.amount = 25;
    bill.remark = QStringLiteral("午饭");
    const qint64 rid = saveBill(bill);
    openWindow();
    // The task is held but not awaited, because the checks need the sheet to stay open.
    QCoro::Task<> shown = BillDetailSheet::show(app.get(), rid);
    expectTopDialogShown(QStringLiteral("bill-detail"));
}

TEST_P(DialogScreenTest, AccountChooserAddFormPaintsItsContent)
{
    openWindow();
    CashChooseSheet::Inputs inputs;
    inputs.bid = 1;
    QCoro::Task<std::optional<CashBean>> choosing = CashChooseSheet::show(app.get(), inputs);
    ZyDialogRoute *chooser = settledTop();
    ASSERT_NE(chooser, nullptr);
    expectShown(chooser->frame(), chooser->barrierColor(), QStringLiteral("account-chooser"));
    auto *add = chooser->findChild<QWidget *>(QStringLiteral("CashChooseSheetAdd"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    // The wait is for a top route other than the chooser, not for a count of two, so it holds
    // whether the form lies over the chooser or takes its place.
    ASSERT_TRUE(processEventsUntil([this, chooser] {
        return host()->top() && host()->top() != chooser && host()->top()->isSettled();
    }));
    ZyDialogRoute *form = host()->top();
    expectShown(form->frame(), form->barrierColor(), QStringLiteral("account-add-form"));
}

TEST_P(DialogScreenTest, AccountStatisticsDialogPaintsItsContent)
{
    CashBean cash = DictionaryBuilders::makeCash(7);
    cash.name = QStringLiteral("钱包");
    DB::instance().database().dao<CashDao>().insertCash(cash);
    openWindow();
    QCoro::Task<> shown = CashStatsPage::show(app.get(), cash);
    expectTopDialogShown(QStringLiteral("account-statistics"));
}

TEST_P(DialogScreenTest, LayoutEditorPaintsItsContent)
{
    openWindow();
    QCoro::Task<> shown = HomeEditPage::show(app.get(), 1);
    expectTopDialogShown(QStringLiteral("layout-editor"));
}

TEST_P(DialogScreenTest, ThemeDialogsPaintTheirContent)
{
    openWindow();
    ThemeShareBean theme;
    theme.layout = HomeCardBean::defCards();
    theme.billTypes = QList<ThemeShareBillType> {
        {QStringLiteral("🍜餐饮"), true, std::nullopt, QStringLiteral("a"), QString(), 2}};
    // The nested braces make a JSON object with one key, not an array: nlohmann reads a list of
    // pairs that each start with a string as an object.
    theme.settings = nlohmann::ordered_json {{"app.floatAdd", false}};
    QCoro::Task<> applying = ThemeShareApplyDialog::show(theme, app.get());
    expectTopDialogShown(QStringLiteral("theme-apply"));
    keepPicture(grabShownWindow(app.get()), pictureName(QStringLiteral("theme-apply")));
    closeZyDialog(host()->top()->content());
    // The first dialog has to be gone before the second opens, as settledTop() waits for exactly
    // one route. The host may go along with its last route, so a null host counts as closed.
    processEventsUntil([this] { return !host() || host()->routes().isEmpty(); });

    QList<ThemeShareBillType> conflicts;
    QHash<QString, BillTypeBean> matches;
    for (const BillTypeBean &type : BillTypeManager::instance().types()) {
        // Takes the first four types that have an icon and no father; a type with no father set
        // counts as 0 and so as top level. Once four are held, the rest are passed over.
        if (type.fatherTid.value_or(0) > 0 || !type.icon || conflicts.size() == 4)
            continue;
        // The size before the append serves as the id, so the picked types get "0" to "3", and the
        // same id ties each conflict to its entry in `matches`.
        const QString id = QString::number(conflicts.size());
        conflicts.append({type.shortname(), true, std::nullopt, id, QString(), type.income.value_or(2)});
        matches.insert(id, type);
    }
    // With no types loaded the dialog would have nothing to list, and the comparison would not
    // test its rows.
    ASSERT_FALSE(conflicts.isEmpty());
    QCoro::Task<std::optional<QSet<QString>>> choosing
        = ThemeShareTypeConflictDialog::show(conflicts, matches, app.get());
    expectTopDialogShown(QStringLiteral("theme-conflicts"));
    keepPicture(grabShownWindow(app.get()), pictureName(QStringLiteral("theme-conflicts")));
}

TEST_P(DialogScreenTest, EveryKindOfDialogPaintsItsContent)
{
    openWindow();
    struct Kind
    {
        const char *name;
        // A function rather than a stored value, so each round builds its options afresh.
        std::function<ZyDialogOptions()> options;
    };
    const Kind kinds[] = {
        {"titled", [] {
             ZyDialogOptions options;
             options.title = QStringLiteral("标题");
             return options;
         }},
        {"bare", [] {
             ZyDialogOptions options;
             options.showHeader = false;
             return options;
         }},
        {"fullscreen", [] {
             ZyDialogOptions options;
             options.fullscreen = true;
             options.title = QStringLiteral("全屏");
             return options;
         }},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        QCoro::Task<std::optional<QVariant>> shown
            = showZyDialog(app.get(), plainContent(QString::fromLatin1(kind.name)), kind.options());
        expectTopDialogShown(QString::fromLatin1(kind.name));
        host()->top()->close(std::nullopt);
        // Waits until no route widget is left under the host, so that the next kind is again the
        // only one settledTop() counts.
        ASSERT_TRUE(processEventsUntil([this] { return host()->findChildren<ZyDialogRoute *>().isEmpty(); }));
    }

    QCoro::Task<std::optional<QVariant>> sheet
        = showZyBottomSheet([](QWidget *) { return plainContent(QStringLiteral("sheet")); });
    expectTopDialogShown(QStringLiteral("bottom-sheet"));
    host()->top()->close(std::nullopt);
    ASSERT_TRUE(processEventsUntil([this] { return host()->findChildren<ZyDialogRoute *>().isEmpty(); }));

    auto *anchor = app->findChild<QWidget *>(QStringLiteral("HomeTitleBar"));
    ASSERT_NE(anchor, nullptr);
    PullDownMenu *menu = PullDownMenu::open(anchor, [](PullDownMenu *) {
        return QList<QWidget *> {plainContent(QStringLiteral("menu"))};
    });
    ASSERT_NE(menu, nullptr);
    // The menu is followed through its popup layer, since settledTop() knows only of dialog
    // routes.
    ZyPopupLayer *layer = ZyPopupLayer::containing(menu);
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(processEventsUntil([layer] { return layer->isSettled(); }));
    // The card without the room for its shadow.
    const QRect card = menu->cardRect().translated(menu->mapTo(app.get(), QPoint(0, 0)));
    // The menu is compared with the page undimmed, hence the transparent barrier.
    expectShownAt(card, Qt::transparent, QStringLiteral("pull-down-menu"));
}

TEST_P(DialogScreenTest, TheNumberDialogShowsItsStartValueSelected)
{
    openWindow();
    NumberDialogRequest request;
    request.title = QStringLiteral("单价");
    request.placeholder = QStringLiteral("点击输入...");
    request.def = 15;
    QCoro::Task<std::optional<double>> asked = showNumberDialog(request);
    ZyDialogRoute *route = settledTop();
    ASSERT_NE(route, nullptr);
    auto *keypad = qobject_cast<NumberDialogWidget *>(route->content());
    ASSERT_NE(keypad, nullptr);
    // The keys below go to whichever widget has the focus, so the keypad must have it before the
    // first one is sent.
    ASSERT_TRUE(processEventsUntil([keypad] { return keypad->focusNode()->hasFocus(); }));
    ASSERT_TRUE(keypad->isEntrySelected());
    expectShown(route->frame(), route->barrierColor(), QStringLiteral("number-dialog-selected"));
    keepPicture(grabShownWindow(app.get()), pictureName(QStringLiteral("number-dialog-selected")));
    // The first key replaces the value.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_8);
    // Had the start value not been selected, the two keys would have been added to the 15 already
    // there instead of leaving 18 alone.
    EXPECT_EQ(keypad->entry().get(), QStringLiteral("18"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return confirms the entry, which lets the held task finish with its number. The task is
    // moved in because a QCoro task cannot be copied.
    EXPECT_EQ(awaitTask(std::move(asked)), std::optional<double>(18));
}

TEST_P(DialogScreenTest, EachKindTakesTheKeyboardAndGivesItBackWhenItCloses)
{
    BillBean bill;
    bill.amount = 9;
    const qint64 rid = saveBill(bill);
    openWindow();
    auto *opener = app->findChild<QWidget *>(QStringLiteral("RecordButton"));
    ASSERT_NE(opener, nullptr);
    struct Kind
    {
        const char *name;
        std::function<QCoro::Task<>()> open;
    };
    // Drops the dialog's result, so that all kinds share one task type. The captured `this` lives
    // in the lambda object and not in the coroutine's frame, so `dialog` must outlive every task
    // it starts; `options` comes by value and is kept in the frame.
    const auto dialog = [this](ZyDialogOptions options) -> QCoro::Task<> {
        co_await showZyDialog(app.get(), plainContent(QStringLiteral("keys")), std::move(options));
    };
    ZyDialogOptions titled;
    titled.title = QStringLiteral("标题");
    ZyDialogOptions bare;
    bare.showHeader = false;
    const Kind kinds[] = {
        {"titled", [&] { return dialog(titled); }},
        {"bare", [&] { return dialog(bare); }},
        {"bottom-sheet", []() -> QCoro::Task<> {
             co_await showZyBottomSheet([](QWidget *) { return plainContent(QStringLiteral("sheet")); });
         }},
        {"bill-detail", [this, rid] { return BillDetailSheet::show(app.get(), rid); }},
    };
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The focus is put on the opener anew in each round, so every kind has to give it back
        // itself and cannot pass on what the round before left behind.
        opener->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(processEventsUntil([opener] { return opener->hasFocus(); }));
        QCoro::Task<> shown = kind.open();
        ZyDialogRoute *route = settledTop();
        ASSERT_NE(route, nullptr);
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == route || route->isAncestorOf(focus)))
            << "the first key goes to " << (focus ? focus->metaObject()->className() : "nothing");
        // With no focus widget at all, Escape goes to the route itself, so the dialog can still
        // close and the remaining kinds still run.
        QTest::keyClick(focus ? focus : route, Qt::Key_Escape);
        ASSERT_TRUE(processEventsUntil([this] { return host()->findChildren<ZyDialogRoute *>().isEmpty(); }));
        EXPECT_TRUE(processEventsUntil([opener] { return opener->hasFocus(); }))
            << "the keyboard is at " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

TEST_P(DialogScreenTest, AccountSidePageTakesTheKeyboardAndEscapeClosesIt)
{
    CashBean cash = DictionaryBuilders::makeCash(1);
    cash.name = QStringLiteral("钱包");
    cash.amount = 10;
    cash.sort = 1;
    DB::instance().database().dao<CashDao>().insertCash(cash);
    openWindow();
    HomeShellController::goToTab(Shell::AppPage::cash);
    QWidget *row = nullptr;
    ASSERT_TRUE(processEventsUntil([this, &row] {
        // The row may be built only after the tab has changed, so it is looked up again on each
        // pass of the wait.
        row = app->findChild<QWidget *>(QStringLiteral("CashRow_1"));
        return row && row->isVisible();
    }));
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Return);
    CashPage *page = nullptr;
    ASSERT_TRUE(processEventsUntil([this, &page] {
        page = app->findChild<CashPage *>();
        return page && page->isVisible();
    }));
    // The page can be visible before the focus has moved into it, so pending events are run before
    // the focus is read.
    drainEvents();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus && (focus == page || page->isAncestorOf(focus)))
        << "the keyboard is at " << (focus ? focus->metaObject()->className() : "nothing");
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([this] {
        // Looked up afresh instead of through `page`, which may point to a deleted widget by now.
        // A page that is gone and one that is merely hidden both count as closed.
        const CashPage *open = app->findChild<CashPage *>();
        return !open || !open->isVisible();
    }));
    // The window's own focus widget: whether the X server still counts the
    // window active when the side page goes is not the window's to decide.
    EXPECT_TRUE(processEventsUntil([row] { return row->window()->focusWidget() == row; }))
        << "the window's focus is at "
        << (row->window()->focusWidget() ? row->window()->focusWidget()->metaObject()->className() : "nothing");
}

// Each test runs twice, with false named "light" and true named "dark", so a failing run can be
// told by its suffix, as in ThemeDialogsPaintTheirContent/dark.
INSTANTIATE_TEST_SUITE_P(Themes, DialogScreenTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

} // namespace
