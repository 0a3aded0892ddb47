#pragma once

#include "features/functions/item/custom_field_history.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QHBoxLayout;

// "自定义属性": one attribute name and value, helped by the names used on
// any item, most used first.
class AssetCustomFieldSheet : public QWidget
{
    Q_OBJECT
public:
    AssetCustomFieldSheet(const QString &name, const QString &value, QWidget *parent = nullptr);
    // The typed pair, or none when cancelled or dismissed.
    static QCoro::Task<std::optional<QPair<QString, QString>>> show(QWidget *context, QString name, QString value);

    // The history of every stored item.
    static QList<CustomFieldItem> loadHistory();

    const QList<CustomFieldItem> &history() const { return history_; }
    QLineEdit *nameField() const { return name_; }
    QLineEdit *valueField() const { return value_; }
    void chooseHistory(const CustomFieldItem &entry);
    void confirm();

private:
    QList<CustomFieldItem> history_;
    QLineEdit *name_ = nullptr;
    QLineEdit *value_ = nullptr;
};
