#pragma once

#include "widgets/color_palette.h"
#include "widgets/palette_pie_preview.h"

#include <QWidget>

#include <QCoro/QCoroTask>

class ChooserGrid;

// The chart palette sheet: a pie of sample data in the palette under
// review over one card per palette. Choosing a card (a click, the arrows or
// Space) previews it at once; only "保存" stores it in the profile.
class ColorPaletteSheet : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPaletteSheet(int palette, QWidget *parent = nullptr);

    int selectedIndex() const { return selectedIndex_; }
    void select(int index);
    // The palette the pie shows: the ten-step gradient for 2, else the
    // selected entry (a stored value beyond the table taken modulo 12).
    ColorPalette previewPalette() const;
    // Stores the choice, sends the profile on, closes and says so.
    void onSave();

    PalettePiePreview *preview() const { return preview_; }
    ChooserGrid *grid() const { return grid_; }

    // What a card shows: the ten-step gradient of the accent colour for 2,
    // else the table entry.
    static ColorPalette cardPalette(int index);
    // Ten sample slices (30, 25, 20, 15, 12, 8, 7, 5, 3, 1.5) coloured by
    // the palette in order, with their shares of the whole.
    static QList<PalettePreviewSlice> generateMockPieData(const ColorPalette &palette);

    static constexpr double kCardMinWidth = 120;
    static constexpr double kCardHeight = 66;

    // Opens the sheet for the palette in force; completes when it closes.
    static QCoro::Task<> show(QWidget *context, int palette);

private:
    void refreshPreview();

    int selectedIndex_;
    PalettePiePreview *preview_ = nullptr;
    ChooserGrid *grid_ = nullptr;
};
