/*
 * Lets the user set, book by book, the values that a new bill starts with: its type, category,
 * account, members, payer and tags. A tap on a row runs chooseRow, which offers choicesOf and
 * passes the answer to applyChoice; write then puts the changed setting into edited_ and rebuild
 * draws the page anew. stored_ keeps what was loaded, and currentSetting lets an edit win over it.
 * Edits stay in memory until onSave merges both maps, so leaving the page without saving drops
 * them. In the account, member, payer and tag fields positive numbers are ids, while zero,
 * negative numbers and empty text stand for rules.
 */
#include "features/settings/bill_default_params_page.h"

#include "app/app_theme.h"
#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/toast.h"
#include "common/translation_service.h"
#include "core/db/beans/bill_members.h"
#include "core/db/beans/cash_dates.h"
#include "core/managers/book_manager.h"
#include "core/managers/cash_manager.h"
#include "core/managers/tag_manager.h"
#include "widgets/book_cover.h"
#include "widgets/cash_icon.h"
#include "widgets/custom_cupertino_page_bar.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/multi_image.h"
#include "widgets/my_list_tile.h"
#include "widgets/page_kit/page_kit.h"
#include "widgets/sheet/cash_choose_sheet.h"
#include "widgets/sheet/member_choose_sheet.h"
#include "widgets/sheet/setting_sheet_rows.h"
#include "widgets/sheet/tag_choose_sheet.h"
#include "widgets/styled_font.h"
#include "widgets/zy_bottom_actions.h"
#include "widgets/zy_card.h"
#include "widgets/zy_icon_button.h"
#include "widgets/zy_icon_view.h"
#include "widgets/zy_ink_well.h"
#include "widgets/zy_pop_route.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The choices that open a chooser rather than carry a value.
const QString kPickOne = QStringLiteral("pick");
// Both markers travel in the same QVariant as real values. Member and tag values are strings too,
// but they hold numbers such as "-1" or "12,15", so neither marker can be mistaken for one.
const QString kPickMany = QStringLiteral("pickMany");

// The settings maps are keyed by the book's id in decimal text, so book 3 is found under "3".
// Reads and writes have to go through this one form to meet the same entry.
QString bookKey(qint64 bookId)
{
    return QString::number(bookId);
}

// Keeps the positive numbers of a comma-separated text, in their order and with duplicates, and
// drops the rest: "12,x,-1,15" gives 12 and 15, while "", "0" and "-1" give an empty list. That is
// what lets rule codes share a field with ids.
QList<qint64> idsOf(const QString &text)
{
    QList<qint64> ids;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.toLongLong(&ok);
        if (ok && id > 0)
            ids.append(id);
    }
    return ids;
}

// A list of ids rather than one of the rules ("", "0", "-1", "-2").
bool namesIds(const QString &text)
{
    return !idsOf(text).isEmpty();
}

// One member of the book, a choice required; none when dismissed.
QCoro::Task<std::optional<MemberBean>> chooseOneMember(QWidget *context, std::optional<QString> sBid)
{
    MemberChooseSheet::ShowOptions options;
    options.mustChoose = true;
    options.sBid = std::move(sBid);
    return MemberChooseSheet::show(context, options);
}

// The ids of `items` joined by ",", in their order.
template<class T, class Id> QString joinedIds(const QList<T> &items, Id id)
{
    QStringList ids;
    for (const T &item : items) {
        // An item without an id is left out, so the text never holds an empty part; an empty list
        // gives "".
        if (const std::optional<qint64> value = id(item))
            ids.append(QString::number(*value));
    }
    return ids.join(QLatin1Char(','));
}

QString rowTitle(BillDefaultParamsPage::Row row)
{
    using Row = BillDefaultParamsPage::Row;
    switch (row) {
    case Row::income:
        return translate(QStringLiteral("收支类型"));
    case Row::billType:
        return translate(QStringLiteral("分类"));
    case Row::cash:
        return translate(QStringLiteral("账户"));
    case Row::member:
        return translate(QStringLiteral("成员"));
    case Row::payer:
        return translate(QStringLiteral("付款人"));
    case Row::tag:
        return translate(QStringLiteral("标签"));
    }
    return {};
}

QString rowKey(BillDefaultParamsPage::Row row)
{
    // Indexed by the enumerator's number, so the order must follow the declaration of Row, and a
    // new row needs its entry here; an index past the end would be undefined behaviour.
    static const char *keys[] = {"income", "billType", "cash", "member", "payer", "tag"};
    return QLatin1String(keys[int(row)]);
}

} // namespace

