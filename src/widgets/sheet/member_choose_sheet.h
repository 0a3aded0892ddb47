#pragma once

#include "core/db/beans/member_bean.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class ChooserGrid;
class EmptyView;
class QPainter;

// Paints a member's avatar (its picture, else its initial on its fixed
// palette colour) and name into a chooser cell; member id 0 is the "不选择"
// entry. `chosen` rings the avatar and colours the name.
void paintMemberCell(QPainter &painter, const QRectF &cell, const MemberBean &member, bool chosen,
                     const QWidget *place);
// The "不选择" entry, member id 0.
MemberBean notSelectedMember();

// The parameters of a MemberChooseSheet.
struct MemberChooseSheetOptions
{
    // A tap picks one member and finishes; else taps tick and "确 定" ends.
    bool single = true;
    QList<qint64> selectMids;
    // The shared book whose members are listed; none or empty: the local
    // members.
    std::optional<QString> sBid;
    QString title;
    // Without it the list starts with "不选择" (member id 0).
    bool mustChoose = false;
    bool showBackButton = true;
    bool showTitle = true;
    // Receives a single pick instead of the dialog closing with it.
    std::function<void(const MemberBean &)> onResult;
    // Closes the pop-up hosting the sheet; runs before the member manager
    // opens.
    std::function<void()> hostPopupCloser;
};

// The member chooser body: the members of the local list or of one shared
// book as avatars over names. Single mode closes its dialog with the tapped
// member (a MemberBean); multi mode ticks members and its "确 定" closes with
// the ticked ones in list order (a QList<MemberBean>).
class MemberChooseSheet : public QWidget
{
    Q_OBJECT
public:
    using Options = MemberChooseSheetOptions;
    explicit MemberChooseSheet(Options options, QWidget *parent = nullptr);

    const Options &options() const { return options_; }
    // What the grid lists, "不选择" included.
    const QList<MemberBean> &listed() const { return listed_; }
    ChooserGrid *grid() const { return grid_; }
    EmptyView *emptyView() const { return empty_; }
    QWidget *managerButton() const { return manager_; }
    QWidget *confirmButton() const { return confirm_; }
    QList<qint64> tickedMids() const { return ticked_; }

    void tap(int index);
    // Multi mode: closes with the ticked members in list order.
    void confirm();
    void openMemberManager();

    // Members that are not deleted: the local ones, or those of the shared
    // book `sBid`.
    static QList<MemberBean> membersOf(const std::optional<QString> &sBid);
    static bool isLocal(const std::optional<QString> &sBid) { return !sBid || sBid->isEmpty(); }

    // The payer chooser: single mode. With `enableLimitSize` the sheet draws
    // its own back button and title (empty: "选择成员") in the bottom panel;
    // otherwise it is a dialog 400 wide titled `title` or "选择成员".
    struct ShowOptions
    {
        bool enableLimitSize = false;
        bool mustChoose = false;
        std::optional<QString> sBid;
        QList<qint64> selectMids;
        QString title;
    };
    static QCoro::Task<std::optional<MemberBean>> show(QWidget *context, ShowOptions options);
    // Several members, without "不选择"; none when closed.
    static QCoro::Task<std::optional<QList<MemberBean>>> showMulti(QWidget *context, std::optional<QString> sBid,
                                                                   QList<qint64> selectMids, QString title);

    static constexpr double kCellWidth = 70;
    static constexpr double kCellHeight = 84;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void reload();

    Options options_;
    QList<MemberBean> listed_;
    QList<qint64> ticked_;
    ChooserGrid *grid_ = nullptr;
    EmptyView *empty_ = nullptr;
    QWidget *manager_ = nullptr;
    QWidget *confirm_ = nullptr;
};
