/*
 * Lets the user choose bill types and hands the choice back as one comma-joined string of ids. The
 * static show opens the sheet in a dialog and waits, while the constructor parses the given string
 * into chosen_. Taps on cards, chips and toggles edit that list, and each edit ends in rebuild,
 * which drops the content and draws it anew from chosen_, kind_ and BillTypeManager, so the
 * widgets hold no choice of their own. confirm closes the dialog with the joined ids, and show
 * passes them on to its caller.
 */
#include "features/functions/book/book_type_choose_sheet.h"
#include "widgets/theme_follow.h"

#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/managers/bill_type_manager.h"
#include "features/functions/book/book_page_parts.h"
#include "widgets/app_icons.h"
#include "widgets/bill_type_icon.h"
#include "widgets/dialogs/bill_type_edit_dialog.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/styled_font.h"
#include "widgets/tip_view.h"
#include "widgets/wrap_layout.h"
#include "widgets/zy_card.h"
#include "widgets/zy_cupertino_button.h"
#include "widgets/zy_sliding_control.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

#include <limits>

// Kind 1 is income (收入) and 2 is expense (支出); a missing income or any number other than 1 falls
// back to 2. The bar and the scroll area are built once here, and later redraws replace only the
// count text and what lies in body_.
BookTypeChooseSheet::BookTypeChooseSheet(std::optional<QString> types, std::optional<qint64> income, QWidget *parent)
    : QWidget(parent)
    , fixedIncome_(income)
    , kind_(income.value_or(2) == 1 ? 1 : 2)
    , chosen_(parseTypes(types))
{
    setObjectName(QStringLiteral("BookTypeChooseSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);
    auto *bar = new QHBoxLayout;
    count_ = PageKit::text(
        QString(), PageKit::TextLook {.size = 14, .weight = QFont::Medium, .color = ZyContextExtensions::color70});
    count_->setObjectName(QStringLiteral("BookTypeCount"));
    bar->addWidget(count_);
    bar->addStretch(1);
    // The callbacks below hold this guarded pointer instead of the bare sheet, so one that runs
    // after the sheet is destroyed does nothing.
    const QPointer<BookTypeChooseSheet> self(this);
    // The switch between the kinds exists only when the caller left the kind open; with a given
    // income a fixed title takes its place.
    if (!fixedIncome_) {
        auto *sides = new ZySlidingControl(
            qint64(kind_),
            [self](const QVariant &value) {
                if (self)
                    self->setKind(value.toLongLong());
            },
            {{qint64(2), translate(QStringLiteral("支出"))}, {qint64(1), translate(QStringLiteral("收入"))}});
        sides->setObjectName(QStringLiteral("BookTypeKind"));
        bar->addWidget(sides);
    } else {
        bar->addWidget(PageKit::text(translate(kind_ == 2 ? QStringLiteral("全部支出") : QStringLiteral("全部收入")),
                                     PageKit::look(PageKit::TextRole::Body, 15, QFont::DemiBold)));
    }
    bar->addStretch(1);
    auto *confirm = new ZyCupertinoButton(
        PageKit::text(translate(QStringLiteral("确定")),
                      PageKit::TextLook {.size = 15, .weight = QFont::Medium, .color = ZyContextExtensions::tintColor}),
        [self] {
            if (self)
                self->confirm();
        });
    confirm->setObjectName(QStringLiteral("BookTypeConfirm"));
    bar->addWidget(confirm);
    column->addLayout(bar);

    // scrolledColumn sets body_, which is still null before this call, so it has to come before
    // the rebuild at the end.
    QScrollArea *scroll = BookPageParts::scrolledColumn(body_, QMargins(), 8);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        scroll->setMaximumHeight(int(screen->availableGeometry().height() * 0.7));
    scroll->setMinimumHeight(320);
    column->addWidget(scroll, 1);
    // Every change of the types redraws the sheet; the choice stays.
    connect(&BillTypeManager::instance().observableTypes(), &ObservableBase::changed, this, [this] {
        // Several changes in one go lead to a single redraw: the first sets the flag and queues
        // the call, the others return here. With this sheet as its context, the queued call is
        // dropped if the sheet is destroyed first.
        if (rebuildQueued_)
            return;
        rebuildQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the redraw, so a change reported while rebuild runs can still
                // queue another one.
                rebuildQueued_ = false;
                rebuild();
            },
            Qt::QueuedConnection);
    });
    rebuild();
}

BookTypeChooseSheet::~BookTypeChooseSheet() = default;

