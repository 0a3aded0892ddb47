#pragma once

#include "core/beans/theme_share_bean.h"
#include "widgets/dialogs/standard_dialogs.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

#include <memory>

class QHBoxLayout;
class QLabel;
class ThemeShareApplyController;
class ZyCupertinoButton;

// Applies a whole theme in one go: the target book, which of the home
// layout, bill types and app settings to take, and each part's progress.
class ThemeShareApplyDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 350;

    // What a part's row shows on its right.
    enum class RowState { idle, running, succeeded, failed };
    static RowState stateOf(int step, int code, bool optionOn, bool stepDone);

    explicit ThemeShareApplyDialog(ThemeShareBean theme, QWidget *parent = nullptr);
    ~ThemeShareApplyDialog() override;

    // Completes when the dialog closes; over the root window unless
    // `context` names another.
    static QCoro::Task<> show(ThemeShareBean theme, QWidget *context = nullptr);

    ThemeShareApplyController &controller() const { return *controller_; }
    // The option rows in order: home layout, then bill types and app
    // settings where the theme carries them.
    const QList<QWidget *> &optionRows() const { return rows_; }
    // None with fewer than two books.
    QWidget *bookRow() const { return bookRow_; }
    ZyCupertinoButton *leftButton() const { return left_; }
    ZyCupertinoButton *rightButton() const { return right_; }
    QString leftText() const;
    QString rightText() const;
    // Closing by Escape or the buttons: only before and after a run.
    bool canClose() const;

    // "应用": asks to save the present look first, then runs every chosen part.
    QCoro::Task<> start();
    // "返回首页": closes, leaves every pushed page and shows the overview.
    void backHome();
    // Leaves every pushed page and shows the overview.
    static void leaveToHome();

    // The question whether to save the present look first (title, message,
    // options); the default is the confirmation dialog.
    std::function<QCoro::Task<std::optional<bool>>(QString title, QString message, AlertDialogOptions options)>
        askToSave;

private:
    class OptionRow;
    void refresh();
    QCoro::Task<> chooseBook();

    std::unique_ptr<ThemeShareApplyController> controller_;
    QList<QWidget *> rows_;
    QWidget *bookRow_ = nullptr;
    QHBoxLayout *bookTileSlot_ = nullptr;
    ZyCupertinoButton *left_ = nullptr;
    ZyCupertinoButton *right_ = nullptr;
    QLabel *leftLabel_ = nullptr;
    QLabel *rightLabel_ = nullptr;
    QWidget *spinner_ = nullptr;
};
