// The page kit's pieces follow a theme change made while they are shown, and
// clearLayout leaves nothing of a rebuilt section on screen.
#include "app/app_theme.h"
#include "app/zy_context_extensions.h"
#include "support/test_environment.h"
#include "support/wheel_scroll.h"
#include "widgets/page_kit/page_kit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace {

// Runs every case under a theme of its own choosing. AppTheme asks the provider for inputs_ at a
// refresh, so a test can either call use() or change one field of inputs_ and refresh by itself.
class PageKitTest : public ::testing::Test
{
protected:
    void use(ThemeInputs::Appearance appearance)
    {
        inputs_ = ThemeInputs {QColor::fromRgba(0xFFFFA000), appearance, false, {}, {}};
        AppTheme::instance().setInputsProvider([this] { return inputs_; });
        AppTheme::instance().refreshThemeForAppSettingMode();
    }
    void TearDown() override
    {
        // The provider holds this fixture, which is destroyed after the test, so it has to be
        // taken out. The refresh afterwards drops the theme built from its inputs.
        AppTheme::instance().setInputsProvider({});
        AppTheme::instance().refreshThemeForAppSettingMode();
    }
    ThemeInputs inputs_;
};

TEST_F(PageKitTest, TextRolesKeepTheirSizesAndReadTheirColoursAgainOnAThemeChange)
{
    use(ThemeInputs::Appearance::light);
    struct Case
    {
        PageKit::TextRole role;
        int pixels;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {PageKit::TextRole::Title, 18, QFont::Medium},  {PageKit::TextRole::Heading, 15, QFont::Medium},
        {PageKit::TextRole::Body, 14, QFont::Normal},   {PageKit::TextRole::Caption, 12, QFont::Normal},
        {PageKit::TextRole::Number, 14, QFont::Normal}, {PageKit::TextRole::Amount, 16, QFont::Medium},
    };
    for (const Case &c : cases) {
        // The text carries tags on purpose, so that the plain-text check below has something that
        // could be taken for markup.
        std::unique_ptr<QLabel> label(PageKit::text(QStringLiteral("<b>12.50</b>"), c.role));
        EXPECT_EQ(label->font().pixelSize(), c.pixels);
        EXPECT_EQ(label->font().weight(), c.weight);
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << "outside text is never read as markup";
        const QColor light = label->palette().color(QPalette::WindowText);
        // The label is not rebuilt: the colour read next is what the existing label changed to by
        // itself.
        use(ThemeInputs::Appearance::dark);
        const QColor dark = label->palette().color(QPalette::WindowText);
        EXPECT_NE(dark, light);
        EXPECT_GT(dark.lightness(), light.lightness()) << "light text on the dark page";
        // Back to light, because the next case reads its light colour first.
        use(ThemeInputs::Appearance::light);
    }

    // A page's own look: points, a fixed colour, the name tests find it by.
    PageKit::TextLook own = PageKit::look(PageKit::TextRole::Body, 13.5, QFont::DemiBold, QColor(Qt::red));
    // A font's pixel size is a whole number; 13.5 can be kept only as a point size.
    own.inPoints = true;
    own.name = QStringLiteral("ownLook");
    std::unique_ptr<QLabel> label(PageKit::text(QStringLiteral("x"), own));
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 13.5);
    EXPECT_EQ(label->font().weight(), QFont::DemiBold);
    EXPECT_EQ(label->objectName(), QStringLiteral("ownLook"));
    use(ThemeInputs::Appearance::dark);
    // A fixed colour does not follow the theme, so red is still red on the dark page.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(PageKitTest, ABadgeIsTintedAgainWhenTheTintChanges)
{
    use(ThemeInputs::Appearance::light);
    // The badge gets the colour function, not a colour, which lets it ask again when the theme
    // changes.
    std::unique_ptr<QLabel> tag(PageKit::badge(QStringLiteral("已卖出"), ZyContextExtensions::tintColor));
    const QString before = tag->styleSheet();
    EXPECT_TRUE(before.contains(ZyContextExtensions::tintColor(tag.get()).name(QColor::HexArgb)));
    // Changes the tint alone, leaving the appearance and the provider that use() installed. The
    // sheet must then contain "#ff2196f3".
    inputs_.tint = QColor::fromRgba(0xFF2196F3);
    AppTheme::instance().refreshThemeForAppSettingMode();
    EXPECT_NE(tag->styleSheet(), before);
    EXPECT_TRUE(tag->styleSheet().contains(QColor::fromRgba(0xFF2196F3).name(QColor::HexArgb)))
        << tag->styleSheet().toStdString();
}

