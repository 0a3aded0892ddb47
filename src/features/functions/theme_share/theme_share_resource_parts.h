#pragma once

#include <QWidget>

class QVBoxLayout;

// What the theme resource page's two tabs, the layout and the settings, are
// both built of.

// A tab's column: its list over its bottom bar, edge to edge.
QVBoxLayout *themeTabColumn(QWidget *tab);

// A card-coloured box with rounded corners for the sections of the settings.
class ThemeSettingsCard : public QWidget
{
public:
    explicit ThemeSettingsCard(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override;
};