// Builds the fixed frame once: the bar, the scrolling body and the save button below it. What
// changes with the book or an edit lives in column_, which rebuild fills, so column_, chosenBook_
// and stored_ must be set before the call at the end.
BillDefaultParamsPage::BillDefaultParamsPage(bool embedded, QWidget *parent)
    : QWidget(parent)
    , embedded_(embedded)
{
    setObjectName(QStringLiteral("billDefaultParamsPage"));
    const qint64 current = DataCenter::instance().currentBookId().get();
    // With no current book (0) the page starts on book 1. From here on the choice belongs to the
    // page: picking another book changes chosenBook_ and leaves the app's current book alone.
    chosenBook_ = current == 0 ? 1 : current;
    stored_ = BillDefaultParams::loadSettings();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomCupertinoPageBar::Options bar;
    bar.title = translate(QStringLiteral("记账默认配置"));
    // An embedded page has no route of its own to leave, so it gets no back button; onSave makes
    // the same distinction.
    if (!embedded_)
        bar.leading = new ZyBackButton([this] { zyPopRoute(this); });
    ZyIconButtonOptions look;
    look.key = QStringLiteral("defaultParamsSaveAction");
    auto *save = new ZyIconButton(AppIcon::done, [this] { onSave(); }, look);
    save->setAccessibleName(translate(QStringLiteral("保存配置")));
    bar.trailing = save;
    outer->addWidget(new CustomCupertinoPageBar(bar));
    auto *scroll = SettingSheetRows::scrollArea();
    auto *body = new QWidget;
    column_ = new QVBoxLayout(body);
    column_->setContentsMargins(0, 0, 0, 8);
    column_->setSpacing(4);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto *actions = new ZyBottomActions(translate(QStringLiteral("保存配置")), [this] { onSave(); });
    actions->setObjectName(QStringLiteral("defaultParamsSave"));
    outer->addWidget(actions);
    rebuild();
}

// Looks in the unsaved edits first, then in the stored settings, and falls back to a default-made
// BillDefaultParams for a book found in neither. The result is a copy, so a change to it counts
// only once it is handed to write.
BillDefaultParams BillDefaultParamsPage::currentSetting() const
{
    const QString key = bookKey(chosenBook_);
    if (edited_.contains(key))
        return edited_.value(key);
    return stored_.value(key, BillDefaultParams {});
}

QList<BillDefaultParamsPage::Row> BillDefaultParamsPage::rows() const
{
    QList<Row> rows {Row::income, Row::billType, Row::cash, Row::member, Row::payer};
    // A shared book has no tag row; its tag setting is neither shown nor changed here.
    if (!BookManager::instance().bookOf(chosenBook_).isShare())
        rows.append(Row::tag);
    return rows;
}

// Closes the panel along with the choice. Edits made for the previous book stay in edited_ under
// that book's key, so the user can switch back and forth and save several books at once.
void BillDefaultParamsPage::chooseBook(qint64 bookId)
{
    chosenBook_ = bookId;
    bookPanelOpen_ = false;
    rebuild();
}

void BillDefaultParamsPage::setBookPanelOpen(bool open)
{
    bookPanelOpen_ = open;
    rebuild();
}

