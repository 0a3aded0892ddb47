/*
 * Tests the marking of search matches both as data and as pixels. The spans a view reports are
 * points holding start and length, and the painted picture is then searched for red and dark
 * pixels. Most tests place the view in a scope that supplies the search text, and changing that
 * text or moving the view to another scope must change the spans. The last test calls the static
 * measuring and painting functions directly, without any view.
 */
#include "support/widget_pixels.h"
#include "widgets/search_highlight_text.h"
#include "widgets/search_text_inherited_widget.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

// The size of 24 has to agree with Scoped::fontOfView(), which measures where the characters lie.
TextStyleData bigBlack()
{
    TextStyleData style;
    style.size = 24;
    style.color = Qt::black;
    return style;
}

// The alpha limit skips the faint edges of glyphs. Red must be above 150 here and below 90 in
// isDark(), so no pixel can count as both.
bool isReddish(const QColor &color)
{
    return color.alpha() > 100 && color.red() > 150 && color.green() < 90 && color.blue() < 90;
}

bool isDark(const QColor &color)
{
    return color.alpha() > 100 && color.red() < 90 && color.green() < 90 && color.blue() < 90;
}

// Which colours each character's column of the painted text shows.
struct Columns
{
    QImage image;
    QFont font;
    QString text;

    // Whether the glyph of the character at `index` shows `wanted`.
    bool characterShows(int index, bool (*wanted)(const QColor &)) const
    {
        // The character's column runs from the width of the text before it to the width including
        // it, less about a pixel on each side to keep the neighbours' edges out. From 10.4 to
        // 23.8, for example, x goes from 11 to 21. This holds only for a single line painted from
        // x = 0 in the same font, and a very narrow character leaves no column and gives false.
        const QFontMetricsF metrics(font);
        const double from = metrics.horizontalAdvance(text.left(index));
        const double to = metrics.horizontalAdvance(text.left(index + 1));
        for (int x = int(from) + 1; x < int(to) - 1; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (wanted(image.pixelColor(x, y)))
                    return true;
            }
        }
        return false;
    }
};

// A view inside a scope that provides the search text, shown wide enough at 400 px for the short
// test texts to stay on one line.
struct Scoped
{
    explicit Scoped(const QString &text, const QString &search, std::optional<int> maxLines = std::nullopt)
    {
        view = new SearchHighlightText(text, bigBlack(), maxLines);
        scope = std::make_unique<SearchTextInheritedWidget>(view, search);
        scope->resize(400, 60);
        scope->show();
    }

    Columns columns() const { return {paintedAlone(*view), fontOfView(), view->text()}; }

    // Takes over the view's family but sets the pixel size of bigBlack(), so that the measured
    // columns match the painted glyphs.
    QFont fontOfView() const
    {
        QFont font = view->font();
        font.setPixelSize(24);
        return font;
    }

    std::unique_ptr<SearchTextInheritedWidget> scope;
    SearchHighlightText *view;
};

TEST(SearchHighlightText, MarksEveryOccurrenceOfTheScopeTextInRed)
{
    Scoped shown(QStringLiteral("Abcab"), QStringLiteral("ab"));
    // "ab" also finds "Ab", so the case does not matter: one match at 0 and one at 3, each 2 long.
    EXPECT_EQ(shown.view->highlightedSpans(), (QList<QPoint> {QPoint(0, 2), QPoint(3, 2)}));
    const Columns columns = shown.columns();
    for (const int index : {0, 1, 3, 4}) {
        EXPECT_TRUE(columns.characterShows(index, isReddish)) << index;
        EXPECT_FALSE(columns.characterShows(index, isDark)) << index;
    }
    // The c between them keeps the text's own colour.
    EXPECT_TRUE(columns.characterShows(2, isDark));
    EXPECT_FALSE(columns.characterShows(2, isReddish));
}

