#pragma once

#include "common/toast.h"

class QWidget;

// The window side of the toasts and the loading overlay: information bars
// stacked at the bottom centre of the host and one overlay that blocks it.

// The window (the root view) that toasts and the loading overlay cover;
// naming it starts showing the notices of every layer, none stops it.
void setOverlayHost(QWidget *host);
QWidget *overlayHost();
// Where the information bars are shown instead of the host (a view that
// holds the host and lays layers over it); none: the host.
void setToastHost(QWidget *host);
QWidget *toastHost();

// The loading overlay's look, set by the root view after each build.
struct LoadingStyle
{
    bool dark = false;
};
void configLoading(const LoadingStyle &style);
