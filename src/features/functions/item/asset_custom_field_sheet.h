#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLineEdit;
class QHBoxLayout;

// One attribute name used on items: the value first met with it and how
// many attribute entries carry it.
struct CustomFieldItem
{
    QString name;
    QString value;
    int count = 1;
    bool operator==(const CustomFieldItem &) const = default;
};

// "自定义属性": one attribute name and value, helped by the names used on
// any item, most used first.
class AssetCustomFieldSheet : public QWidget
{
    Q_OBJECT
public:
    // The longest extra text read for the history; a longer row is skipped.
    static constexpr int kMaxExtraLength = 64 * 1024;

    AssetCustomFieldSheet(const QString &name, const QString &value, QWidget *parent = nullptr);
    // The typed pair, or none when cancelled or dismissed.
    static QCoro::Task<std::optional<QPair<QString, QString>>> show(QWidget *context, QString name, QString value);

    // The history over the extra texts, in the order given: undecodable rows
    // and a "custom_fields" that is not a map are skipped.
    static QList<CustomFieldItem> historyOf(const QStringList &extras);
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
