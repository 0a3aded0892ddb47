#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ScaffoldFrame;
class ZyBackButton;

// Where a scaffold's floating button sits.
enum class FloatingButtonLocation { endFloat, centerFloat, startFloat };

struct AdaptiveScaffoldOptions
{
    // The page shows in a dialog; none counts as yes.
    std::optional<bool> isDialog;
    // What the back button does (in a dialog only when nothing can close).
    std::function<void()> onBack;
    // The title of the title bar (the scaffold takes it); none: no title bar.
    QWidget *title = nullptr;
    // At the trailing end of the title bar (the scaffold takes them).
    QList<QWidget *> actions;
    // The scaffold takes it.
    QWidget *floatingButton = nullptr;
    std::optional<FloatingButtonLocation> floatingButtonLocation;
    // Replaces the back button (the scaffold takes it).
    QWidget *leading = nullptr;
    // Space on either side of the title; none: 16.
    std::optional<double> titleSpacing;
    // None counts as yes.
    std::optional<bool> centerTitle;
    // A back button when there is no leading view.
    bool showBack = true;
    // The enclosing dialog's title bar is the page's.
    bool usesOuterTitleBar = false;
    // In a dialog: only as tall as the content, up to the room given.
    bool shrinkWrap = false;
    // The colour of the dialog card.
    std::optional<QColor> surfaceColor;
};

// The shell of the pages that open as a window column or a dialog: the same
// page is a column on the window background, a rounded card in a dialog
// (full size, or only as tall as its content), or a bare body under the
// title bar of an enclosing dialog. A page moved between a column and the
// scope's dialog changes its shell and keeps its body.
class AdaptiveScaffold : public QWidget
{
    Q_OBJECT
public:
    using Options = AdaptiveScaffoldOptions;
    enum class Shell { dialogHeader, shrinkWrapDialog, dialog, windowColumn };

    // `body` is the page's content; the scaffold takes it.
    explicit AdaptiveScaffold(QWidget *body, Options options = {}, QWidget *parent = nullptr);

    static constexpr int kAppBarHeight = 56;
    static constexpr double kRadius = 8;
    static constexpr double kDefaultTitleSpacing = 16;
    static constexpr int kFloatingMargin = 16;

    const Options &options() const { return options_; }
    Shell shell() const { return shell_; }
    bool isDialog() const;
    bool usesOuterTitleBar() const;
    QWidget *body() const { return body_; }
    // The title bar while it is shown.
    QWidget *appBar() const;
    // The back button when the title bar has one.
    ZyBackButton *backButton() const { return backButton_; }
    // What the back button does; empty when it has its own default.
    std::function<void()> resolvedBackAction() const;
    // The dialog card's colour.
    QColor materialSurfaceColor() const;
    // The page background as a window column.
    QColor windowBackgroundColor() const;
    // The widget the shell is drawn in (the clip around the page's frame).
    QWidget *shellWidget() const { return shellWidget_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    Shell resolveShell() const;
    void applyShell();
    void notePlace();

    Options options_;
    QWidget *body_;
    QWidget *appBar_ = nullptr;
    ZyBackButton *backButton_ = nullptr;
    ScaffoldFrame *frame_;
    QWidget *shellWidget_ = nullptr;
    Shell shell_ = Shell::windowColumn;
    bool columnClipped_ = false;
    bool built_ = false;
    // The dialog flag the page's frame gave last, and the one it gave after
    // a move (which replaces the flag the page was built with).
    std::optional<bool> knownRouteIsDialog_;
    std::optional<bool> movedIsDialog_;
};
