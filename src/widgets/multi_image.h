#pragma once

#include "widgets/zy_image.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

struct BillMembers;

// The font and colour of a strip's text; none: 14 points in the 87 % text
// colour.
struct MultiImageTextStyle
{
    QFont font;
    QColor color;
};

struct MultiImageOptions
{
    // What each avatar shows, in order: the first sits at the right edge.
    QList<ZyImageOptions> images;
    // The side of one avatar.
    double size = 28;
    // After the avatars.
    QString text;
    // Show the avatars.
    bool avatar = true;
    // Show the text.
    bool textEnable = true;
    std::optional<MultiImageTextStyle> textStyle;
};

// The named choices of MultiImage::members.
struct MultiImageMembersOptions
{
    bool avatar = true;
    // The most avatars shown; more members are counted in the text instead.
    int maxLen = 5;
    bool textEnable = true;
    std::optional<MultiImageTextStyle> textStyle;
};

// Overlapping round avatars, each on a white disc, followed by a short text.
// Later avatars lie over earlier ones and step leftwards by 3/7 of their size
// from the right edge of the strip. It paints every avatar itself, so a
// strip costs one widget however many members it shows.
class MultiImage : public QWidget
{
    Q_OBJECT
public:
    using Options = MultiImageOptions;

    explicit MultiImage(Options options, QWidget *parent = nullptr);

    // The strip of a bill's member split: the avatars of the first `maxLen`
    // members and "等%s人" when there are more; the name of a single member,
    // and "不指定" without avatars for the single entry that stands for no
    // member.
    static MultiImage *members(const BillMembers &split, double size, const MultiImageMembersOptions &options = {},
                               QWidget *parent = nullptr);
    // What `members` shows, without a widget.
    static Options membersOptions(const BillMembers &split, double size, const MultiImageMembersOptions &options = {});

    static constexpr double kFrameInset = 2;
    static constexpr double kTextGap = 4;

    const Options &options() const { return options_; }
    // The width of the avatar strip alone (none shown: 0).
    double stripWidth() const;
    // Where avatar `index` is drawn, white disc included.
    QRectF avatarRect(int index) const;
    // Where the text is drawn; empty when none shows.
    QRectF textRect() const;
    QFont textFont() const;
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool showsText() const { return options_.textEnable && !options_.text.isEmpty(); }
    bool showsStrip() const { return options_.avatar && !options_.images.isEmpty(); }
    double textWidth() const;

    Options options_;
};
