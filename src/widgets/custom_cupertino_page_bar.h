#pragma once

#include "widgets/corner_radii.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// The parameters of a CustomCupertinoPageBar.
struct CustomCupertinoPageBarOptions
{
    QString title;
    QWidget *middle = nullptr;
    QWidget *leading = nullptr;
    QWidget *trailing = nullptr;
    std::optional<QColor> backgroundColor;
    double height = 50;
    CornerRadii borderRadius;
};

// The title bar of pages and sheets: a centred title, an optional view over
// it, and views at the left and right edges. It always asks for 50 points of
// height, whatever its own height, so that a page can put it in its title
// bar slot.
class CustomCupertinoPageBar : public QWidget
{
    Q_OBJECT
public:
    using Options = CustomCupertinoPageBarOptions;

    explicit CustomCupertinoPageBar(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }

    static constexpr int kPreferredHeight = 50;
    static constexpr int kSideSpace = 8;

    QColor titleColor() const;
    QFont titleFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void layoutParts();

    Options options_;
};