// Pairs the titles of a row with the codes applyChoice stores. A code has meaning only within its
// row: 0 is "last used" for the category but "not specified" for the account, and -1 is "not
// specified" for the category but "as last used with the category" for the account. valueText
// reads the same codes back, so the two must change together.
QList<BillDefaultParamsPage::Choice> BillDefaultParamsPage::choicesOf(Row row, const BillDefaultParams &current,
                                                                      bool isShared)
{
    switch (row) {
    case Row::income:
        return {{translate(QStringLiteral("收入")), qint64(1)},
                {translate(QStringLiteral("支出")), qint64(2)},
                {translate(QStringLiteral("转账")), qint64(3)}};
    case Row::billType:
        return {{translate(QStringLiteral("不指定")), qint64(-1)},
                {translate(QStringLiteral("上次使用的分类")), qint64(0)}};
    case Row::cash: {
        QList<Choice> choices {{translate(QStringLiteral("不指定")), qint64(0)},
                               {translate(QStringLiteral("指定账户")), kPickOne},
                               {translate(QStringLiteral("上次分类使用的账户")), qint64(-1)}};
        // Account and member may not each be taken from the other, as neither would then have a
        // starting point. With member "-2" (from the account) the account's -2 (from the member)
        // is not offered, and the member row below applies the reverse. Account -3 and payer -2
        // exclude each other in the same way.
        if (current.member != QStringLiteral("-2"))
            choices.append({translate(QStringLiteral("上次成员使用的账户")), qint64(-2)});
        if (current.payer != -2)
            choices.append({translate(QStringLiteral("上次付款人使用的账户")), qint64(-3)});
        return choices;
    }
    case Row::member: {
        QList<Choice> choices {{translate(QStringLiteral("不指定")), QStringLiteral("0")},
                               {translate(QStringLiteral("指定成员")), kPickOne},
                               {translate(QStringLiteral("指定成员均摊")), kPickMany},
                               {translate(QStringLiteral("上次分类使用的成员")), QStringLiteral("-1")}};
        // In a shared book the account does not lead to a member, whatever the account setting is;
        // the payer row has the same limit.
        if (!isShared && current.cash != -2)
            choices.append({translate(QStringLiteral("上次账户使用的成员")), QStringLiteral("-2")});
        return choices;
    }
    case Row::payer: {
        QList<Choice> choices {{translate(QStringLiteral("不指定")), qint64(0)},
                               {translate(QStringLiteral("指定付款人")), kPickOne},
                               {translate(QStringLiteral("上次分类使用的付款人")), qint64(-1)}};
        if (!isShared && current.cash != -3)
            choices.append({translate(QStringLiteral("上次账户使用的付款人")), qint64(-2)});
        return choices;
    }
    case Row::tag:
        return {{translate(QStringLiteral("不指定")), QString()},
                {translate(QStringLiteral("指定标签")), kPickOne},
                {translate(QStringLiteral("上次分类使用的标签")), QStringLiteral("-1")}};
    }
    return {};
}

// Names the rules and returns an empty text for the rest, which tells valueView that there may be
// ids to draw. Account 0 gives the "not specified" text, while account 7 gives an empty one and is
// then drawn with its icon and name.
QString BillDefaultParamsPage::valueText(Row row, const BillDefaultParams &current)
{
    switch (row) {
    case Row::income:
        if (current.income == 1)
            return translate(QStringLiteral("收入"));
        if (current.income == 2)
            return translate(QStringLiteral("支出"));
        if (current.income == 3)
            return translate(QStringLiteral("转账"));
        return {};
    case Row::billType:
        if (current.billType == 0)
            return translate(QStringLiteral("上次使用的分类"));
        return current.billType == -1 ? translate(QStringLiteral("不指定")) : QString();
    case Row::cash:
        switch (current.cash) {
        case 0:
            return translate(QStringLiteral("不指定"));
        case -1:
            return translate(QStringLiteral("上次分类使用的账户"));
        case -2:
            return translate(QStringLiteral("上次成员使用的账户"));
        case -3:
            return translate(QStringLiteral("上次付款人使用的账户"));
        default:
            return {};
        }
    case Row::member:
        // An empty text and "0" mean the same. The menu stores "0", while applyChoice can leave an
        // empty text after a member was picked.
        if (current.member.isEmpty() || current.member == QStringLiteral("0"))
            return translate(QStringLiteral("不指定"));
        if (current.member == QStringLiteral("-1"))
            return translate(QStringLiteral("上次分类使用的成员"));
        if (current.member == QStringLiteral("-2"))
            return translate(QStringLiteral("上次账户使用的成员"));
        return {};
    case Row::payer:
        if (current.payer == 0)
            return translate(QStringLiteral("不指定"));
        if (current.payer == -1)
            return translate(QStringLiteral("上次分类使用的付款人"));
        if (current.payer == -2)
            return translate(QStringLiteral("上次账户使用的付款人"));
        return {};
    case Row::tag:
        if (current.tag.isEmpty())
            return translate(QStringLiteral("不指定"));
        if (current.tag == QStringLiteral("-1"))
            return translate(QStringLiteral("上次分类使用的标签"));
        return {};
    }
    return {};
}