// A text coloured through a style sheet still shows its colour inside a styled
// parent whose sheet colours every label; one without a size of its own takes
// the font of the parent it is put in.
TEST_F(PageKitTest, AKeptFontAndASheetColourHoldInsideAStyledParent)
{
    use(ThemeInputs::Appearance::light);
    QWidget parent;
    // This green reaches every label inside the parent, and so competes with the red both labels
    // ask for.
    parent.setStyleSheet(QStringLiteral("QLabel { color: #ff00ff00; }"));
    auto *row = new QVBoxLayout(&parent);
    QLabel *sheet
        = PageKit::text(QStringLiteral("x"),
                        PageKit::TextLook {.size = 0, .weight = -1, .color = QColor(Qt::red), .colorBySheet = true});
    QLabel *palette
        = PageKit::text(QStringLiteral("y"), PageKit::TextLook {.size = 0, .weight = -1, .color = QColor(Qt::red)});
    row->addWidget(sheet);
    row->addWidget(palette);
    // Nothing here is shown, and Qt applies style sheets to a widget's palette when it is
    // polished, so polishing is forced before the colours are read.
    parent.ensurePolished();
    sheet->ensurePolished();
    palette->ensurePolished();
    // The label's own sheet takes precedence over the one inherited from the parent.
    EXPECT_EQ(sheet->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_NE(palette->palette().color(QPalette::WindowText), QColor(Qt::red))
        << "the parent's sheet wins over a palette";

    // Without a size or weight of its own the text takes its parent's font.
    QWidget button;
    QFont big = button.font();
    big.setPixelSize(23);
    big.setWeight(QFont::Bold);
    button.setFont(big);
    QLabel *kept = PageKit::text(QStringLiteral("k"), PageKit::TextLook {.size = 0, .weight = -1});
    // The label is given its parent after it has been styled. Qt passes a parent's font on only
    // for the attributes the child has not set, so 23 and bold arrive because the look left both
    // open.
    kept->setParent(&button);
    EXPECT_EQ(kept->font().pixelSize(), 23);
    EXPECT_EQ(kept->font().weight(), QFont::Bold);

    // A theme role through the sheet is read again on a change.
    std::unique_ptr<QLabel> themed(PageKit::text(
        QStringLiteral("z"), PageKit::TextLook {.color = ZyContextExtensions::color87, .colorBySheet = true}));
    // The colour is written into the sheet's text, so a theme change has to produce a different
    // sheet.
    const QString light = themed->styleSheet();
    use(ThemeInputs::Appearance::dark);
    EXPECT_NE(themed->styleSheet(), light);
}

// A wrapped text measured at its column's width asks for the height of all its
// lines before any layout has given it a width.
TEST_F(PageKitTest, AWrappedTextMeasuredAtAWidthTakesTheHeightOfAllItsLines)
{
    const QString words = QStringLiteral("word ").repeated(60);
    std::unique_ptr<QLabel> measured(
        PageKit::text(words, PageKit::TextLook {.size = 12, .wrap = true, .wrapWidth = 100}));
    std::unique_ptr<QLabel> plain(PageKit::text(words, PageKit::TextLook {.size = 12, .wrap = true}));
    const int line = measured->fontMetrics().height();
    // Sixty words at 100 pixels need many lines; how many depends on the font, so the bound of
    // five is kept loose.
    EXPECT_GT(measured->minimumHeight(), 5 * line);
    // Without a wrapWidth there is nothing to measure against, and no minimum height is set.
    EXPECT_EQ(plain->minimumHeight(), 0);
}

TEST_F(PageKitTest, ClearLayoutHidesEveryWidgetAtOnceNestedRowsIncluded)
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    // A QPointer turns null when its label is destroyed, which lets the test tell a hidden label
    // from a deleted one.
    QPointer<QLabel> top = PageKit::text(QStringLiteral("a"), PageKit::TextRole::Body);
    column->addWidget(top);
    auto *row = new QHBoxLayout;
    QPointer<QLabel> inner = PageKit::text(QStringLiteral("b"), PageKit::TextRole::Caption);
    row->addWidget(inner);
    column->addLayout(row);
    column->addStretch();
    page.show();
    // Guards the checks below: a label that was never visible would pass them without clearLayout
    // doing anything.
    ASSERT_TRUE(top->isVisible());

    PageKit::clearLayout(column);
    EXPECT_EQ(column->count(), 0);
    ASSERT_TRUE(top && inner) << "deleted later, not under a caller's feet";
    EXPECT_FALSE(top->isVisible());
    EXPECT_FALSE(inner->isVisible());
    // The label has left the page too, so a search through the page's children no longer finds it.
    EXPECT_FALSE(page.isAncestorOf(top));
    // No event loop is running to carry out deleteLater(), so the deferred deletions are delivered
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!top && !inner);
    // A null layout is accepted.
    PageKit::clearLayout(nullptr);
}

