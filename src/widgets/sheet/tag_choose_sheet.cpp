#include "widgets/sheet/tag_choose_sheet.h"

#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/managers/book_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/empty_view.h"
#include "widgets/sheet/chooser_grid.h"
#include "widgets/sheet/chooser_pages.h"
#include "widgets/styled_font.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_text_button.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace {

bool isLocal(const std::optional<QString> &sBid)
{
    return !sBid || sBid->isEmpty();
}

bool sameTag(const TagBean &a, const TagBean &b)
{
    return a.tagId && a.tagId == b.tagId;
}

void paintTagChip(QPainter &painter, const QRectF &cell, const TagBean &tag, bool ticked, const QWidget *place)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip = cell.adjusted(3, 3, -3, -3);
    const QColor color = tag.color.value_or(ZyContextExtensions::foregroundColor(place));
    QColor fill = ticked ? color : ZyContextExtensions::color12(place);
    if (ticked)
        fill.setAlphaF(0.16);
    painter.setPen(ticked ? QPen(color, 1.2) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    QRectF dot(chip.left() + 10, chip.center().y() - 4, 8, 8);
    double textLeft = dot.right() + 6;
    if (ticked) {
        AppIcons::paint(painter, QRectF(chip.left() + 6, chip.top(), 16, chip.height()), AppIcon::check, color, 14);
        textLeft = chip.left() + 24;
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(dot);
    }
    QFont font;
    font.setPixelSize(13);
    font.setWeight(ticked ? QFont::DemiBold : QFont::Normal);
    painter.setFont(font);
    painter.setPen(ticked ? color : ZyContextExtensions::color87(place));
    const QRectF text(textLeft, chip.top(), chip.right() - 8 - textLeft, chip.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(tag.name, Qt::ElideRight, text.width()));
}

} // namespace

TagChoosePage::Listed TagChoosePage::tagsOf(const std::optional<QString> &sBid)
{
    QList<TagBean> live;
    for (const TagBean &tag : TagManager::instance().tags()) {
        const bool inBook = isLocal(sBid) ? !tag.isShare() : tag.sBid == sBid;
        if (inBook && tag.del.value_or(0) == 0)
            live.append(tag);
    }
    QSet<qint64> groupIds;
    for (const TagBean &tag : live) {
        if (tag.father && *tag.father > 0)
            groupIds.insert(*tag.father);
    }
    Listed listed;
    for (const TagBean &tag : live) {
        const bool isGroup = tag.tagId && groupIds.contains(*tag.tagId);
        const bool inGroup = tag.father && *tag.father > 0;
        if (!isGroup && !inGroup) {
            listed.tags.append(tag);
            listed.sections.append(QString());
        }
    }
    for (const TagBean &group : live) {
        if (!group.tagId || !groupIds.contains(*group.tagId))
            continue;
        for (const TagBean &tag : live) {
            if (tag.father == group.tagId) {
                listed.tags.append(tag);
                listed.sections.append(group.name);
            }
        }
    }
    return listed;
}

TagChoosePage::TagChoosePage(Options options, QWidget *parent)
    : QWidget(parent)
    , options_(std::move(options))
    , selection_(options_.tags)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!options_.isInDialog) {
        auto *header = new QHBoxLayout;
        header->setContentsMargins(12, 8, 8, 4);
        auto *title = new QLabel(translate(QStringLiteral("选择标签")));
        title->setFont(styledFont(title->font(), 16, QFont::DemiBold));
        header->addWidget(title, 1);
        QPointer<TagChoosePage> guard = this;
        auto *manager = new ZyIconButton(AppIcon::label, [guard] {
            if (!guard)
                return;
            QCoro::Task<> opening = openTagManagerFromSheet(guard->window(), guard->options_.sBid);
            Q_UNUSED(opening);
        });
        manager->setObjectName(QStringLiteral("TagManagerButton"));
        manager_ = manager;
        header->addWidget(manager);
        column->addLayout(header);
    }
    reload();
    connect(&TagManager::instance().observableTags(), &ObservableBase::changed, this, &TagChoosePage::reload);
    setMinimumHeight(240);
}

