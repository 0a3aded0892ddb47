#pragma once

#include "core/managers/bill_default_params.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

// Book by book, what a new bill starts with: its kind, its category, its
// account, members, payer and tags, each a fixed value, nothing, or what the
// book's last bill used. Only the books whose values the user changed are
// stored on save, beside those stored before.
class BillDefaultParamsPage : public QWidget
{
    Q_OBJECT
public:
    enum class Row { income, billType, cash, member, payer, tag };
    struct Choice
    {
        QString title;
        QVariant value;

        bool operator==(const Choice &) const = default;
    };

    // `embedded`: inside the settings panel, without a back button.
    explicit BillDefaultParamsPage(bool embedded = false, QWidget *parent = nullptr);

    qint64 chosenBook() const { return chosenBook_; }
    void chooseBook(qint64 bookId);
    bool isBookPanelOpen() const { return bookPanelOpen_; }
    void setBookPanelOpen(bool open);
    // The chosen book's values: its edits, else what is stored, else the
    // defaults.
    BillDefaultParams currentSetting() const;
    // The rows the chosen book shows (no tags for a shared book).
    QList<Row> rows() const;

    // A row's tap: its choices, then the chooser a choice asks for.
    QCoro::Task<> chooseRow(Row row);
    // A choice written into the chosen book's values as a tap would.
    QCoro::Task<> applyChoice(Row row, const QVariant &value);
    // Stores the changed books and closes.
    void onSave();
    // What saving stores: the stored map with every changed book's values.
    QMap<QString, BillDefaultParams> settingsToSave() const;

    // The choices a row offers for `current` in a shared book or not, in order.
    static QList<Choice> choicesOf(Row row, const BillDefaultParams &current, bool isShared);
    // The text a row shows for its value; empty where a picture shows it
    // (an account, members, a payer or tags by id).
    static QString valueText(Row row, const BillDefaultParams &current);

private:
    void write(const BillDefaultParams &params);
    void rebuild();
    QWidget *valueView(Row row, const BillDefaultParams &current) const;

    bool embedded_;
    qint64 chosenBook_ = 1;
    QMap<QString, BillDefaultParams> stored_;
    QMap<QString, BillDefaultParams> edited_;
    bool bookPanelOpen_ = false;
    QVBoxLayout *column_ = nullptr;
};
