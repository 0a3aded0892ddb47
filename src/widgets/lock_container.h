#pragma once

#include "widgets/corner_radii.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class LockCover;

// The parameters of a LockContainer.
struct LockContainerOptions
{
    bool locked = false;
    // The caption on the badge; none without text.
    QString text;
    // The corners of the dim layer, matching the child's card.
    std::optional<CornerRadii> borderRadius;
};

// Shows a view, or covers it as locked: a dim layer with a lock badge lies
// over the whole view, and no press, click or keyboard focus reaches the view
// until it is unlocked.
class LockContainer : public QWidget
{
    Q_OBJECT
public:
    using Options = LockContainerOptions;

    explicit LockContainer(QWidget *child, Options options = {}, QWidget *parent = nullptr);
    ~LockContainer() override;

    QWidget *child() const { return child_; }
    const Options &options() const { return options_; }
    bool isLocked() const { return options_.locked; }
    void setLocked(bool locked);

    static constexpr double kBadgePadding = 16;
    static constexpr double kBadgeRadius = 8;
    static constexpr double kLockIconSize = 16;
    static constexpr double kBadgeOpacity = 0.7;

    // The badge's place inside the container while locked.
    QRectF badgeRect() const;
    QColor coverColor() const;
    QColor badgeColor() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class LockCover;
    void applyLock();
    void paintCover(QPainter &painter) const;
    QFont textFont() const;
    // The text's box for a badge that may be `maxWidth` wide.
    QRectF textBounds(double maxWidth) const;

    QWidget *child_;
    Options options_;
    LockCover *cover_;
    QList<QPair<QPointer<QWidget>, Qt::FocusPolicy>> savedFocus_;
};