QWidget *BillDefaultParamsPage::valueView(Row row, const BillDefaultParams &current) const
{
    const QString text = valueText(row, current);
    // Type and category have no ids to draw, so they end here even when their text is empty. The
    // four other rows go on only when valueText found no rule.
    if (!text.isEmpty() || (row != Row::cash && row != Row::member && row != Row::payer && row != Row::tag))
        return SettingSheetRows::trailingText(text);
    if (row == Row::cash) {
        if (current.cash <= 0)
            return SettingSheetRows::trailingText({});
        const CashBean cash = CashManager::instance().cashOf(current.cash);
        auto *view = new QWidget;
        auto *line = new QHBoxLayout(view);
        line->setContentsMargins(0, 0, 0, 0);
        CashIconOptions icon;
        icon.cash = cash;
        icon.size = 22;
        line->addWidget(new CashIcon(icon));
        line->addWidget(new QLabel(CashDates::nameDesc(cash)));
        return view;
    }
    if (row == Row::member || row == Row::payer) {
        const QList<qint64> ids = row == Row::member ? idsOf(current.member) : QList<qint64> {current.payer};
        // idsOf yields positive ids only, so the test of the first id matters for the payer, whose
        // number is put into the list unchecked. An unknown negative code ends as an empty text
        // here.
        if (ids.isEmpty() || ids.first() <= 0)
            return SettingSheetRows::trailingText({});
        return MultiImage::members(BillMembers::fromMembers(ids, 0), 28);
    }
    // Tags: one chip per tag that still exists, in the tag list's order.
    auto *view = new QWidget;
    auto *line = new QHBoxLayout(view);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    const QList<qint64> ids = idsOf(current.tag);
    for (const TagBean &tag : TagManager::instance().tags()) {
        if (!tag.tagId || !ids.contains(*tag.tagId))
            continue;
        // A tag without a colour of its own takes the theme's tint.
        const QColor color = tag.color.value_or(ZyContextExtensions::tintColor(this));
        auto *chip = new QLabel(QStringLiteral("# ") + tag.name);
        chip->setContentsMargins(8, 2, 8, 2);
        QColor fill = color;
        fill.setAlphaF(0.1);
        // The fill is the text colour at a tenth of its opacity. HexArgb is needed to carry that
        // alpha into the style sheet; the plain form of name() drops it, and the label would
        // vanish into a solid fill of its own colour.
        chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; }")
                                .arg(color.name(QColor::HexArgb), fill.name(QColor::HexArgb)));
        line->addWidget(chip);
    }
    return view;
}

// Replaces the chosen book's whole setting, not a single field, so params must start from
// currentSetting or the book's other choices would be lost.
void BillDefaultParamsPage::write(const BillDefaultParams &params)
{
    edited_.insert(bookKey(chosenBook_), params);
    rebuild();
}

QCoro::Task<> BillDefaultParamsPage::chooseRow(Row row)
{
    // The page can be destroyed while the sheet is open. The pointer then turns null, and it has
    // to be checked after the wait before any member is touched.
    QPointer<BillDefaultParamsPage> self(this);
    const bool isShared = BookManager::instance().bookOf(chosenBook_).isShare();
    QVariantList items;
    for (const Choice &choice : choicesOf(row, currentSetting(), isShared))
        items.append(QVariantMap {{QStringLiteral("title"), choice.title}, {QStringLiteral("value"), choice.value}});
    const QVariant title = row == Row::income || row == Row::billType ? QVariant() : QVariant(rowTitle(row));
    QCoro::Task<std::optional<QVariant>> asking = showActionSheetDialog(this, title, items);
    const std::optional<QVariant> chosen = co_await asking;
    if (!self || !chosen)
        co_return;
    QCoro::Task<> applying = applyChoice(row, *chosen);
    co_await applying;
}

