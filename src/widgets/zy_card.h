#pragma once

#include "widgets/decorated_box.h"

#include <optional>

struct StandardThemeData;

// The parameters of a ZyCard.
struct ZyCardOptions
{
    // None: the theme's card margin (the theme gives none).
    std::optional<QMargins> margin;
    // Inside the clip.
    QMargins padding;
    // None: the card theme's fill.
    std::optional<QColor> color;
    // None: the theme's card shadow colour, else its shadow colour.
    std::optional<QColor> shadowColor;
    // None: 8 on every corner.
    std::optional<CornerRadii> borderRadius;
    bool shadow = true;
    // None: the child fills the card.
    std::optional<Qt::Alignment> alignment;
};

// The application's card: a rounded surface with a soft shadow around one
// child, which is clipped to the card's corners. In the dark theme a card
// stands one point further in on every side and is outlined in the divider
// colour, as dark cards lose the shadow's edge against a dark page.
class ZyCard : public DecoratedBox
{
    Q_OBJECT
public:
    using Options = ZyCardOptions;

    explicit ZyCard(QWidget *child, const Options &options = {}, QWidget *parent = nullptr);

    const Options &options() const { return options_; }

    static constexpr double kDefaultRadius = 8;

    // The theme in effect at `place`: the installed theme, or its other
    // appearance where a subtree forces one.
    static StandardThemeData themeAt(const QWidget *place);
    // The outer space of a card at `place`: the given margin (or the theme's)
    // plus the dark theme's extra point on every side.
    static QMargins resolvedMargin(const std::optional<QMargins> &margin, const QWidget *place);
    // How a card at `place` is painted from its options.
    static BoxDecoration resolvedDecoration(const Options &options, const QWidget *place);
    // The card's own clip shape in the card's coordinates.
    QPainterPath clipPath() const;

protected:
    // The dark outline is the card's edge: the child lies inside it, so a
    // row that spans the card (a divider, a filled header) never paints over
    // it, and a child clear of the corners needs no clip.
    QMargins childInset() const override;

private:
    void refreshMargin();

    Options options_;
};
