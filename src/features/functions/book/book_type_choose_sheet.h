#pragma once

#include "core/db/beans/bill_type_bean.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

// Picks the bill types a book is limited to: the top-level types of one kind
// as cards with their sub-types as chips, one by one or a whole family at
// once, and can add a missing type on the spot. Ids come back in the order
// they were chosen, the ones given at opening first.
class BookTypeChooseSheet : public QWidget
{
    Q_OBJECT
public:
    BookTypeChooseSheet(std::optional<QString> types, std::optional<qint64> income, QWidget *parent = nullptr);
    ~BookTypeChooseSheet() override;

    // The chosen ids joined by ","; none when the sheet was closed otherwise.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, std::optional<QString> types,
                                                    std::optional<qint64> income = std::nullopt);
    // The ids of a stored list in order; pieces that are not decimal
    // integers are skipped, and so are repeats.
    static QList<qint64> parseTypes(const std::optional<QString> &types);

    const QList<qint64> &chosen() const { return chosen_; }
    QString joined() const;
    qint64 kind() const { return kind_; }
    void setKind(qint64 kind);
    void toggle(qint64 tid);
    // Chooses the type and all its sub-types, or clears them all when the
    // family is fully chosen.
    void toggleFamily(qint64 tid);
    bool isFullyChosen(qint64 tid) const;
    QCoro::Task<> addType(std::optional<BillTypeBean> father);
    void confirm();

    QLabel *countLabel() const { return count_; }
    QWidget *card(qint64 tid) const { return cards_.value(tid); }
    QWidget *chip(qint64 tid) const { return chips_.value(tid); }
    QWidget *familyToggle(qint64 tid) const { return toggles_.value(tid); }
    QWidget *emptyNote() const { return empty_; }

private:
    void rebuild();
    QWidget *buildCard(const BillTypeBean &type);

    std::optional<qint64> fixedIncome_;
    qint64 kind_;
    QList<qint64> chosen_;
    QLabel *count_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QWidget *empty_ = nullptr;
    QHash<qint64, QWidget *> cards_;
    QHash<qint64, QWidget *> chips_;
    QHash<qint64, QWidget *> toggles_;
    bool rebuildQueued_ = false;
};