// Works on a copy of the setting and reaches write only with a finished answer: dismissing a
// chooser returns early and leaves the setting as it was. Each wait on a chooser is followed by a
// check that the page still exists.
QCoro::Task<> BillDefaultParamsPage::applyChoice(Row row, const QVariant &value)
{
    QPointer<BillDefaultParamsPage> self(this);
    const BillBookBean book = BookManager::instance().bookOf(chosenBook_);
    BillDefaultParams params = currentSetting();
    // The type is tested as well as the text, so the numeric codes of the other choices are never
    // compared as strings.
    const bool pickOne = value.typeId() == QMetaType::QString && value.toString() == kPickOne;
    const bool pickMany = value.typeId() == QMetaType::QString && value.toString() == kPickMany;
    switch (row) {
    case Row::income:
    case Row::billType: {
        const qint64 chosen = value.toLongLong();
        // One reference serves both rows, as both fields are plain numbers. Choosing the value
        // already set returns before write and spares a rebuild.
        qint64 &field = row == Row::income ? params.income : params.billType;
        if (chosen == field)
            co_return;
        field = chosen;
        break;
    }
    case Row::cash:
        if (pickOne) {
            CashChooseSheet::Inputs inputs;
            inputs.mustChoose = true;
            inputs.bid = chosenBook_;
            QCoro::Task<std::optional<CashBean>> choosing = CashChooseSheet::show(this, inputs);
            const std::optional<CashBean> cash = co_await choosing;
            if (!self || !cash)
                co_return;
            // An account without an id falls back to 0, which is "not specified".
            params.cash = cash->cid.value_or(0);
        } else {
            params.cash = value.toLongLong();
        }
        break;
    case Row::member:
        if (pickOne) {
            QCoro::Task<std::optional<MemberBean>> choosing = chooseOneMember(this, book.sBid);
            const std::optional<MemberBean> member = co_await choosing;
            if (!self || !member)
                co_return;
            // A missing id counts as 0 and takes the empty text, so the id is dereferenced only
            // when it is present and at least 1.
            params.member = member->mid.value_or(0) < 1 ? QString() : QString::number(*member->mid);
        } else if (pickMany) {
            // The chooser starts with the members already named. A rule such as "-1" names nobody,
            // so after one the selection starts empty.
            QCoro::Task<std::optional<QList<MemberBean>>> choosing = MemberChooseSheet::showMulti(
                this, book.sBid, idsOf(params.member), translate(QStringLiteral("选择多个成员")));
            const std::optional<QList<MemberBean>> members = co_await choosing;
            if (!self || !members)
                co_return;
            // Members 12 and 15 are stored as "12,15". An empty selection gives "", which
            // valueText shows as "not specified".
            params.member = joinedIds(*members, [](const MemberBean &member) { return member.mid; });
        } else {
            params.member = value.toString();
        }
        break;
    case Row::payer:
        if (pickOne) {
            QCoro::Task<std::optional<MemberBean>> choosing = chooseOneMember(this, book.sBid);
            const std::optional<MemberBean> member = co_await choosing;
            if (!self || !member)
                co_return;
            params.payer = member->mid.value_or(0);
        } else {
            params.payer = value.toLongLong();
        }
        break;
    case Row::tag:
        if (pickOne) {
            // Stays without a value unless the callback runs, which tells a dismissed chooser from
            // an empty selection: the first keeps the old tags, the second clears them. The
            // callback writes to this local by reference, so it must not be called after this
            // coroutine has ended.
            std::optional<QList<TagBean>> chosenTags;
            const QList<TagBean> current = namesIds(params.tag) ? TagManager::instance().tagsOf(idsOf(params.tag))
                                                                 : QList<TagBean> {};
            QCoro::Task<> choosing = chooseTags(
                this, book.sBid, [&chosenTags](const QList<TagBean> &tags) { chosenTags = tags; }, current);
            co_await choosing;
            if (!self || !chosenTags)
                co_return;
            params.tag = joinedIds(*chosenTags, [](const TagBean &tag) { return tag.tagId; });
        } else {
            params.tag = value.toString();
        }
        break;
    }
    write(params);
}

QMap<QString, BillDefaultParams> BillDefaultParamsPage::settingsToSave() const
{
    // Starts from the stored map, so books without edits are carried over. With "1" stored and
    // edits for "1" (changed) and "2" (still the defaults, no entry), the result has the new "1"
    // and no "2". A stored book set back to the defaults does get written, as it differs from its
    // old entry.
    QMap<QString, BillDefaultParams> settings = stored_;
    for (auto it = edited_.begin(); it != edited_.end(); ++it) {
        // A book merely looked at keeps what it had: a shared book without
        // an entry keeps the editor's own defaults for such books.
        if (it.value() != stored_.value(it.key(), BillDefaultParams {}))
            settings.insert(it.key(), it.value());
    }
    return settings;
}

void BillDefaultParamsPage::onSave()
{
    BillDefaultParams::saveSetting(settingsToSave());
    showToast(translate(QStringLiteral("默认配置保存成功")));
    // Inside the settings panel there is nothing to go back to; the edits
    // now match what is stored.
    if (!embedded_) {
        zyPopRoute(this);
        return;
    }
    // The merge reads both maps, so it has to come before the clear; the other way round the page
    // would fall back to the values from before the save.
    stored_ = settingsToSave();
    edited_.clear();
}

