#pragma once

#include "widgets/app_icons.h"
#include "widgets/zy_tap_surface.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

// The small painted tap targets of the filter views: a label with an icon
// before or after it (the reset and search controls, the selected-count and
// book controls of the type sheet), the toolbar's filter buttons and the
// option tiles of the popups. Space and Enter press them like a click.

// What the three share: a label that is also what a screen reader says, a
// tap, a fixed height, a size that does not shrink, and a repaint when hover,
// press or focus change.
class FilterLabelSurface : public ZyTapSurface
{
public:
    QString label() const { return label_; }

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    FilterLabelSurface(QString label, std::function<void()> onTap, QSizePolicy::Policy horizontal, QWidget *parent);
    void setLabel(const QString &label);
    void statesChanged() override { update(); }

private:
    QString label_;
};

// An icon, a gap of 4 and a label on one line; the icon may instead follow
// the label. Colour: the secondary text colour unless given.
class FilterIconLabelButton : public FilterLabelSurface
{
    Q_OBJECT
public:
    struct Look
    {
        std::optional<AppIcon> icon;
        double iconSize = 14;
        bool iconAfterLabel = false;
        int fontSize = 12;
        int weight = 600;
        // None: the secondary text colour of the place.
        std::optional<QColor> color;
    };

    FilterIconLabelButton(QString label, Look look, std::function<void()> onTap, QWidget *parent = nullptr);

    using FilterLabelSurface::setLabel;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    Look look_;
};

// The toolbar's filter button: a bordered text button 28 high with its label
// and a small arrow, down while closed and up while its popup is open; the
// open look takes the tint colour for border, label and arrow.
class FilterAnchorButton : public FilterLabelSurface
{
    Q_OBJECT
public:
    FilterAnchorButton(QString label, std::function<void()> onTap, QWidget *parent = nullptr);

    static constexpr int kHeight = 28;

    using FilterLabelSurface::setLabel;
    bool isOpened() const { return opened_; }
    void setOpened(bool opened);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool opened_ = false;
};

// One tile of a popup's choices: its label centred (or a leading picture
// and the label), highlighted with the tint at 16 % and a tint border, else
// a plain border; a checked tile (the book popup) is filled with the tint
// at 20 %.
class FilterOptionTile : public FilterLabelSurface
{
    Q_OBJECT
public:
    enum class Kind { option, quickRange, book };
    using LeadingPainter = std::function<void(QPainter &painter, const QRectF &box)>;

    FilterOptionTile(QString label, Kind kind, std::function<void()> onTap, QWidget *parent = nullptr);

    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    // A picture before the label, `size` wide and high.
    void setLeading(QSizeF size, LeadingPainter painter);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind kind_;
    bool highlighted_ = false;
    QSizeF leadingSize_;
    LeadingPainter leading_;
};
