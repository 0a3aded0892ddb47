#include "widgets/sheet/bill_members_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "core/managers/member_manager.h"
#include "widgets/app_icons.h"
#include "widgets/color_palette.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/image_loader.h"
#include "widgets/member_tile.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_checkbox.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_image.h"
#include "widgets/zy_progress_indicator.h"
#include "widgets/zy_scroll_configuration.h"
#include "widgets/zy_sliding_control.h"
#include "widgets/zy_text_button.h"

#include "app/app_theme.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget *memberManagerButton(QWidget *place)
{
    QPointer<QWidget> guard = place;
    auto *button = new ZyIconButton(AppIcon::people, [guard] {
        if (guard) {
            QCoro::Task<> page = ChooserPages::openMemberManager(guard->window());
            Q_UNUSED(page);
        }
    });
    button->setObjectName(QStringLiteral("MemberManagerButton"));
    return button;
}

// The split without the "no member" entry, spread over `total`.
BillMembers editableCopy(const BillMembers &members, double total)
{
    BillMembers copy = members.deepCopy();
    copy.members.removeIf([](const BillMember &member) { return member.mid == 0; });
    if (copy.members.isEmpty())
        copy.total = total;
    else if (!NumExtension::isNegligible(copy.total - total))
        copy.resetWithAmount(total);
    return copy;
}

} // namespace

BillMembersSheetView::BillMembersSheetView(BillMembers members, double total, bool single,
                                           std::optional<QString> sBid, QWidget *parent)
    : QWidget(parent)
    , members_(std::move(members))
    , total_(total)
    , single_(single)
    , sBid_(std::move(sBid))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    const QList<MemberBean> members_of = MemberChooseSheet::membersOf(sBid_);
    const bool local = MemberChooseSheet::isLocal(sBid_);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 4, 8, 4);
    if (!single_) {
        auto *multi = new ZyTextButton(new QLabel(translate(QStringLiteral("多成员分摊"))), [this] {
            QCoro::Task<> opening = openMulti();
            Q_UNUSED(opening);
        });
        multi->setObjectName(QStringLiteral("MultiMembersButton"));
        multi_ = multi;
        bar->addWidget(multi);
    }
    bar->addStretch(1);
    if (local && ChooserPages::hasMemberManager()) {
        manager_ = memberManagerButton(this);
        bar->addWidget(manager_);
    }
    column->addLayout(bar);

    if (members_of.isEmpty()) {
        EmptyView::Options look;
        if (local && ChooserPages::hasMemberManager()) {
            QPointer<QWidget> guard = this;
            auto *add = new ZyTextButton(new QLabel(translate(QStringLiteral("添加成员"))), [guard] {
                if (guard) {
                    QCoro::Task<> page = ChooserPages::openMemberManager(guard->window());
                    Q_UNUSED(page);
                }
            });
            add->setObjectName(QStringLiteral("MemberChooseAdd"));
            look.bottom = add;
        }
        empty_ = new EmptyView(look);
        column->addWidget(empty_, 1);
        setMinimumHeight(260);
        return;
    }
    listed_.append(notSelectedMember());
    listed_.append(members_of);
    QList<ChooserGrid::Item> items;
    for (const MemberBean &member : listed_)
        items.append({member.name, QString()});
    ChooserGridLayout layout;
    layout.minCellWidth = MemberChooseSheet::kCellWidth;
    layout.cellHeight = MemberChooseSheet::kCellHeight;
    layout.mainSpacing = 4;
    layout.padding = QMargins(12, 4, 12, 8);
    grid_ = new ChooserGrid(
        items, layout,
        [this](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState) {
            const qint64 mid = listed_.at(index).mid.value_or(0);
            const bool chosen = members_.members.size() == 1 && members_.members.first().mid == mid;
            paintMemberCell(painter, cell, listed_.at(index), chosen, this);
        },
        [this](int index) { tap(index); });
    grid_->setObjectName(QStringLiteral("BillMembersGrid"));
    connect(&ImageLoader::instance(), &ImageLoader::imageReady, grid_, [this] { grid_->refresh(); });
    QWidget *scroll = grid_->inScrollArea();
    column->addWidget(scroll, 1);
    setMinimumHeight(std::min(grid_->heightForWidth(400) + 48, 420));
}

void BillMembersSheetView::tap(int index)
{
    if (index < 0 || index >= listed_.size())
        return;
    const BillMembers split = BillMembers::fromMember(listed_.at(index).mid.value_or(0), total_);
    closeZyDialog(this, QVariant::fromValue(split));
}

