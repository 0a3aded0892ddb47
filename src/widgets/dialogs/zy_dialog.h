#pragma once

#include "common/observable.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <limits>
#include <optional>

// Size limits of a dialog box in logical pixels; unset minimums are 0 and
// unset maximums unbounded.
struct SizeLimits
{
    double minWidth = 0;
    double maxWidth = std::numeric_limits<double>::infinity();
    double minHeight = 0;
    double maxHeight = std::numeric_limits<double>::infinity();

    bool operator==(const SizeLimits &) const = default;
};

// The named size rules of dialogs.
enum class ZyDialogConstraintsType { fixed400x70 };

// How a dialog is shown; every field may stay as it is.
struct ZyDialogOptions
{
    // Actions at the trailing end of the title bar; the dialog takes them.
    QList<QWidget *> actions;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> barrierColor;
    bool barrierDismissible = true;
    std::optional<SizeLimits> constraints;
    // Limits that change while a box without title bar is open; must outlive
    // the dialog.
    Observable<std::optional<SizeLimits>> *constraintsListenable = nullptr;
    std::optional<ZyDialogConstraintsType> constraintsType;
    bool dismissWithEsc = true;
    bool fullscreen = false;
    // The title bar's leading view (the dialog takes it); none: a close button.
    QWidget *leading = nullptr;
    std::optional<double> leadingWidth;
    bool showFullscreenDialogHeader = true;
    bool showHeader = true;
    QString title;
    // Beats `title`; the dialog takes it.
    QWidget *titleWidget = nullptr;
    // Extra title-bar actions supplied while the dialog is open, shown before
    // `actions`; must outlive the dialog.
    Observable<QList<QWidget *>> *toolbarActionsNotifier = nullptr;
};

// Shows `content` (the dialog takes it) as a modal dialog over the window
// of `context`, and completes with the value the dialog was closed with:
// none when it was closed by its close button, a click outside, Escape, or
// when its window went away.
QCoro::Task<std::optional<QVariant>> showZyDialog(QWidget *context, QWidget *content, ZyDialogOptions options = {});

// Closes the dialog that holds `inside` with `result` (none: no result).
// False when `inside` lies in no open dialog.
bool closeZyDialog(QWidget *inside, std::optional<QVariant> result = std::nullopt);
