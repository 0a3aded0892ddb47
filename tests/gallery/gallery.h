#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

// One picture of the widget gallery: a panel that shows one widget in its
// states, built afresh for every theme. Sheets group the panels of one
// family of widgets; each sheet is saved in light and dark, at 1x and 2x.
struct GallerySample
{
    QString sheet;
    QString title;
    std::function<QWidget *()> build;
};

// Registers a sample at start-up; one static instance per sample.
struct GalleryRegistration
{
    GalleryRegistration(const QString &sheet, const QString &title, std::function<QWidget *()> build);
};

const QList<GallerySample> &gallerySamples();

// Opens the desktop database with every manager started, once per run, for
// samples that show stored bills.
void openGalleryDatabase();

// A row of widgets side by side with a caption under each, for showing one
// widget's states (normal, hovered, pressed, focused, disabled).
QWidget *galleryRow(const QList<QPair<QString, QWidget *>> &captioned);

// A strip of the page background `width` wide (0: as wide as the content)
// around `content`, as the view sits on its page, as high as the content
// needs at that width.
QWidget *galleryOnPage(QWidget *content, int width = 0, int margin = 0);

// A label in the text colour at `pixelSize`, the plain text that samples
// put inside the widgets they show.
QLabel *galleryLabel(const QString &text, int pixelSize = 14);

// `widget` fixed at `width`, for the views that take the width they are given.
QWidget *galleryFixedWidth(QWidget *widget, int width);

// Shows the pages as user `uid` sees them (0: signed out); nothing is sent.
void gallerySignIn(qint64 uid);

// Installs the light (false) or the dark theme for the widgets built next.
void galleryUseAppearance(bool dark);

// The pages mode: prints the name of every page of the main window, or
// saves each of `names` (none: all) in both themes into `folder`.
int galleryListPages();
int galleryRenderPages(const QString &folder, const QStringList &names);
