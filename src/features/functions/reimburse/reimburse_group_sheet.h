#pragma once

#include "core/db/beans/common_group_bean.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QListWidget;

// The project chooser: the active projects with their logos, "不选择" when
// asked for, and the way to the project manager.
class ReimburseGroupSheet : public QWidget
{
    Q_OBJECT
public:
    // `onResult`: a project, a project without `cmgid` for "不选择", or none
    // when the chooser was closed without a choice.
    ReimburseGroupSheet(std::optional<qint64> current, bool showNoSelect,
                        std::function<void(std::optional<CommonGroupBean>)> onResult, QWidget *parent = nullptr);

    // As a dialog: a dismissal completes with none, which callers treat as
    // "nothing changed".
    static QCoro::Task<std::optional<CommonGroupBean>> show(QWidget *context, std::optional<qint64> current,
                                                            bool showNoSelect = true);

    QListWidget *list() const { return list_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void pickRow(int row);

    std::optional<qint64> current_;
    bool showNoSelect_;
    std::function<void(std::optional<CommonGroupBean>)> onResult_;
    QList<std::optional<CommonGroupBean>> rows_;
    QListWidget *list_ = nullptr;
};
