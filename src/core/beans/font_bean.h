#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

// One font choice: an online font, an imported one or the system font.
struct FontBean
{
    QString title; // JSON "t"
    // The font's name and the stem of its file; empty for the system font,
    // "custom…" for imported fonts. JSON "n".
    QString family;
    QString url; // JSON "u"; empty for imported fonts
    double progress = 0; // 0 to 1; 1 once the file is present
    bool downloading = false;

    FontBean() = default;
    // An imported font without a title is titled "自定义" in the current language.
    FontBean(QString title, QString family, QString url);

    // Throws TypeError for anything but an object whose present keys are texts.
    static FontBean fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
    // Family "custom_" + id; the title is the source text "自定义".
    static FontBean custom(const QString &id);
    // The system font; the title is the source text "默认".
    static FontBean def();

    bool isCustom() const;
    // "<documents>/fonts/<family>.ttf": imported .otf files are kept under
    // that name too. A plain join: the font manager checks the family before
    // it touches the file.
    QString localPath() const;

    bool operator==(const FontBean &) const = default;
};