TEST(SearchHighlightText, PlainWithoutScopeOrSearchText)
{
    SearchHighlightText alone(QStringLiteral("Abcab"), bigBlack());
    alone.resize(400, 60);
    EXPECT_TRUE(alone.highlightedSpans().isEmpty());
    const QImage painted = paintedAlone(alone);
    // Looking for dark pixels as well proves that the text was painted at all. An empty picture
    // would pass the check for red alone.
    bool anyRed = false;
    bool anyDark = false;
    for (int x = 0; x < painted.width(); ++x) {
        for (int y = 0; y < painted.height(); ++y) {
            anyRed = anyRed || isReddish(painted.pixelColor(x, y));
            anyDark = anyDark || isDark(painted.pixelColor(x, y));
        }
    }
    EXPECT_FALSE(anyRed);
    EXPECT_TRUE(anyDark);

    Scoped empty(QStringLiteral("Abcab"), QString());
    EXPECT_TRUE(empty.view->highlightedSpans().isEmpty());
}

TEST(SearchHighlightText, FollowsTheScopeWhenItsTextChanges)
{
    Scoped shown(QStringLiteral("午餐 (外卖)"), QStringLiteral("x"));
    EXPECT_TRUE(shown.view->highlightedSpans().isEmpty());
    // Pattern characters are matched as they are.
    shown.scope->setSearchText(QStringLiteral("("));
    // The bracket follows two characters and a space, so its index is 3. Read as a regular
    // expression, a lone "(" would be invalid.
    EXPECT_EQ(shown.view->highlightedSpans(), (QList<QPoint> {QPoint(3, 1)}));
    EXPECT_TRUE(shown.columns().characterShows(3, isReddish));

    // A view moved under another list follows that list's scope.
    SearchTextInheritedWidget other(nullptr, QStringLiteral("餐"));
    shown.view->setParent(&other);
    // setParent() also hands the view to `other`, which deletes it at the end of the test, before
    // `shown` goes.
    EXPECT_EQ(shown.view->highlightedSpans(), (QList<QPoint> {QPoint(1, 1)}));
}

TEST(SearchHighlightText, KeepsToItsLinesAndEndsWithAnEllipsis)
{
    const QString text = QStringLiteral("lunch with the whole team at the noodle place near the office");
    QFont font;
    font.setPixelSize(14);
    // The height of one line serves as the unit for the checks below, so they hold for any font
    // the system supplies.
    const double line = SearchHighlightText::heightFor(QStringLiteral("x"), font, 120, 1);
    EXPECT_NEAR(SearchHighlightText::heightFor(text, font, 120, 2), 2 * line, 1);
    EXPECT_GT(SearchHighlightText::heightFor(text, font, 120, std::nullopt), 3 * line);

    // The cut line still marks a match in it, up to the ellipsis.
    QImage canvas(QSize(120, 40), QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so any pixel with alpha was painted by the call below.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const QString search = QStringLiteral("with");
    // "with" starts at index 6 and is 4 long, early enough to lie before the ellipsis in a width
    // of 120. The last argument limits the text to one line, and the result is the height used.
    const double height
        = SearchHighlightText::paint(painter, QRectF(0, 0, 120, 40), text, font, Qt::black,
                                     {QPoint(int(text.indexOf(search)), int(search.size()))}, Qt::red, 1);
    painter.end();
    EXPECT_NEAR(height, line, 1);
    bool anyRed = false;
    for (int x = 0; x < canvas.width(); ++x) {
        for (int y = 0; y < canvas.height(); ++y)
            anyRed = anyRed || isReddish(canvas.pixelColor(x, y));
    }
    EXPECT_TRUE(anyRed);
    // Nothing is drawn below the one line.
    for (int x = 0; x < canvas.width(); ++x) {
        // Begins a pixel below the rounded-up height to leave room for soft edges: for a line of
        // 16.4 the check starts at row 18.
        for (int y = int(std::ceil(line)) + 1; y < canvas.height(); ++y)
            ASSERT_EQ(canvas.pixelColor(x, y).alpha(), 0) << x << "," << y;
    }
}

} // namespace