TEST_F(PageKitTest, ClearLayoutKeepsTheWidgetsItIsToldToKeepShownOnTheirParent)
{
    QWidget page;
    auto *column = new QVBoxLayout(&page);
    QPointer<QLabel> kept = PageKit::text(QStringLiteral("kept"), PageKit::TextRole::Body);
    QPointer<QLabel> gone = PageKit::text(QStringLiteral("gone"), PageKit::TextRole::Body);
    column->addWidget(gone);
    auto *row = new QHBoxLayout;
    QPointer<QLabel> keptInner = PageKit::text(QStringLiteral("kept inner"), PageKit::TextRole::Caption);
    row->addWidget(keptInner);
    column->addLayout(row);
    column->addWidget(kept);
    page.show();

    // One kept label sits in the column and the other in a nested row, so the list has to be
    // honoured at both depths.
    PageKit::clearLayout(column, {kept.data(), keptInner.data()});
    EXPECT_EQ(column->count(), 0);
    // Kept means kept on the page, not in the layout: the caller has to add the widget again to
    // have it placed.
    EXPECT_EQ(column->indexOf(kept.data()), -1);
    EXPECT_FALSE(gone->isVisible());
    // Runs the pending deletions first, so that the loop below proves the kept labels were not
    // scheduled as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(gone);
    for (QLabel *label : {kept.data(), keptInner.data()}) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->parentWidget(), &page);
        EXPECT_TRUE(label->isVisible());
    }
    column->addWidget(kept);
    // The column was emptied, so the label returns as its first item.
    EXPECT_EQ(column->indexOf(kept.data()), 0);
}

