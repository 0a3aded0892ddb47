#include "features/functions/reimburse/reimburse_group_card.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/num_extension.h"
#include "common/translation_service.h"
#include "features/functions/reimburse/reimburse_group_detail_page.h"
#include "widgets/color_palette.h"
#include "widgets/press_feedback.h"
#include "widgets/zy_image.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

ReimburseGroupCard::ReimburseGroupCard(const ReimburseGroup &group, int style, QWidget *parent)
    : QWidget(parent)
    , group_(group)
{
    setObjectName(QStringLiteral("ReimburseGroupCard_%1").arg(group.bean.cmgid.value_or(-1)));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(group.bean.name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    ZyImageOptions logo;
    logo.width = 36;
    logo.height = 36;
    logo.image = group.bean.icon && !group.bean.icon->isEmpty() ? group.bean.icon : std::nullopt;
    logo.text = group.bean.name;
    logo.textBackgroundColor = ColorPalette::staticColorWithId(group.bean.cmgid.value_or(0));
    auto *image = new ZyImage(logo);
    image->setFixedSize(36, 36);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(image);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    auto *name = new QLabel(group.bean.name);
    name->setObjectName(QStringLiteral("ReimburseGroupCardName"));
    name->setTextFormat(Qt::PlainText);
    QFont nameFont = name->font();
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    middle->addWidget(name);
    const QColor grey = ZyContextExtensions::color54(this);
    const QString figures = figuresText(group, style);
    if (!figures.isEmpty()) {
        auto *line = new QLabel(figures);
        line->setObjectName(QStringLiteral("ReimburseGroupCardFigures"));
        QFont small = line->font();
        small.setPixelSize(11);
        line->setFont(small);
        QPalette palette = line->palette();
        palette.setColor(QPalette::WindowText, grey);
        line->setPalette(palette);
        middle->addWidget(line);
    }
    row->addLayout(middle, 1);

    if (const std::optional<Balance> balance = balanceOf(group, style)) {
        auto *right = new QVBoxLayout;
        right->setSpacing(0);
        QColor tone = ZyContextExtensions::color87(this);
        if (balance->tone == 1)
            tone = DataCenter::instance().incomeColor().value_or(QColor(0xFF4CAF50));
        else if (balance->tone == 2)
            tone = DataCenter::instance().payoutColor().value_or(QColor(0xFFF44336));
        auto *amount = new QLabel(balance->amount);
        amount->setObjectName(QStringLiteral("ReimburseGroupCardBalance"));
        amount->setAlignment(Qt::AlignRight);
        QFont bold = amount->font();
        bold.setPixelSize(15);
        bold.setWeight(QFont::Bold);
        amount->setFont(bold);
        QPalette amountPalette = amount->palette();
        amountPalette.setColor(QPalette::WindowText, tone);
        amount->setPalette(amountPalette);
        right->addWidget(amount);
        auto *label = new QLabel(balance->label);
        label->setObjectName(QStringLiteral("ReimburseGroupCardBalanceLabel"));
        label->setAlignment(Qt::AlignRight);
        QFont small = label->font();
        small.setPixelSize(10);
        label->setFont(small);
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, balance->tone == 0 ? grey : tone);
        label->setPalette(labelPalette);
        right->addWidget(label);
        row->addLayout(right);
    }
}

QString ReimburseGroupCard::figuresText(const ReimburseGroup &group, int style)
{
    if (style != 0 || NumExtension::isZero(group.total))
        return {};
    QString text = translateArgs(QStringLiteral("报销总额 %s"), {NumExtension::numCurrencyWithCode(group.total)});
    if (NumExtension::isNotZero(group.reimbursed))
        text += QStringLiteral("  ") +
                translateArgs(QStringLiteral("已报销 %s"), {NumExtension::numCurrencyWithCode(group.reimbursed)});
    return text;
}

std::optional<ReimburseGroupCard::Balance> ReimburseGroupCard::balanceOf(const ReimburseGroup &group, int style)
{
    const double balance = group.balance();
    if (NumExtension::isZero(balance))
        return std::nullopt;
    Balance shown;
    shown.amount = NumExtension::numCurrencyWithCode(std::abs(balance));
    if (style == 1) {
        shown.label = translate(QStringLiteral("待报销"));
    } else if (group.reimbursed > group.total) {
        shown.label = translate(QStringLiteral("盈余"));
        shown.tone = 1;
    } else {
        shown.label = translate(QStringLiteral("亏损"));
        shown.tone = 2;
    }
    return shown;
}

void ReimburseGroupCard::setTapEnabled(bool enabled)
{
    tapEnabled_ = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ReimburseGroupCard::activate()
{
    if (!tapEnabled_)
        return;
    if (onTap)
        return onTap(group_);
    QCoro::Task<> opening = ReimburseGroupDetailPage::pushOrShow(this, group_);
    Q_UNUSED(opening);
}

void ReimburseGroupCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QWidget::mouseReleaseEvent(event);
}

void ReimburseGroupCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReimburseGroupCard::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ZyContextExtensions::tintColor(this), 1.5));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

SwipeCellAction reimburseArchiveAction(const ReimburseGroup &group, bool archive, bool sound)
{
    SwipeCellAction action;
    action.icon = AppIcon::restore;
    action.color = QColor(0x21, 0x96, 0xF3);
    action.label = translate(archive ? QStringLiteral("归档") : QStringLiteral("取消归档"));
    action.onPress = [group, archive, sound] {
        QTimer::singleShot(0, qApp, [group, archive, sound] {
            if (sound)
                PressFeedback::playClickSound();
            ReimburseGroup changed = group;
            if (archive)
                ReimburseController::archiveGroup(changed);
            else
                ReimburseController::unarchiveGroup(changed);
        });
    };
    return action;
}

SwipeActionCell *reimburseGroupCell(ReimburseGroupCard *card, QList<SwipeCellAction> actions,
                                    SwipeActionCell::Keys keys)
{
    QPointer<ReimburseGroupCard> tapped(card);
    auto *cell = new SwipeActionCell(
        card, std::move(actions),
        [tapped] {
            if (tapped)
                tapped->activate();
        },
        keys);
    cell->setObjectName(QStringLiteral("reimburseGroupCell_%1").arg(card->group().bean.cmgid.value_or(-1)));
    cell->setAccessibleName(card->group().bean.name);
    return cell;
}

void slideReimburseRowOut(QWidget *row)
{
    if (!row || !row->isVisible()) {
        if (row)
            row->hide();
        return;
    }
    auto *folding = new QPropertyAnimation(row, "maximumHeight", row);
    folding->setDuration(200);
    folding->setStartValue(row->height());
    folding->setEndValue(0);
    QObject::connect(folding, &QPropertyAnimation::finished, row, [row] { row->hide(); });
    folding->start(QAbstractAnimation::DeleteWhenStopped);
}
