#pragma once

#include "core/beans/theme_share_records.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;
class ThemeShareController;
class ThemeShareListView;

// A titled page around one theme list with a controller of its own: the
// user's likes, the user's shares and the review queue. The controller
// lives and ends with the page, and with it its hearing of like events.
class ThemeShareListPage : public QWidget
{
    Q_OBJECT
public:
    ~ThemeShareListPage() override;

    ThemeShareController &controller() const { return *controller_; }
    ThemeShareListView *listView() const { return list_; }

protected:
    ThemeShareListPage(ThemeShareSourceType source, const QString &titleKey, QWidget *parent);

    // Builds the list once the subclass set its controller up.
    void buildList(std::function<void()> onShareBtn = {});
    // A floating button at the bottom right, over the list.
    void setFloatingButton(QWidget *button);

    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<ThemeShareController> controller_;
    QVBoxLayout *column_ = nullptr;
    ThemeShareListView *list_ = nullptr;
    QWidget *floating_ = nullptr;
};