TEST_F(PageKitTest, TheScrollingBodyAndTheCardHoldTheirColumn)
{
    QVBoxLayout *column = nullptr;
    // The column comes back through the first argument, while the area is returned and owns the
    // widget that the column lays out.
    std::unique_ptr<QScrollArea> body(PageKit::scrollingColumn(column, QMargins(8, 8, 8, 8), 6));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(body->widget()->layout(), column);
    EXPECT_EQ(column->contentsMargins(), QMargins(8, 8, 8, 8));
    EXPECT_EQ(body->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(body->widgetResizable());

    QVBoxLayout *inside = nullptr;
    ZyCard *card = PageKit::cardFrame(inside);
    // Adding the card to the column makes it a child of the area's widget, which then deletes it.
    column->addWidget(card);
    ASSERT_NE(inside, nullptr);
    inside->addWidget(PageKit::text(QStringLiteral("x"), PageKit::TextRole::Body));
    EXPECT_TRUE(card->isAncestorOf(inside->itemAt(0)->widget()));

    PageKit::SectionHeader header(QStringLiteral("账单详情"),
                                  PageKit::text(QStringLiteral("2"), PageKit::TextRole::Caption));
    EXPECT_EQ(header.title()->text(), QStringLiteral("账单详情"));
    // The row holds the title and the label passed in beside it.
    EXPECT_EQ(header.row()->count(), 2);
    EXPECT_EQ(header.height(), 40);

    std::unique_ptr<EmptyView> empty(PageKit::emptyState(QStringLiteral("暂无黄金")));
    EXPECT_EQ(empty->titleText(), QStringLiteral("暂无黄金"));
}

// Content wider than its area shows a sideways bar only where the page asked
// for sideways scrolling; a see-through body leaves the fills to what lies
// behind it, a plain one keeps them; and a body made empty takes the content
// a page puts in later and scrolls it by the wheel.
TEST_F(PageKitTest, AnAreaScrollsWideContentSidewaysOnlyWhereAsked)
{
    using PageKit::Sideways;
    // The two families differ in their defaults: scrollingBody clips wide content unless told to
    // scroll it sideways, and plainScroll scrolls it unless told to clip.
    const struct
    {
        const char *name;
        std::function<QScrollArea *(QWidget *)> make;
        bool barShown;
        bool seeThrough;
    } cases[] = {
        {"body", [](QWidget *content) { return PageKit::scrollingBody(content); }, false, true},
        {"body scrolled sideways", [](QWidget *content) { return PageKit::scrollingBody(content, Sideways::scrolled); },
         true, true},
        {"plain", [](QWidget *content) { return PageKit::plainScroll(content); }, true, false},
        {"plain clipped", [](QWidget *content) { return PageKit::plainScroll(content, Sideways::clipped); }, false,
         false},
        {"column scrolled sideways",
         [](QWidget *content) {
             // The local pointer is needed just long enough to add the content; the column itself
             // lives on in the returned area.
             QVBoxLayout *column = nullptr;
             QScrollArea *area = PageKit::scrollingColumn(column, {}, 0, Sideways::scrolled);
             column->addWidget(content);
             return area;
         },
         true, true},
    };
    for (const auto &c : cases) {
        auto *wide = new QWidget;
        // A resizable area may stretch or shrink its content, but not below this minimum. At 600
        // in an area 300 wide it must overflow.
        wide->setMinimumSize(600, 40);
        std::unique_ptr<QScrollArea> area(c.make(wide));
        area->resize(300, 200);
        area->show();
        // Lets the layout settle, since a scroll bar's visibility follows from it.
        QApplication::processEvents();
        EXPECT_EQ(area->horizontalScrollBar()->isVisible(), c.barShown) << c.name;
        // The viewport and the content widget fill separately, and either one alone would hide
        // what lies behind the area.
        EXPECT_EQ(area->viewport()->autoFillBackground(), !c.seeThrough) << c.name;
        EXPECT_EQ(area->widget()->autoFillBackground(), !c.seeThrough) << c.name;
    }

    for (const bool seeThrough : {true, false}) {
        std::unique_ptr<QScrollArea> area(seeThrough ? PageKit::scrollingBody(nullptr)
                                                     : PageKit::plainScroll(nullptr, Sideways::clipped));
        EXPECT_EQ(area->widget(), nullptr);
        auto *tall = new QWidget;
        tall->setMinimumHeight(1000);
        // The area takes ownership of the widget here, and the scrolling set up earlier has to
        // work for it too.
        area->setWidget(tall);
        area->resize(300, 200);
        area->show();
        QApplication::processEvents();
        wheelOver(area.get(), 2);
        // Content 1000 high in an area of 200 leaves room to scroll, so a wheel turn that arrives
        // must move the bar off 0.
        EXPECT_GT(area->verticalScrollBar()->value(), 0) << seeThrough;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << seeThrough;
    }
}

// A page that only resizes the text of a label it made bold and wrapping
// keeps both.
TEST_F(PageKitTest, RestylingTheSizeKeepsALabelsWeightAndWrap)
{
    std::unique_ptr<QLabel> label(
        PageKit::text(QStringLiteral("月收入 0.00"), PageKit::TextLook {.size = 12, .weight = QFont::DemiBold}));
    label->setWordWrap(true);
    // The second look names neither a weight nor wrapping, so style() has to leave the label's
    // bold weight and the wrap set by hand alone and change 12 to 11.
    PageKit::style(label.get(), PageKit::TextLook {.size = 11, .weight = -1});
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_EQ(label->font().weight(), QFont::DemiBold);
    EXPECT_TRUE(label->wordWrap());
}

} // namespace
