#pragma once

#include "widgets/response_layouts/responsive_dialog_opener.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>

// Stands in for the modal dialog of the responsive pages: every dialog opens
// as a hidden window of its own holding the content, is recorded with its
// options, and stays open until the code closes it or the case dismisses it
// as the user would. Puts the log-only opener back at the end.
class FakeResponsiveDialogs
{
public:
    struct Dialog
    {
        QPointer<QWidget> context;
        QPointer<QWidget> window;
        QPointer<QWidget> content;
        ZyDialogOptions options;
        bool closed = false;
        std::optional<QVariant> result;
        std::coroutine_handle<> waiter;
    };

    // Waits for one dialog to close; awaiters are copied, so it holds the
    // dialog by pointer.
    struct Closing
    {
        Dialog *dialog;
        bool await_ready() { return dialog->closed; }
        void await_suspend(std::coroutine_handle<> handle) { dialog->waiter = handle; }
        void await_resume() { }
    };

    FakeResponsiveDialogs()
    {
        setResponsiveDialogOpener({
            [this](QWidget *context, QWidget *content, ZyDialogOptions options) {
                return show(context, content, std::move(options));
            },
            [this](QWidget *inside, std::optional<QVariant> result) { return close(inside, std::move(result)); },
        });
    }
    ~FakeResponsiveDialogs()
    {
        setResponsiveDialogOpener({});
        for (const auto &dialog : dialogs)
            finish(*dialog, std::nullopt);
        QCoreApplication::processEvents();
    }

    QList<std::shared_ptr<Dialog>> dialogs;

    int openCount() const
    {
        int open = 0;
        for (const auto &dialog : dialogs)
            open += dialog->closed ? 0 : 1;
        return open;
    }
    std::shared_ptr<Dialog> last() const { return dialogs.isEmpty() ? nullptr : dialogs.last(); }

    // Closed as by a click on the barrier or Escape: no result.
    void dismiss(const std::shared_ptr<Dialog> &dialog) { finish(*dialog, std::nullopt); }

private:
    QCoro::Task<std::optional<QVariant>> show(QWidget *context, QWidget *content, ZyDialogOptions options)
    {
        auto dialog = std::make_shared<Dialog>();
        dialog->context = context;
        dialog->content = content;
        dialog->options = std::move(options);
        auto *window = new QWidget;
        window->setAttribute(Qt::WA_DontShowOnScreen);
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        window->resize(400, 500);
        window->show();
        dialog->window = window;
        dialogs.append(dialog);
        co_await Closing {dialog.get()};
        co_return dialog->result;
    }

    bool close(QWidget *inside, std::optional<QVariant> result)
    {
        for (const auto &dialog : dialogs) {
            if (dialog->closed || !dialog->window)
                continue;
            if (inside == dialog->window.data() || dialog->window->isAncestorOf(inside)) {
                finish(*dialog, std::move(result));
                return true;
            }
        }
        return false;
    }

    void finish(Dialog &dialog, std::optional<QVariant> result)
    {
        if (dialog.closed)
            return;
        dialog.closed = true;
        dialog.result = std::move(result);
        // As the real dialog does: nothing of it stays once it has closed.
        delete dialog.window.data();
        if (const std::coroutine_handle<> waiter = std::exchange(dialog.waiter, {}))
            QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
    }
};

// Runs the event loop until queued steps (dialog openings and closings,
// answers to callers, deferred deletions) have run.
inline void settleEvents()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The answer a page gives its opener, once it has come.
struct PageAnswer
{
    bool arrived = false;
    std::optional<QVariant> value;
};

inline QCoro::Task<> keepAnswer(QCoro::Task<std::optional<QVariant>> task, std::shared_ptr<PageAnswer> answer)
{
    answer->value = co_await task;
    answer->arrived = true;
}

inline std::shared_ptr<PageAnswer> watchAnswer(QCoro::Task<std::optional<QVariant>> task)
{
    auto answer = std::make_shared<PageAnswer>();
    keepAnswer(std::move(task), answer);
    return answer;
}