QCoro::Task<> BillMembersSheetView::openMulti()
{
    QPointer<BillMembersSheetView> self = this;
    const BillMembers copy = editableCopy(members_, total_);
    QCoro::Task<std::optional<BillMembers>> editing = MultiMembersChoose::show(window(), copy, sBid_);
    const std::optional<BillMembers> result = co_await editing;
    // Cancelling the editor comes back to this sheet.
    if (self && result)
        closeZyDialog(self, QVariant::fromValue(*result));
}

MultiMembersChoose::MultiMembersChoose(BillMembers members, std::optional<QString> sBid, QWidget *parent)
    : QWidget(parent)
    , members_(std::move(members))
    , sBid_(std::move(sBid))
{
    if (members_.calcType < 1 || members_.calcType > 3)
        members_.calcType = 2;
    listed_ = MemberChooseSheet::membersOf(sBid_);
    // Members of the split that the list no longer holds keep their rows.
    for (const BillMember &member : members_.members) {
        const bool known = std::any_of(listed_.begin(), listed_.end(),
                                       [&member](const MemberBean &bean) { return bean.mid == member.mid; });
        if (!known)
            listed_.append(member.info([](qint64 mid) { return MemberManager::instance().memberOf(mid); }));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    QList<std::pair<int, std::optional<QString>>> segments;
    segments.append({2, translate(QStringLiteral("固定值"))});
    segments.append({1, translate(QStringLiteral("份额"))});
    segments.append({3, translate(QStringLiteral("百分比"))});
    ZySlidingControl::Options look;
    look.fixedWidth = 90;
    tabs_ = ZySlidingControl::create<int>(members_.calcType, [this](const int &type) { setCalcType(type); }, segments,
                                          look);
    tabs_->setObjectName(QStringLiteral("MemberSplitTabs"));
    column->addWidget(tabs_, 0, Qt::AlignHCenter);

    summary_ = new QLabel;
    summary_->setObjectName(QStringLiteral("MemberSplitSummary"));
    summary_->setAlignment(Qt::AlignCenter);
    summary_->setFont(styledFont(summary_->font(), 13, QFont::Medium));
    column->addWidget(summary_);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rowsHost = new QWidget;
    rows_ = new QVBoxLayout(rowsHost);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(2);
    scroll->setWidget(rowsHost);
    column->addWidget(new ZyScrollConfiguration(scroll), 1);

    ZyBottomActions::Options bottom;
    bottom.cancelText = translate(QStringLiteral("取消成员分摊"));
    bottom.onCancel = [this] { cancelSharing(); };
    bottom.expandCancel = true;
    auto *actions = new ZyBottomActions(translate(QStringLiteral("确定")), [this] { confirm(); }, bottom);
    confirm_ = actions->confirmButton();
    cancelSharing_ = actions->cancelButton();
    setZyDialogDefaultButton(confirm_);
    column->addWidget(actions);
    rebuildRows();
    setMinimumHeight(420);
}

QString MultiMembersChoose::valueText(const BillMember &member) const
{
    switch (members_.calcType) {
    case 1:
        return NumExtension::toStringAsFixedWithoutZero(member.portion);
    case 3:
        return NumExtension::toStringAsFixedWithoutZero(member.portion * 100);
    default:
        return NumExtension::toStringAsFixedWithoutZero(member.amount);
    }
}

void MultiMembersChoose::rebuildRows()
{
    while (QLayoutItem *item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const MemberBean &bean : listed_) {
        const qint64 mid = bean.mid.value_or(0);
        const auto entry = std::find_if(members_.members.begin(), members_.members.end(),
                                        [mid](const BillMember &member) { return member.mid == mid; });
        const bool ticked = entry != members_.members.end();
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("MemberRow_%1").arg(mid));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(4, 4, 4, 4);
        line->setSpacing(8);
        auto *tick = new ZyCheckbox(ticked, [this, mid](bool on) {
            // After the row that holds the box has gone.
            QTimer::singleShot(0, this, [this, mid, on] { setTicked(mid, on); });
        });
        tick->setObjectName(QStringLiteral("MemberTick_%1").arg(mid));
        line->addWidget(tick);
        ZyImageOptions avatar;
        avatar.image = bean.avator();
        avatar.text = bean.name;
        avatar.textBackgroundColor = ColorPalette::staticColorWithId(mid);
        avatar.width = 28;
        avatar.height = 28;
        line->addWidget(new ZyImage(avatar));
        auto *name = new QLabel(bean.name);
        name->setFont(styledFont(name->font(), 14, ticked ? QFont::DemiBold : QFont::Normal));
        line->addWidget(name, 1);
        if (ticked) {
            auto *field = new QLineEdit(valueText(*entry));
            field->setObjectName(QStringLiteral("MemberValue_%1").arg(mid));
            field->setAlignment(Qt::AlignRight);
            field->setFixedWidth(90);
            field->setFrame(false);
            field->setFont(AppTheme::instance().numberStyle());
            const QColor fill = ZyContextExtensions::color12(this);
            field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: none; border-radius: 6px;"
                                                " padding: 4px 8px; color: %2; }")
                                     .arg(fill.name(QColor::HexArgb), ZyContextExtensions::color87(this).name(QColor::HexArgb)));
            auto *validator = new QDoubleValidator(0, 1e12, 2, field);
            validator->setNotation(QDoubleValidator::StandardNotation);
            field->setValidator(validator);
            connect(field, &QLineEdit::textEdited, this, [this, mid](const QString &text) {
                bool ok = false;
                const double value = text.toDouble(&ok);
                setValue(mid, ok ? value : 0);
            });
            line->addWidget(field);
            if (members_.calcType != 2) {
                auto *amount = new QLabel(NumExtension::toStringAsFixedWithoutZero(entry->amount));
                amount->setObjectName(QStringLiteral("MemberAmount_%1").arg(mid));
                amount->setMinimumWidth(60);
                amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                line->addWidget(amount);
            }
        }
        rows_->addWidget(row);
    }
    rows_->addStretch(1);
    refreshValues();
}

