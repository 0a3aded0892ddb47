#pragma once

#include "core/beans/theme_share_bean.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ThemeShareApplyController;
class ZyBottomActions;

// Picks which of a theme's bill types to take over and applies them to a
// book: the expense and income types as two sections of parent cards with
// their children as chips. The choice lives in the controller, which the
// embedding page owns.
class ThemeShareApplyBillTypePage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSectionHeight = 50;
    static constexpr int kChipHeight = 30;

    explicit ThemeShareApplyBillTypePage(ThemeShareApplyController *controller, QWidget *parent = nullptr);
    ~ThemeShareApplyBillTypePage() override;

    ThemeShareApplyController *controller() const { return controller_; }

    // The types of the section of `kind` (2 expense, 1 income).
    QList<ThemeShareBillType> sectionTypes(qint64 kind) const;
    QList<ThemeShareBillType> childrenOf(const ThemeShareBillType &parent, qint64 kind) const;
    bool sectionWhollySelected(qint64 kind) const;
    int sectionSelectedCount(qint64 kind) const;
    void toggleSection(qint64 kind);
    bool parentWhollySelected(const ThemeShareBillType &parent) const;
    void toggleParentAll(const ThemeShareBillType &parent);
    void toggleOne(const QString &id);

    QString sectionTitle(qint64 kind) const;
    QString mainActionText() const;
    // The target book's name; "个人账本" for the all-books book.
    QString bookName() const;

    // The sections shown (headers, in order) and the parent cards.
    QList<QWidget *> sectionHeaders() const;
    QList<QWidget *> parentCards() const;
    QWidget *pinnedHeader() const;
    QWidget *emptyView() const { return empty_; }
    QWidget *typeManagementButton() const { return manage_; }
    ZyBottomActions *actions() const { return actions_; }

    // "应用分类": asks, then applies the chosen types.
    QCoro::Task<> applyChosen();
    QCoro::Task<> chooseBook();
    void openTypeManagement();

    // Asked before applying; the default is the confirmation dialog.
    std::function<QCoro::Task<std::optional<bool>>(QString title, QString message)> confirm;

private:
    class SectionHeader;
    class ParentCard;
    class Chip;

    QWidget *buildSection(qint64 kind, const QList<ThemeShareBillType> &types);
    QWidget *buildFlowStyle(qint64 kind, const QList<ThemeShareBillType> &types);
    void refreshSelection();
    void refreshBottomBar();
    void updatePinned();

    ThemeShareApplyController *controller_;
    QScrollArea *scroll_ = nullptr;
    QWidget *empty_ = nullptr;
    QList<QWidget *> headers_;
    QList<QWidget *> cards_;
    QList<QWidget *> chips_;
    SectionHeader *pinned_ = nullptr;
    ZyBottomActions *actions_ = nullptr;
    QWidget *manage_ = nullptr;
    QWidget *bookSlot_ = nullptr;
    bool manageShown_ = false;
};
