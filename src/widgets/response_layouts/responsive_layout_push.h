#pragma once

#include "common/observable.h"
#include "widgets/response_layouts/page_holder.h"
#include "widgets/response_layouts/responsive_layout_scope.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// Builds a page opened by ResponsiveLayoutPush::pushOrShow from its nominal
// level (0 in a fallback dialog), whether it shows in a dialog, and the
// action that closes it the way it was opened.
using ResponsivePushPageBuilder = std::function<QWidget *(int level, bool isDialog, std::function<void()> close)>;

template<class T> struct ResponsivePushOptions
{
    // A click on the dialog's barrier may close the page.
    bool barrierDismissible = false;
    // Size limits of the dialog the page may show in.
    std::optional<SizeLimits> dialogConstraints;
    // Outside a scope: the dialog gets a title bar with this title.
    std::optional<QString> dialogTitle;
    // Outside a scope: opens the page some other way instead of the dialog.
    std::function<QCoro::Task<std::optional<T>>()> fallback;
};

// How detail, edit and management pages open: inside a responsive layout
// scope as one more page of its stack (a column or the scope's dialog, as
// the width allows); elsewhere by the caller's own fallback, else in a modal
// dialog.
class ResponsiveLayoutPush
{
public:
    static constexpr double kFallbackMaxWidth = 400;
    static constexpr double kFallbackHeightShare = 0.7;

    // Completes with the result the page closes with.
    template<class T = QVariant>
    static QCoro::Task<std::optional<T>> pushOrShow(QWidget *context, ResponsivePushPageBuilder builder,
                                                    ResponsivePushOptions<T> options = {})
    {
        if (!ResponsiveNavigator::maybeOf(context) && options.fallback)
            co_return co_await options.fallback();
        co_return responsiveResultAs<T>(
            co_await pushOrShowResult(context, std::move(builder), options.barrierDismissible,
                                      std::move(options.dialogConstraints), std::move(options.dialogTitle)));
    }
    // The same without a fallback and with the result as it was given.
    static QCoro::Task<std::optional<QVariant>> pushOrShowResult(QWidget *context, ResponsivePushPageBuilder builder,
                                                                 bool barrierDismissible,
                                                                 std::optional<SizeLimits> dialogConstraints,
                                                                 std::optional<QString> dialogTitle);

    // The limits of the fallback dialog without a title: at most 400 wide
    // and 70 % of the window's height high.
    static SizeLimits fallbackConstraints(const QWidget *context);

    // Inside a scope the page at `level` and every page above it leave; the
    // top one takes `result`. Nothing happens outside a scope.
    static void popReturnAtNominalLevel(QWidget *context, int level, std::optional<QVariant> result = std::nullopt);
};

// The frame around a page shown in a fallback dialog with a title: the
// dialog's title bar is the page's, and takes the page's toolbar actions.
class ResponsiveFallbackDialogChrome : public PageHolder
{
    Q_OBJECT
public:
    using ToolbarActions = Observable<QList<QWidget *>>;

    ResponsiveFallbackDialogChrome(QWidget *page, std::shared_ptr<ToolbarActions> toolbarActions,
                                   QWidget *parent = nullptr);

    // Whether `context` stands in such a frame, so that its page shows no
    // title bar of its own.
    static bool usesOuterDialogTitleBar(const QWidget *context);
    // Where a page inside such a frame puts its toolbar actions; none
    // outside one.
    static ToolbarActions *toolbarNotifier(const QWidget *context);

private:
    std::shared_ptr<ToolbarActions> toolbarActions_;
};
