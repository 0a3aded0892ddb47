#pragma once

#include <QCoro/QCoroTask>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ColorfulTabBar;
class GroupDetailHeader;
class QLabel;
class QPainter;
class TabController;
class ZyImage;
struct TabItem;

// The desktop font-scale setting, 1 when unset.
double desktopFontScale();

// What the contact and merchant pages share around their header: the
// telephone link (the trimmed number as the path of a "tel" URL, handed to
// the desktop's URL facility, never to a shell; false when it was not
// taken), the floating button's corner, the way back, and the dialog they
// show in outside a responsive layout.
namespace GroupDetailPages {
bool launchTelephone(const QString &phone);
QCoro::Task<> showAsDialog(QWidget *context, QWidget *page);
// A painted list's rounded card, filled in the appearance's card colour;
// the painter comes back antialiased.
void paintListCard(QPainter &painter, const QWidget *list);
// A tab's list in the page's side margins, the spare height below it.
QWidget *listBox(QWidget *list);
// The card that stands for an empty list.
QWidget *emptyCard();
} // namespace GroupDetailPages

// The frame of a contact's or merchant's page: the way back (the caller's,
// else leaving the route), Escape going back, the floating button kept in
// the lower corner, and the tabs in the page's theme colour.
class GroupDetailPage : public QWidget
{
    Q_OBJECT
public:
    void goBack();
    // Tabs of `theme` over the appearance's unselected look.
    static QList<TabItem> themedTabs(const QStringList &titles, const QColor &theme);

protected:
    explicit GroupDetailPage(std::function<void()> onBack, QWidget *parent = nullptr);
    void setFloatingButton(QWidget *button) { floating_ = button; }
    // The header, its back button going back and its edit button to `onEdit`.
    GroupDetailHeader *makeHeader(std::function<void()> onEdit);
    // A card of `count` figures side by side, split by thin lines named
    // `key` + "Line" + index; the figures, named `key` + index, come back in
    // `figures`.
    QWidget *makeFiguresCard(int count, const QString &key, QList<QLabel *> &figures);
    // A figure: the value bold in `colour` (scaled by the desktop font
    // setting) over its small label in `secondary`.
    static void showFigure(QLabel *figure, const QString &value, const QString &label, const QColor &colour,
                           const QColor &secondary);
    // The tab bar over `tabs` in the page's side margins, 50 high.
    QWidget *makeTabBar(TabController *tabs, const QString &key, ColorfulTabBar **bar);
    // The floating "add" button in `theme`, kept in the lower corner.
    QWidget *makeAddButton(const QColor &theme, const QString &objectName, std::function<void()> onTap);
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> onBack_;
    QPointer<QWidget> floating_;
};

// The coloured head of a contact's or merchant's page: the backdrop (the
// blurred avatar under the theme colour, or a diagonal gradient of it) with
// two soft circles and a wavy lower edge, the avatar in a ring, the name,
// and one pill under it (a badge or the phone); back and edit buttons at the
// top corners.
class GroupDetailHeader : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 260;
    static constexpr int kCollapsedHeight = 56;

    explicit GroupDetailHeader(QWidget *parent = nullptr);

    struct Content
    {
        qint64 id = 0;
        QString name;
        std::optional<QString> icon;
        QColor theme;
        // The pill under the name; none shows no pill.
        std::optional<QString> pillText;
        bool pillIsPhone = false;
        // A small label in the pill's place when there is no pill.
        std::optional<QString> badge;
        // A line of small text under the pill.
        std::optional<QString> footnote;
    };
    void setContent(const Content &content);
    const Content &content() const { return content_; }
    // White over a picture, else black or white, whichever reads on `theme`.
    QColor foreground() const;
    static QColor readableOn(const QColor &background);

    std::function<void()> onBack;
    std::function<void()> onEdit;
    std::function<void()> onPill;

    QWidget *backButton() const { return back_; }
    QWidget *editButton() const { return edit_; }
    QRectF pillRect() const;

    // A header that collapses as its page scrolls: `expanded` high at rest,
    // `offset` points less once scrolled (down to kCollapsedHeight).
    void setExpandedHeight(int expanded);
    void collapseBy(int offset);
    // 1 expanded, 0 collapsed.
    double collapseFraction() const;
    // The name moves into the bar once the header is mostly collapsed.
    bool showsCollapsedTitle() const { return collapseFraction() < 0.3; }
    // Whether the avatar, name and pill are drawn (not while collapsing).
    bool showsExpandedContent() const { return collapseFraction() >= 0.7; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Content content_;
    ZyImage *avatar_ = nullptr;
    QWidget *back_ = nullptr;
    QWidget *edit_ = nullptr;
    int expandedHeight_ = kHeight;
};
