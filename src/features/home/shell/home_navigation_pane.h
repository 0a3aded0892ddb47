#pragma once

#include "widgets/app_icons.h"
#include "widgets/zy_tap_surface.h"

#include <QList>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

// One entry of the navigation pane.
struct NavigationPaneItem
{
    // Names the entry (its object name), e.g. "page.overview".
    QString key;
    AppIcon icon = AppIcon::home;
    // A packaged picture drawn in the icon colour in place of the icon.
    std::optional<QString> picture;
    double iconSize = 20;
    QString title;
    // Shown in the tooltip after the title, e.g. "Ctrl+1".
    QString shortcut;
    // A red dot on the icon's upper right corner.
    bool dot = false;
    // The sync entry: it turns while busy and is never selected.
    bool spins = false;
    std::function<void()> onTap;
};

// One entry as a button: icon, and the title while the pane is open.
class NavigationPaneButton : public ZyTapSurface
{
    Q_OBJECT
public:
    NavigationPaneButton(NavigationPaneItem item, QWidget *parent = nullptr);

    static constexpr int kHeight = 40;

    const NavigationPaneItem &item() const { return item_; }
    void setItem(NavigationPaneItem item);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setShowsTitle(bool shows);
    // Turns the icon once a second while on (sync entries only).
    void setSpinning(bool spinning);
    bool isSpinning() const { return spin_.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void statesChanged() override;

private:
    NavigationPaneItem item_;
    bool selected_ = false;
    bool showsTitle_ = false;
    QVariantAnimation spin_;
    double angle_ = 0;
};

// The navigation pane of the main window: the upper list of pages and
// pinned entries, and a footer under a shade strip. It is narrow (icons
// only) until opened with its menu button, when the titles show. The
// selection mark slides to a newly selected entry.
class HomeNavigationPane : public QWidget
{
    Q_OBJECT
public:
    explicit HomeNavigationPane(QWidget *parent = nullptr);

    static constexpr int kCompactWidth = 56;
    static constexpr int kOpenWidth = 200;
    static constexpr int kSlideMs = 500;

    // Replaces the entries, keeping the buttons of keys that stay.
    void setItems(const QList<NavigationPaneItem> &upper, const QList<NavigationPaneItem> &footer);
    // The selected entry counts the upper entries first, then the footer's;
    // -1 selects none.
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }
    QList<NavigationPaneButton *> buttons() const;
    NavigationPaneButton *button(const QString &key) const;

    bool isOpen() const { return open_; }
    void setOpen(bool open);

    // Where the selection mark stands now (for tests and pictures).
    double markTop() const { return markTop_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();
    void moveMark(bool animated);

    QWidget *menuButton_ = nullptr;
    QList<NavigationPaneButton *> upper_;
    QList<NavigationPaneButton *> footer_;
    int selected_ = -1;
    bool open_ = false;
    QVariantAnimation slide_;
    double markTop_ = -1;
    int footerTop_ = 0;
};