// Pieces are trimmed before they are read, and the first of two equal ids keeps its place: "3,
// 5,x,,3" gives 3 and 5, since "x" and the empty piece fail to convert and the second 3 is already
// there. No string and an empty one both give an empty list.
QList<qint64> BookTypeChooseSheet::parseTypes(const std::optional<QString> &types)
{
    QList<qint64> ids;
    if (!types || types->isEmpty())
        return ids;
    for (const QString &piece : types->split(u',')) {
        bool ok = false;
        const qint64 id = piece.trimmed().toLongLong(&ok);
        if (ok && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QString BookTypeChooseSheet::joined() const
{
    QStringList pieces;
    for (const qint64 id : chosen_)
        pieces.append(QString::number(id));
    return pieces.join(u',');
}

// chosen_ is left alone, so ids picked under one kind survive a switch to the other. They still
// count in the number at the top and still come back from joined, though their cards are not
// drawn.
void BookTypeChooseSheet::setKind(qint64 kind)
{
    kind_ = kind == 1 ? 1 : 2;
    rebuild();
}

// Touches this one id only, for a top-level type and a sub-type alike. A sub-type may be chosen
// without its father; the tip drawn in rebuild tells the user that it then shows at the top level.
// An id chosen again goes to the end of the list.
void BookTypeChooseSheet::toggle(qint64 tid)
{
    if (chosen_.contains(tid))
        chosen_.removeAll(tid);
    else
        chosen_.append(tid);
    rebuild();
}

// The type itself has to be chosen too, not just its sub-types. For a type without usable
// sub-types the answer is simply whether it is chosen.
bool BookTypeChooseSheet::isFullyChosen(qint64 tid) const
{
    if (!chosen_.contains(tid))
        return false;
    for (const BillTypeBean &sub : BillTypeManager::instance().usefulSubTypesOf(tid)) {
        if (!chosen_.contains(sub.tid.value_or(0)))
            return false;
    }
    return true;
}

// A partly chosen family is completed first and cleared only by the next call. With type 10,
// sub-types 11 and 12 and only 11 chosen, the first call appends 10 and 12 and gives 11, 10, 12;
// the second removes all three. The state is tested once, before the list changes.
void BookTypeChooseSheet::toggleFamily(qint64 tid)
{
    QList<qint64> family {tid};
    for (const BillTypeBean &sub : BillTypeManager::instance().usefulSubTypesOf(tid))
        family.append(sub.tid.value_or(0));
    if (isFullyChosen(tid)) {
        for (const qint64 id : family)
            chosen_.removeAll(id);
    } else {
        for (const qint64 id : family) {
            if (!chosen_.contains(id))
                chosen_.append(id);
        }
    }
    rebuild();
}

// The new type gets the kind shown when the dialog opens, and the given father, or none for a
// top-level type. The sheet may be gone once the dialog answers, so self is tested before any
// member is touched. A cancelled dialog or a type without an id changes nothing; otherwise the new
// type is chosen at once.
QCoro::Task<> BookTypeChooseSheet::addType(std::optional<BillTypeBean> father)
{
    const QPointer<BookTypeChooseSheet> self(this);
    BillTypeEditArgs args;
    args.income = kind_;
    args.father = std::move(father);
    const std::optional<BillTypeBean> added = co_await BillTypeEditDialog::show(this, args);
    if (!self || !added || !added->tid)
        co_return;
    showToast(translate(QStringLiteral("添加分类成功")));
    if (!chosen_.contains(*added->tid))
        chosen_.append(*added->tid);
    rebuild();
}

// With nothing chosen this answers an empty string, which show keeps apart from a sheet closed
// without confirming.
void BookTypeChooseSheet::confirm()
{
    closeZyDialog(this, joined());
}

// Builds the card of one top-level type and enters it, its chips and its family toggle into the
// lookup tables, which rebuild must have emptied before. The face toggles the type alone, the
// round toggle the whole family. A type without an id is handled as id 0.
QWidget *BookTypeChooseSheet::buildCard(const BillTypeBean &type)
{
    const qint64 tid = type.tid.value_or(0);
    const QPointer<BookTypeChooseSheet> self(this);
    const QList<BillTypeBean> subs = BillTypeManager::instance().usefulSubTypesOf(tid);
    const bool chosen = chosen_.contains(tid);
    const QColor accent = ZyContextExtensions::tintColor(this);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    auto *face = new QWidget;
    auto *faceLine = new QHBoxLayout(face);
    faceLine->setContentsMargins(0, 0, 0, 0);
    faceLine->setSpacing(6);
    BillTypeIconOptions look;
    look.type = type;
    look.size = 22;
    look.selected = chosen;
    faceLine->addWidget(new BillTypeIcon(look));
    faceLine->addWidget(PageKit::text(
        type.shortname(),
        PageKit::TextLook {.size = 14,
                           .weight = chosen ? QFont::DemiBold : QFont::Normal,
                           .color = chosen ? ThemeColor(accent) : ThemeColor(ZyContextExtensions::color87)}));
    if (chosen)
        faceLine->addWidget(PageKit::iconLabel(AppIcon::check, 16, accent, this));
    faceLine->addStretch(1);
    auto *faceButton = new ZyCupertinoButton(face, [self, tid] {
        if (self)
            self->toggle(tid);
    });
    faceButton->setObjectName(QStringLiteral("BookTypeFace"));
    faceButton->setProperty("tid", tid);
    head->addWidget(faceButton, 1);
    // A family toggle makes sense only with sub-types. Without them the add button takes its place
    // in the head line; with them the add button follows the last chip.
    if (!subs.isEmpty()) {
        const bool full = isFullyChosen(tid);
        auto *toggle
            = new ZyCupertinoButton(PageKit::iconLabel(full ? AppIcon::checkCircle : AppIcon::radioButtonUnchecked, 20,
                                                       full ? accent : ZyContextExtensions::color38(this), this),
                                    [self, tid] {
                                        if (self)
                                            self->toggleFamily(tid);
                                    });
        toggle->setObjectName(QStringLiteral("BookTypeFamily"));
        toggle->setToolTip(translate(full ? QStringLiteral("取消全选") : QStringLiteral("全选")));
        toggles_.insert(tid, toggle);
        head->addWidget(toggle);
    } else {
        auto *plus = new ZyCupertinoButton(
            PageKit::iconLabel(AppIcon::add, 18, ZyContextExtensions::color54(this), this), [self, type] {
                if (self)
                    self->addType(type);
            });
        plus->setObjectName(QStringLiteral("BookTypeAddSub"));
        plus->setToolTip(translate(QStringLiteral("添加分类")));
        head->addWidget(plus);
    }
    column->addLayout(head);
    if (!subs.isEmpty()) {
        auto *chips = new QWidget;
        auto *flow = new WrapLayout(chips, 6, 6);
        for (const BillTypeBean &sub : subs) {
            const qint64 subTid = sub.tid.value_or(0);
            const bool subChosen = chosen_.contains(subTid);
            auto *chipFace = new QWidget;
            auto *chipLine = new QHBoxLayout(chipFace);
            chipLine->setContentsMargins(8, 3, 8, 3);
            chipLine->setSpacing(4);
            if (sub.extend1 != QStringLiteral("1")) {
                BillTypeIconOptions subLook;
                subLook.type = sub;
                subLook.size = 14;
                subLook.decoration = 0;
                chipLine->addWidget(new BillTypeIcon(subLook));
            }
            chipLine->addWidget(
                PageKit::text(sub.shortname(),
                              PageKit::TextLook {.size = 12,
                                                 .weight = QFont::Normal,
                                                 .color = subChosen ? ThemeColor(accent)
                                                                    : ThemeColor(ZyContextExtensions::color70)}));
            if (subChosen)
                chipLine->addWidget(PageKit::iconLabel(AppIcon::check, 12, accent, this));
            QColor fill = subChosen ? accent : ZyContextExtensions::color12(this);
            // A chosen chip is filled with the accent colour at 14 percent opacity, so its
            // accent-coloured text stays readable; any other chip keeps the alpha its colour came
            // with.
            fill.setAlphaF(subChosen ? 0.14f : fill.alphaF());
            // A plain QWidget does not paint its palette's Window colour unless this is set, and
            // the fill would not show.
            chipFace->setAutoFillBackground(true);
            QPalette palette = chipFace->palette();
            palette.setColor(QPalette::Window, fill);
            chipFace->setPalette(palette);
            auto *chip = new ZyCupertinoButton(chipFace, [self, subTid] {
                if (self)
                    self->toggle(subTid);
            });
            chip->setObjectName(QStringLiteral("BookTypeChip"));
            chip->setProperty("tid", subTid);
            chips_.insert(subTid, chip);
            flow->addWidget(chip);
        }
        auto *plus = new ZyCupertinoButton(
            PageKit::iconLabel(AppIcon::add, 14, ZyContextExtensions::color54(this), this), [self, type] {
                if (self)
                    self->addType(type);
            });
        plus->setObjectName(QStringLiteral("BookTypeAddSub"));
        plus->setToolTip(translate(QStringLiteral("添加分类")));
        flow->addWidget(plus);
        column->addWidget(chips);
    }
    auto *card = new ZyCard(box);
    card->setObjectName(QStringLiteral("BookTypeCard"));
    cards_.insert(tid, card);
    return card;
}

// Draws the whole content from the current state. The lookup tables and empty_ are reset together
// with the layout, because their pointers belong to the widgets of the previous drawing.
void BookTypeChooseSheet::rebuild()
{
    count_->setText(translate(QStringLiteral("已选 (%s)")).replace(QStringLiteral("%s"), QString::number(chosen_.size())));
    PageKit::clearLayout(body_);
    cards_.clear();
    chips_.clear();
    toggles_.clear();
    empty_ = nullptr;
    const QPointer<BookTypeChooseSheet> self(this);
    const QList<BillTypeBean> tops = BillTypeManager::instance().usefulTypesOfIncome(kind_);
    // Without types of this kind there are no cards to lay out, so a note and a button for a first
    // top-level type are the whole content.
    if (tops.isEmpty()) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        auto *note = PageKit::text(
            translate(kind_ == 1 ? QStringLiteral("没有可选收入分类~") : QStringLiteral("没有可选的支出分类")),
            PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = ZyContextExtensions::color54});
        note->setAlignment(Qt::AlignCenter);
        note->setMinimumHeight(160);
        column->addWidget(note);
        auto *add = new ZyConfirmButton(translate(QStringLiteral("添加分类")), [self] {
            if (self)
                self->addType(std::nullopt);
        });
        add->setObjectName(QStringLiteral("BookTypeAddTop"));
        column->addWidget(add);
        empty_ = box;
        body_->addWidget(box);
        body_->addStretch(1);
        return;
    }
    TipViewOptions tip;
    tip.dismissKey = QStringLiteral("book_type_choose_sheet");
    body_->addWidget(new TipView(translate(QStringLiteral("不选择一级分类，则其二级分类将按一级分类层级展示")), tip));
    QList<QWidget *> cards;
    for (const BillTypeBean &type : tops)
        cards.append(buildCard(type));
    auto *addBox = new QWidget;
    auto *addLine = new QHBoxLayout(addBox);
    addLine->setContentsMargins(10, 10, 10, 10);
    addLine->addWidget(PageKit::iconLabel(AppIcon::add, 18, ZyContextExtensions::color54(this), this));
    addLine->addWidget(
        PageKit::text(translate(QStringLiteral("添加一级分类")),
                      PageKit::TextLook {.size = 14, .weight = QFont::Normal, .color = ZyContextExtensions::color70}));
    addLine->addStretch(1);
    auto *addTop = new ZyCupertinoButton(new ZyCard(addBox), [self] {
        if (self)
            self->addType(std::nullopt);
    });
    addTop->setObjectName(QStringLiteral("BookTypeAddTop"));
    cards.append(addTop);
    // Two columns, each card into the shorter one.
    auto *grid = new QWidget;
    auto *row = new QHBoxLayout(grid);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    QVBoxLayout *columns[2] = {new QVBoxLayout, new QVBoxLayout};
    int heights[2] = {0, 0};
    for (QVBoxLayout *column : columns) {
        column->setSpacing(8);
        row->addLayout(column, 1);
    }
    // The cards are not laid out yet, so their size hints stand in for the heights, plus 8 for the
    // spacing; a tie goes left. With hints of 92, 50 and 40 the first card goes left (100), the
    // second right (58), the third right again (106), and a fourth would go left.
    for (QWidget *card : cards) {
        const int shorter = heights[0] <= heights[1] ? 0 : 1;
        columns[shorter]->addWidget(card);
        heights[shorter] += card->sizeHint().height() + 8;
    }
    // The stretch takes up the spare height below the shorter column, so its cards stay at the top
    // and are not pulled apart.
    for (QVBoxLayout *column : columns)
        column->addStretch(1);
    body_->addWidget(grid);
    body_->addStretch(1);
}

// Only a string counts as an answer, and confirm is what sends one. A dialog closed without an
// answer, or with a value of another type, gives nullopt, so the caller can leave its stored list
// as it is; an empty string means the user confirmed an empty choice.
QCoro::Task<std::optional<QString>> BookTypeChooseSheet::show(QWidget *context, std::optional<QString> types,
                                                              std::optional<qint64> income)
{
    auto *sheet = new BookTypeChooseSheet(std::move(types), income);
    ZyDialogOptions options;
    options.showHeader = false;
    options.constraints = SizeLimits {0, 560, 0, std::numeric_limits<double>::infinity()};
    const std::optional<QVariant> answer = co_await showZyDialog(context, sheet, options);
    if (!answer || answer->userType() != QMetaType::QString)
        co_return std::nullopt;
    co_return answer->toString();
}