void MultiMembersChoose::refreshValues()
{
    const QWidget *focus = QApplication::focusWidget();
    for (const BillMember &member : members_.members) {
        if (QLineEdit *field = fieldOf(member.mid); field && field != focus)
            field->setText(valueText(member));
        if (auto *amount = findChild<QLabel *>(QStringLiteral("MemberAmount_%1").arg(member.mid)))
            amount->setText(NumExtension::toStringAsFixedWithoutZero(member.amount));
    }
    summary_->setText(NumExtension::toStringAsFixedWithoutZero(members_.sumAmount()) + QStringLiteral(" / ")
                      + NumExtension::toStringAsFixedWithoutZero(members_.total));
    const bool balanced = NumExtension::isNegligible(members_.remain());
    QPalette look = summary_->palette();
    look.setColor(QPalette::WindowText, balanced ? ZyContextExtensions::color54(this) : AppTheme::googleRed());
    summary_->setPalette(look);
}

QLineEdit *MultiMembersChoose::fieldOf(qint64 mid) const
{
    return findChild<QLineEdit *>(QStringLiteral("MemberValue_%1").arg(mid));
}

void MultiMembersChoose::setCalcType(int calcType)
{
    if (calcType < 1 || calcType > 3 || calcType == members_.calcType)
        return;
    members_.calcType = calcType;
    members_.reset();
    tabs_->setValue(calcType);
    rebuildRows();
}

void MultiMembersChoose::setTicked(qint64 mid, bool ticked)
{
    const bool present = std::any_of(members_.members.begin(), members_.members.end(),
                                     [mid](const BillMember &member) { return member.mid == mid; });
    if (ticked == present)
        return;
    if (ticked)
        members_.members.append(BillMember {mid, std::nullopt, 0.0, 1.0, false});
    else
        members_.members.removeIf([mid](const BillMember &member) { return member.mid == mid; });
    members_.computeMemberAmount();
    rebuildRows();
}

void MultiMembersChoose::setValue(qint64 mid, double value)
{
    for (BillMember &member : members_.members) {
        if (member.mid != mid)
            continue;
        member.fixed = true;
        switch (members_.calcType) {
        case 1:
            member.portion = std::max(0.0, value);
            break;
        case 3:
            member.portion = std::clamp(value / 100, 0.0, 1.0);
            member.amount = centRound(members_.total * member.portion);
            break;
        default:
            member.amount = std::max(0.0, value);
            break;
        }
    }
    members_.computeMemberAmount();
    refreshValues();
}

void MultiMembersChoose::confirm()
{
    closeZyDialog(this, QVariant::fromValue(members_));
}

