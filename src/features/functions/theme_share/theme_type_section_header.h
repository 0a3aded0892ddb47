#pragma once

#include <QString>
#include <QWidget>

#include <functional>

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