// Throws away the column's content and builds it again from chosenBook_, bookPanelOpen_ and the
// current setting, so whatever changes one of these calls it afterwards.
void BillDefaultParamsPage::rebuild()
{
    // Taken before the layout is cleared, since the focused widget goes with it. The new widgets
    // are gathered in made, and the last step uses the name to put the focus back, so object names
    // must stay the same between builds.
    const QString focused = SettingSheetRows::focusedName(this);
    PageKit::clearLayout(column_);
    const BillBookBean book = BookManager::instance().bookOf(chosenBook_);

    // The book panel: its header, and the books while it is open.
    auto *panel = new QWidget;
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    auto *header = new QWidget;
    auto *headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(12, 8, 12, 8);
    headerLine->addWidget(new QLabel(translate(QStringLiteral("设置账本"))), 1);
    BookCoverOptions cover;
    cover.book = book;
    cover.height = 28;
    headerLine->addWidget(new BookCover(cover));
    headerLine->addWidget(new QLabel(book.name));
    headerLine->addWidget(new ZyIconView(bookPanelOpen_ ? AppIcon::expandLess : AppIcon::expandMore, 20));
    auto *headerWell = new ZyInkWell(header, [this] { setBookPanelOpen(!bookPanelOpen_); });
    headerWell->setObjectName(QStringLiteral("defaultParamsBookHeader"));
    headerWell->setAccessibleName(translate(QStringLiteral("设置账本")) + u' ' + book.name);
    panelColumn->addWidget(headerWell);
    QList<QWidget *> made {headerWell};
    if (bookPanelOpen_) {
        auto *books = new QWidget;
        auto *bookColumn = new QVBoxLayout(books);
        bookColumn->setContentsMargins(0, 0, 0, 0);
        bookColumn->setSpacing(0);
        for (const BillBookBean &entry : BookManager::instance().allBooks()) {
            // A book without an id counts as book 1, the same fallback the constructor uses.
            const qint64 bid = entry.bid.value_or(1);
            auto *rowView = new QWidget;
            auto *line = new QHBoxLayout(rowView);
            line->setContentsMargins(16, 6, 12, 6);
            BookCoverOptions entryCover;
            entryCover.book = entry;
            entryCover.height = 28;
            line->addWidget(new BookCover(entryCover));
            line->addWidget(new QLabel(entry.name), 1);
            if (bid == chosenBook_)
                line->addWidget(new ZyIconView(AppIcon::check, 20, ZyContextExtensions::tintColor));
            auto *well = new ZyInkWell(rowView, [this, bid] { chooseBook(bid); });
            well->setObjectName(QStringLiteral("defaultParamsBook_%1").arg(bid));
            well->setAccessibleName(entry.name);
            bookColumn->addWidget(well);
            made.append(well);
        }
        auto *scroll = SettingSheetRows::scrollArea();
        scroll->setWidget(books);
        // On the card's own fill, in both themes.
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
        books->setAutoFillBackground(false);
        scroll->setMaximumHeight(250);
        // The list takes its natural height up to 250 and scrolls beyond that: rows of 120 in
        // total give a minimum of 120, rows of 900 give 250. The hint is read after the rows are
        // added, as an empty column would report almost nothing.
        scroll->setMinimumHeight(std::min(250, books->sizeHint().height()));
        panelColumn->addWidget(scroll);
    }
    ZyCardOptions look;
    look.margin = QMargins(8, 8, 8, 4);
    column_->addWidget(new ZyCard(panel, look));
    column_->addWidget(SettingSheetRows::sectionTitle(translate(QStringLiteral("选择该账本记账时的默认设置"))));

    const BillDefaultParams current = currentSetting();
    QList<QWidget *> rowViews;
    for (const Row row : rows()) {
        QWidget *view = valueView(row, current);
        auto *tile = SettingSheetRows::valueRow(rowTitle(row), {}, view, [this, row] { chooseRow(row); },
                                                QStringLiteral("defaultParamsRow_") + rowKey(row));
        rowViews.append(tile);
        made.append(tile);
    }
    column_->addWidget(SettingSheetRows::card(rowViews));
    // Takes up the spare height, so the cards stay at the top instead of spreading out.
    column_->addStretch(1);
    SettingSheetRows::refocus(made, focused);
}
