#pragma once

#include "core/beans/shopping_group.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QVBoxLayout;

// The chips of the shopping lists ("默认" first, archived lists included,
// one list left out on request); a chip picks its list and closes the sheet.
class ShoppingGroupChooseSheet : public QWidget
{
    Q_OBJECT
public:
    ShoppingGroupChooseSheet(std::optional<qint64> cmgid, std::optional<qint64> exclude, QWidget *parent = nullptr);

    // "选择清单": the chosen list (the default list with no id), none when
    // dismissed.
    static QCoro::Task<std::optional<ShoppingGroup>> show(QWidget *context, std::optional<qint64> cmgid = std::nullopt,
                                                          std::optional<qint64> exclude = std::nullopt);

    // The lists offered, in chip order; empty while the empty state shows.
    const QList<ShoppingGroup> &choices() const { return choices_; }
    QList<QAbstractButton *> chips() const { return chips_; }
    std::optional<qint64> selectedId() const { return selectedId_; }
    bool isEmptyShown() const { return choices_.isEmpty(); }
    void choose(int index);

Q_SIGNALS:
    void chosen(int index);

private:
    void rebuild();

    std::optional<qint64> selectedId_;
    std::optional<qint64> exclude_;
    QList<ShoppingGroup> choices_;
    QList<QAbstractButton *> chips_;
    QVBoxLayout *column_ = nullptr;
    QWidget *content_ = nullptr;
};
