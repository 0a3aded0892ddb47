#pragma once

#include "core/db/beans/common_group_bean.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class GroupAzList;
class QLineEdit;
class QStackedWidget;
class ZyTapSurface;

// A merchant as the letter lists file it: its index letter and the pinyin
// it is searched by.
struct MerchantPick
{
    explicit MerchantPick(CommonGroupBean merchant);

    CommonGroupBean merchant;
    QString letter;
    QString pinyin;
    bool isGroupStart = false;
};

// Picks the merchant of a bill, template or invoice: a search by name or
// pinyin, "不指定" and the active merchants by letter. An empty search offers
// to add a merchant of the typed name, which is then the choice.
class MerchantChooseSheet : public QWidget
{
    Q_OBJECT
public:
    // Without `onResult` a choice closes the sheet's dialog.
    explicit MerchantChooseSheet(std::optional<qint64> merchantId,
                                 std::function<void(const CommonGroupBean &)> onResult = {},
                                 QWidget *parent = nullptr);
    ~MerchantChooseSheet() override;

    // The dialog titled "选择商家", 400 wide, with the manager as its action:
    // the chosen merchant, the placeholder of id 0 for "不指定", none when
    // dismissed.
    static QCoro::Task<std::optional<CommonGroupBean>> show(QWidget *context, std::optional<qint64> merchantId);

    // The merchant editor (row to edit or none, preset name) completing with
    // the stored row, and the manager page; the merchant screens install them.
    using Editor = std::function<QCoro::Task<std::optional<CommonGroupBean>>(
        QWidget *context, std::optional<CommonGroupBean> merchant, QString initialName)>;
    static Editor &editor();
    static std::function<QCoro::Task<>(QWidget *context)> &managerOpener();

    // The active merchants matching `search` (trimmed: name as typed, or
    // pinyin in lower case), by letter, "#" first; group starts marked.
    static QList<MerchantPick> picks(const QList<CommonGroupBean> &merchants, const QString &search);
    static CommonGroupBean unspecified();

    void setSearchText(const QString &text);
    QString searchText() const { return search_; }
    const QList<MerchantPick> &shownPicks() const { return picks_; }
    bool isUnspecifiedTicked() const;
    bool isEmptyShown() const;
    GroupAzList *list() const { return list_; }
    QLineEdit *searchField() const { return field_; }

    void emitResult(const CommonGroupBean &merchant);
    QCoro::Task<> addMerchant(QString name);
    QCoro::Task<> editMerchant(CommonGroupBean merchant);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();

    std::optional<qint64> merchantId_;
    std::function<void(const CommonGroupBean &)> onResult_;
    QString search_;
    QList<MerchantPick> picks_;
    QLineEdit *field_ = nullptr;
    QWidget *unspecifiedRow_ = nullptr;
    QStackedWidget *stack_ = nullptr;
    GroupAzList *list_ = nullptr;
    QWidget *empty_ = nullptr;
    std::shared_ptr<std::optional<CommonGroupBean>> outcome_ = std::make_shared<std::optional<CommonGroupBean>>();
};
