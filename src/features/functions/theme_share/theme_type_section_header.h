#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class ThemeTypeSectionMark;

// The header of one kind's section in the theme bill-type lists (the apply
// page and the share page): the section's title, how many of its types are
// chosen and the select-all mark. The copy pinned over a list while its
// section scrolls under the top is one of these too.
class ThemeTypeSectionHeader : public QWidget
{
public:
    // What the page says of a section, asked at every paint.
    struct Source
    {
        std::function<QString(qint64 kind)> title;
        std::function<int(qint64 kind)> chosenCount;
        std::function<bool(qint64 kind)> whollyChosen;
        std::function<void(qint64 kind)> toggle;
    };

    ThemeTypeSectionHeader(Source source, qint64 kind, int height, QWidget *parent);

    qint64 kind() const { return kind_; }
    void setKind(qint64 kind);
    QWidget *mark() const;

    // Shows `pinned` across the top of `scroll`'s viewport as the header of
    // the last section whose header scrolled above it, or hides it.
    static void pin(ThemeTypeSectionHeader *pinned, const QScrollArea *scroll, const QList<QWidget *> &headers);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Source source_;
    qint64 kind_;
    ThemeTypeSectionMark *mark_ = nullptr;
};

class QPainter;
class QWidget;

// How the theme bill-type lists (the apply page and the share page) draw a
// child type's chip and a parent type's own row. Both pages draw them the
// same way; the looks below hold every place where they differ.
namespace ThemeTypeChipPaint {

struct Look
{
    // Room left and right of the chip's content.
    int inset = 6;
    // The widest a chip's name is measured for its size.
    int nameMost = 96;
    // The weight of a chosen type's name.
    QFont::Weight chosenWeight = QFont::Bold;
    // The name follows a fixed 20-point icon column, or the icon as drawn
    // (which the icon decoration may make wider).
    bool fixedIconColumn = true;
    // The parent row's icon stands 2 points from the top, or in the middle.
    bool parentIconAtTop = true;
};

// The apply page's chips and rows.
Look applyLook();
// The share page's: wider insets, a semi-bold chosen name, and rows with
// their icon in the middle.
Look shareLook();

// The width of a chip for `name`, with its icon or without (a letter icon).
int chipWidth(const QWidget *place, const QString &name, bool withIcon, const Look &look);
// The chip's fill, icon, name and, while chosen, the check mark.
void paintChip(QPainter &painter, const QWidget *place, const QString &name, const std::optional<BillTypeBean> &icon,
               bool chosen, const Look &look);
// A parent type's own row: its icon, its name and, while chosen, a check
// mark after the name.
void paintParentRow(QPainter &painter, const QWidget *place, const QString &name, const BillTypeBean &icon, bool chosen,
                    const Look &look);

} // namespace ThemeTypeChipPaint
