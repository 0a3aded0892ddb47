#pragma once

#include "support/await_task.h"
#include "support/test_environment.h"
#include "support/widget_actions.h"
#include "widgets/dialogs/zy_dialog_route.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

// A shown window with a page and a text field on it, for dialogs to open
// over; it reaches the dialogs open on it and waits for their motions.
class DialogTestWindow
{
public:
    explicit DialogTestWindow(QSize size = QSize(800, 800))
        : window(std::make_unique<QWidget>())
    {
        window->setObjectName(QStringLiteral("TestWindow"));
        auto *column = new QVBoxLayout(window.get());
        pageField = new QLineEdit(window.get());
        pageField->setObjectName(QStringLiteral("PageField"));
        column->addWidget(pageField);
        column->addStretch();
        window->resize(size);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        pageField->setFocus();
        QApplication::processEvents();
    }

    QWidget *get() const { return window.get(); }

    ZyDialogHost *host() const { return ZyDialogHost::of(window.get(), false); }
    QList<ZyDialogRoute *> routes() const { return host() ? host()->routes() : QList<ZyDialogRoute *> {}; }
    ZyDialogRoute *top() const { return host() ? host()->top() : nullptr; }

    // The top dialog once its opening motion is over.
    ZyDialogRoute *settledTop() const
    {
        processEventsUntil([this] { return top() && top()->isSettled(); });
        return top();
    }

    // The content of the top dialog, once settled, as a `View`; none when the
    // top dialog shows another kind.
    template<class View> View *settledView() const
    {
        ZyDialogRoute *route = settledTop();
        return route ? qobject_cast<View *>(route->content()) : nullptr;
    }

    // Runs the event loop until no dialog is open or closing.
    void waitUntilClear() const
    {
        processEventsUntil([this] { return !host() || host()->findChildren<ZyDialogRoute *>().isEmpty(); });
    }

    // A click on the barrier, away from every box.
    void clickBarrier() const
    {
        ZyDialogRoute *route = top();
        QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(3, route->height() - 3));
    }

    void pressEscape() const
    {
        QWidget *focus = window->focusWidget();
        QTest::keyClick(focus ? focus : top(), Qt::Key_Escape);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit *pageField = nullptr;
};

// A view that asks for a fixed size and does not grow.
class FixedContent : public QWidget
{
public:
    explicit FixedContent(QSize size, QSizePolicy::Policy policy = QSizePolicy::Preferred)
        : size_(size)
    {
        setSizePolicy(policy, policy);
    }
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};