void MultiMembersChoose::cancelSharing()
{
    BillMembers none;
    none.calcType = 1;
    none.total = 0;
    none.members.append(BillMember {0, std::nullopt, 0.0, 0.0, false});
    closeZyDialog(this, QVariant::fromValue(none));
}

QCoro::Task<std::optional<BillMembers>> MultiMembersChoose::show(QWidget *context, BillMembers members,
                                                                 std::optional<QString> sBid)
{
    auto *editor = new MultiMembersChoose(std::move(members), sBid);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("多成员分摊"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    if (MemberChooseSheet::isLocal(sBid) && ChooserPages::hasMemberManager()) {
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 8, 0);
        line->addWidget(memberManagerButton(editor));
        options.actions.append(holder);
    }
    const std::optional<QVariant> result = co_await showZyDialog(context, editor, options);
    if (!result || result->userType() != qMetaTypeId<BillMembers>())
        co_return std::nullopt;
    co_return result->value<BillMembers>();
}

QCoro::Task<std::optional<BillMembers>> BillMembersSheet::show(QWidget *context, std::optional<QString> sBid,
                                                               bool single, double amount,
                                                               std::optional<BillMembers> members)
{
    const double total = centRound(amount);
    if (!members || members->members.size() <= 1) {
        auto *view = new BillMembersSheetView(members.value_or(BillMembers {}), total, single, sBid);
        ZyDialogOptions options;
        options.title = translate(QStringLiteral("选择成员"));
        options.constraintsType = ZyDialogConstraintsType::fixed400x70;
        const std::optional<QVariant> result = co_await showZyDialog(context, view, options);
        if (!result || result->userType() != qMetaTypeId<BillMembers>())
            co_return std::nullopt;
        const BillMembers chosen = result->value<BillMembers>();
        if (chosen.members.isEmpty())
            co_return std::nullopt;
        co_return chosen;
    }
    members->total = total;
    QCoro::Task<std::optional<BillMembers>> editing = MultiMembersChoose::show(context, members->deepCopy(), sBid);
    const std::optional<BillMembers> edited = co_await editing;
    co_return edited;
}

namespace {

// Shows a progress indicator and, once it has been drawn, the editor.
class BillMembersMultiOpener : public QWidget
{
public:
    BillMembersMultiOpener(BillMembers members, std::function<void()> onCancel,
                           std::function<void(BillMembers)> onResult, std::optional<QString> sBid)
        : members_(std::move(members))
        , onCancel_(std::move(onCancel))
        , onResult_(std::move(onResult))
        , sBid_(std::move(sBid))
    {
        setObjectName(QStringLiteral("BillMembersMultiOpener"));
        auto *column = new QVBoxLayout(this);
        column->addWidget(new ZyProgressIndicator, 0, Qt::AlignCenter);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (started_)
            return;
        started_ = true;
        QTimer::singleShot(0, this, [this] {
            QCoro::Task<> opening = open(this, members_.deepCopy(), onCancel_, onResult_, sBid_);
            Q_UNUSED(opening);
        });
    }

private:
    static QCoro::Task<> open(QPointer<QWidget> view, BillMembers copy, std::function<void()> onCancel,
                              std::function<void(BillMembers)> onResult, std::optional<QString> sBid)
    {
        QCoro::Task<std::optional<BillMembers>> editing = MultiMembersChoose::show(view, std::move(copy), sBid);
        const std::optional<BillMembers> result = co_await editing;
        if (!view || !view->isVisible())
            co_return;
        if (result) {
            if (onResult)
                onResult(*result);
        } else if (onCancel) {
            onCancel();
        }
    }

    BillMembers members_;
    std::function<void()> onCancel_;
    std::function<void(BillMembers)> onResult_;
    std::optional<QString> sBid_;
    bool started_ = false;
};

} // namespace

QWidget *BillMembersSheet::multiOpener(BillMembers members, std::function<void()> onCancel,
                                       std::function<void(BillMembers)> onResult, std::optional<QString> sBid)
{
    return new BillMembersMultiOpener(std::move(members), std::move(onCancel), std::move(onResult), std::move(sBid));
}

void installBillMembersSheetOpener()
{
    setBillMembersSheetOpener([](BillMembersSheetRequest request) -> QCoro::Task<std::optional<BillMembers>> {
        return BillMembersSheet::show(request.context, request.sBid, request.singleOnly, request.total,
                                      request.members);
    });
}
