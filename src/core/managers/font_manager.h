#pragma once

#include <QString>

// The fonts the user chose for text and for numbers.
class FontManager
{
public:
    static FontManager &instance();

    // Start-up's font step. No font files are registered yet, so both
    // families stay empty and the system font is used.
    void init();
    bool isInitialized() const { return initialized_; }

    // Empty for the system font.
    QString fontFamily() const { return fontFamily_; }
    // Empty when no number font is chosen.
    QString numberFontFamily() const { return numberFontFamily_; }

private:
    FontManager() = default;
    bool initialized_ = false;
    QString fontFamily_;
    QString numberFontFamily_;
};