void TagChoosePage::reload()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    const int bodyAt = options_.isInDialog ? 0 : 1;
    if (QLayoutItem *old = column->itemAt(bodyAt)) {
        QWidget *body = old->widget();
        column->removeWidget(body);
        delete body;
    }
    grid_ = nullptr;
    empty_ = nullptr;
    const Listed listed = tagsOf(options_.sBid);
    listed_ = listed.tags;
    sections_ = listed.sections;
    if (listed_.isEmpty()) {
        empty_ = new EmptyView;
        column->insertWidget(bodyAt, empty_, 1);
        return;
    }
    QList<ChooserGrid::Item> items;
    for (int i = 0; i < listed_.size(); ++i)
        items.append({listed_[i].name, sections_[i]});
    ChooserGridLayout layout;
    layout.minCellWidth = 88;
    layout.cellHeight = 36;
    layout.mainSpacing = 4;
    layout.crossSpacing = 4;
    layout.padding = QMargins(12, 8, 12, 12);
    grid_ = new ChooserGrid(
        items, layout,
        [this](QPainter &painter, const QRectF &cell, int index, ChooserGrid::CellState) {
            const TagBean &tag = listed_.at(index);
            const bool ticked = std::any_of(selection_.begin(), selection_.end(),
                                            [&tag](const TagBean &chosen) { return sameTag(chosen, tag); });
            paintTagChip(painter, cell, tag, ticked, this);
        },
        [this](int index) { toggle(index); });
    grid_->setObjectName(QStringLiteral("TagChooseGrid"));
    QWidget *scroll = grid_->inScrollArea();
    column->insertWidget(bodyAt, scroll, 1);
}

void TagChoosePage::toggle(int index)
{
    if (index < 0 || index >= listed_.size())
        return;
    const TagBean tag = listed_.at(index);
    const qsizetype removed = selection_.removeIf([&tag](const TagBean &chosen) { return sameTag(chosen, tag); });
    if (removed == 0)
        selection_.append(tag);
    if (grid_)
        grid_->refresh();
    if (options_.onResult)
        options_.onResult(selection_);
}

QCoro::Task<> chooseTags(QWidget *context, std::optional<QString> sBid,
                         std::function<void(const QList<TagBean> &)> onResult, QList<TagBean> tags)
{
    TagChoosePage::Options body;
    body.sBid = sBid;
    body.tags = std::move(tags);
    body.onResult = std::move(onResult);
    body.isInDialog = true;
    auto *page = new TagChoosePage(body);
    ZyDialogOptions options;
    options.title = translate(QStringLiteral("选择标签"));
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    options.backgroundColor = ZyContextExtensions::pageBackgroundColor();
    QPointer<QWidget> guard = page;
    ZyIconButton::Options look;
    look.iconSize = 24;
    auto *manager = new ZyIconButton(
        AppIcon::label,
        [guard, sBid] {
            if (!guard)
                return;
            QCoro::Task<> opening = openTagManagerFromSheet(guard->window(), sBid);
            Q_UNUSED(opening);
        },
        look);
    manager->setObjectName(QStringLiteral("TagManagerButton"));
    options.actions.append(manager);
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, page, options);
    co_await dialog;
}

QCoro::Task<> openTagManagerFromSheet(QWidget *context, std::optional<QString> sBid)
{
    if (isLocal(sBid)) {
        QCoro::Task<> page = ChooserPages::openTagManager(context);
        co_await page;
        co_return;
    }
    const std::optional<BillBookBean> book = BookManager::instance().bookOfSBid(sBid);
    const ChooserPages::ShareBookTagsPageHooks &hooks = ChooserPages::shareBookTagsPage();
    if (!book || !hooks.build)
        co_return;
    QWidget *page = hooks.build(*book);
    if (!page)
        co_return;
    QPointer<QWidget> guard = page;
    const auto closeWithConfirm = hooks.closeWithConfirm;
    const auto saveAndClose = hooks.saveAndClose;
    ZyDialogOptions options;
    options.title = translateArgs(QStringLiteral("%s · 标签"), {book->name});
    options.constraintsType = ZyDialogConstraintsType::fixed400x70;
    auto *back = new ZyBackButton([guard, closeWithConfirm] {
        if (guard && closeWithConfirm) {
            QCoro::Task<> closing = closeWithConfirm(guard);
            Q_UNUSED(closing);
        }
    });
    back->setObjectName(QStringLiteral("ShareBookTagsBack"));
    options.leading = back;
    auto *save = new ZyTextButton(new QLabel(translate(QStringLiteral("保存"))), [guard, saveAndClose] {
        if (guard && saveAndClose) {
            QCoro::Task<> saving = saveAndClose(guard);
            Q_UNUSED(saving);
        }
    });
    save->setObjectName(QStringLiteral("ShareBookTagsSave"));
    options.actions.append(save);
    QCoro::Task<std::optional<QVariant>> dialog = showZyDialog(context, page, options);
    co_await dialog;
}
