#pragma once

#include "common/observable.h"
#include "core/beans/font_bean.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The fonts the user chose for text and for numbers: both choices in the
// device-local store, the two online font lists, downloads and imports into
// "<documents>/fonts", and their registration with Qt.
//
// Qt knows a registered font by the family name inside its file, which is not
// the name the lists and the store use ("custom_x1", "zcool"). The manager
// keeps the table from one to the other: whatever sets a font on text asks
// `fontFamily`, `numberFontFamily` or `registeredFamily` for the name Qt knows.
//
// A font's name becomes a file name, and online names come from a server: only
// names of 1 to 64 letters, digits, "_" and "-" are taken, and only as files
// directly inside the fonts folder of the private documents folder.
class FontManager
{
public:
    static constexpr const char *kStorageFont = "kStorageFont";
    static constexpr const char *kStorageNumFont = "kStorageNumFont";
    // The number font shipped with the application.
    static constexpr const char *kBuiltInNumberFont = "num";
    // On the static file host.
    static constexpr const char *kFontListPath = "fonts/fonts.json";
    static constexpr const char *kNumFontListPath = "fonts/num-fonts.json";

    static FontManager &instance();

    // Registers the saved fonts (and the built-in one). A saved font whose
    // file is missing or unusable is told by a toast and replaced by the
    // system font. Start-up may run it more than once.
    void init();
    // Reads both choices from the store again and forgets this run's imports
    // and lists, for a store that was replaced or emptied.
    void reload();

    // Empty for the system font; stored at once.
    void setFont(const QString &family);
    void setNumFont(const QString &family);
    // The chosen names as stored.
    QString font() const { return font_; }
    QString numFont() const { return numFont_; }

    // Registers the font's file with Qt: true for the system font and for a
    // font registered before; false, after a toast, when the file is missing
    // or Qt cannot read it.
    bool loadFont(const FontBean &font);

    // Empty the list, then fill it in one step from the static host. A failed
    // fetch or a list that does not decode leaves it empty, silently.
    QCoro::Task<> loadFonts();
    QCoro::Task<> loadNumFonts();
    Observable<QList<FontBean>> &onlineFonts() { return onlineFonts_; }
    Observable<QList<FontBean>> &onlineNumFonts() { return onlineNumFonts_; }

    // Downloads the font's file, reporting progress on the entries of that
    // family in both lists. Nothing for a font downloading or present. Throws
    // AppException "下载字体失败" when the download fails or the font's name or
    // address is refused; no file is left behind then.
    QCoro::Task<> downloadFont(FontBean font);

    // Lets the user pick a .ttf or .otf file, keeps a copy under a fresh
    // "custom_" family and registers it; none when nothing was picked or the
    // font cannot be used. It is kept among the number fonts' imports when
    // `isNumFont`, so that it survives the clean-up as the number font.
    QCoro::Task<std::optional<FontBean>> customFont(bool isNumFont = false);
    // The imported fonts known in this run (the chosen ones at start, and
    // every import since).
    const QList<FontBean> &customFonts() const { return customFonts_; }
    const QList<FontBean> &customNumFonts() const { return customNumFonts_; }
    // The last of them, or `FontBean::custom` of the empty id.
    FontBean lastCustomFont() const;
    FontBean lastCustomNumFont() const;
    // Deletes the files of imported fonts that are chosen neither for text
    // nor for numbers, and keeps only the chosen ones listed.
    void clearCachedCustomFont();

    // The line-height factor of text in a chosen interface font; none with
    // the system font.
    std::optional<double> fontHeight() const;

    // The family Qt registered for a font name, empty when that font is not
    // registered ("num" registers the built-in number font on first ask).
    QString registeredFamily(const QString &family) const;
    // The Qt families of the two choices; empty for the system font.
    QString fontFamily() const { return registeredFamily(font_); }
    QString numberFontFamily() const { return registeredFamily(numFont_); }

    // "<documents>/fonts".
    static QString fontsFolder();
    // Whether a font name may become a file name.
    static bool isSafeFamily(const QString &family);
    // The font's file inside the fonts folder; none, with the reason logged,
    // for a refused name or a path that would lead out of the folder.
    static std::optional<QString> fontFilePath(const QString &family);

private:
    struct Registration
    {
        int id = -1;
        QString family;
    };

    FontManager();
    QCoro::Task<> fillList(Observable<QList<FontBean>> &list, QString path);
    // Applies `change` to the entries of `family` in both lists, then tells
    // both lists' listeners.
    template<class F> void updateEntries(const QString &family, F change);
    void registerBuiltInFonts() const;
    void unregister(const QString &family);
    // Deletes the files of `imported` that neither choice names, then keeps
    // `chosen` alone listed when it is an imported font.
    void clearImported(QList<FontBean> &imported, const QString &chosen);

    QString font_;
    QString numFont_;
    Observable<QList<FontBean>> onlineFonts_;
    Observable<QList<FontBean>> onlineNumFonts_;
    QList<FontBean> customFonts_;
    QList<FontBean> customNumFonts_;
    QSet<QString> downloading_;
    // Font name → what Qt registered for it; filled lazily for the built-in font.
    mutable QHash<QString, Registration> registrations_;
};
