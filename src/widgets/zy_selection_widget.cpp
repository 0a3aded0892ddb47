#include "widgets/zy_selection_widget.h"

#include "common/translation_service.h"
#include "core/beans/profile/bill_setting.h"

#include <QVBoxLayout>

QList<ZySelectionBase::Entry> ZySelectionBase::weekItems()
{
    return {{translate(QStringLiteral("周一")), Qt::Monday},    {translate(QStringLiteral("周二")), Qt::Tuesday},
            {translate(QStringLiteral("周三")), Qt::Wednesday}, {translate(QStringLiteral("周四")), Qt::Thursday},
            {translate(QStringLiteral("周五")), Qt::Friday},    {translate(QStringLiteral("周六")), Qt::Saturday},
            {translate(QStringLiteral("周日")), Qt::Sunday}};
}

QList<ZySelectionBase::Entry> ZySelectionBase::calendarViewItems()
{
    return {{translate(QStringLiteral("整月")), int(CalendarFormat::month)},
            {translate(QStringLiteral("两周")), int(CalendarFormat::twoWeeks)},
            {translate(QStringLiteral("一周")), int(CalendarFormat::week)}};
}

QList<ZySelectionBase::Entry> ZySelectionBase::hotMapItems()
{
    return {{translate(QStringLiteral("收支")), 0},
            {translate(QStringLiteral("收入")), 1},
            {translate(QStringLiteral("支出")), 2},
            {translate(QStringLiteral("结余")), 3}};
}

QList<ZySelectionBase::Entry> ZySelectionBase::tableFor(Type type)
{
    switch (type) {
    case Type::week:
        return weekItems();
    case Type::calendarView:
        return calendarViewItems();
    case Type::hotMap:
        break;
    }
    return hotMapItems();
}

ZySelectionBase::ZySelectionBase(Type type, std::optional<int> value, QWidget *parent)
    : QWidget(parent)
    , type_(type)
    , entries_(tableFor(type))
{
    ZyComboBox::Options options;
    for (const Entry &entry : entries_)
        options.items.append({entry.title, entry.value});
    // None matches no entry.
    options.value = value ? QVariant(*value) : QVariant();
    options.onChanged = [this](const QVariant &chosen) {
        if (chosen.isValid())
            report(chosen.toInt());
    };
    options.style.size = kTextSize;
    options.style.weight = QFont::Bold;
    options.icon = AppIcon::chevronRight;
    comboBox_ = new ZyComboBox(std::move(options), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(comboBox_);
    setFocusProxy(comboBox_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int ZySelectionBase::currentIndex() const
{
    return comboBox_->selectedIndex().value_or(-1);
}

QString ZySelectionBase::currentTitle() const
{
    const int index = currentIndex();
    return index >= 0 ? entries_[index].title : QString();
}

void ZySelectionBase::openPopup()
{
    comboBox_->openPopup();
}

ComboBoxRoute *ZySelectionBase::popup() const
{
    return comboBox_->popup();
}
