#pragma once

#include <QWidget>

#include <optional>

// The scope of a responsive page stack: the pages inside it are shown either
// as pages of the window or as dialogs, by the room there is.
class ResponsiveNavigator : public QWidget
{
    Q_OBJECT
public:
    explicit ResponsiveNavigator(QWidget *parent = nullptr);

    bool routeIsDialog() const { return routeIsDialog_; }
    void setRouteIsDialog(bool isDialog) { routeIsDialog_ = isDialog; }

    // The nearest scope that holds `context`, or none.
    static ResponsiveNavigator *of(const QWidget *context);
    // Whether the page holding `context` shows as a dialog; none outside
    // any responsive scope.
    static std::optional<bool> maybeRouteIsDialog(const QWidget *context);

private:
    bool routeIsDialog_ = false;
};
