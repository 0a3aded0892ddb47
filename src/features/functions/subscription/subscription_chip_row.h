#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

// A row of category chips, 44 high: the chosen one filled with the tint,
// the others grey; a click or Left and Right (with the focus on the row)
// choose. An empty `current` stands for the first chip ("全部").
class SubscriptionChipRow : public QWidget
{
    Q_OBJECT
public:
    SubscriptionChipRow(QStringList names, QString current, std::function<void(const QString &)> choose,
                        QWidget *parent = nullptr);

    const QStringList &names() const { return names_; }
    const QString &current() const { return current_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList names_;
    QString current_;
    std::function<void(const QString &)> choose_;
};
