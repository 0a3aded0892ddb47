#include "features/functions/bill_edit/bill_edit_page.h"

#include "app/data_center.h"
#include "app/zy_context_extensions.h"
#include "common/translation_service.h"
#include "core/controllers/page_controller_registry.h"
#include "features/functions/bill_edit/bill_edit_controller.h"
#include "widgets/dialogs/standard_dialogs.h"
#include "widgets/dialogs/zy_dialog.h"
#include "widgets/focus_node.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const char *const kTabTitles[KindTabController::kLength] = {"支出", "收入", "转账"};

// The kind tab bar: three titles over an indicator that follows the move.
class KindTabBar : public QWidget
{
public:
    explicit KindTabBar(KindTabController &controller, QWidget *parent)
        : QWidget(parent)
        , controller_(controller)
    {
        setFixedHeight(40);
        setCursor(Qt::PointingHandCursor);
        connect(&controller_, &KindTabController::positionChanged, this, qOverload<>(&QWidget::update));
        connect(&controller_, &KindTabController::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double cell = width() / double(KindTabController::kLength);
        QFont font = this->font();
        font.setPixelSize(16);
        for (int i = 0; i < KindTabController::kLength; ++i) {
            font.setWeight(i == controller_.index() ? QFont::DemiBold : QFont::Normal);
            painter.setFont(font);
            painter.setPen(i == controller_.index() ? ZyContextExtensions::foregroundColor(this)
                                                    : ZyContextExtensions::color54(this));
            painter.drawText(QRectF(i * cell, 0, cell, height() - 4), Qt::AlignCenter,
                             translate(QString::fromUtf8(kTabTitles[i])));
        }
        const double indicator = 24;
        const QRectF bar(controller_.position() * cell + (cell - indicator) / 2, height() - 4, indicator, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZyContextExtensions::foregroundColor(this));
        painter.drawRoundedRect(bar, 1.5, 1.5);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const int tab = int(event->position().x() / (width() / double(KindTabController::kLength)));
        if (tab >= 0 && tab < KindTabController::kLength)
            controller_.animateTo(tab);
    }

private:
    KindTabController &controller_;
};

} // namespace

KindTabController::KindTabController(int initialIndex, QObject *parent)
    : QObject(parent)
    , index_(std::clamp(initialIndex, 0, kLength - 1))
    , position_(index_)
{
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kAnimationMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        position_ = value.toDouble();
        Q_EMIT positionChanged();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        position_ = index_;
        changing_ = false;
        Q_EMIT changed();
    });
}

void KindTabController::animateTo(int index)
{
    index = std::clamp(index, 0, kLength - 1);
    if (index == index_ && !changing_)
        return;
    animation_->stop();
    index_ = index;
    changing_ = true;
    animation_->setStartValue(position_);
    animation_->setEndValue(double(index));
    Q_EMIT changed();
    animation_->start();
}

BillEditPage::BillEditPage(BillEditPageArgs args, QWidget *parent)
    : QWidget(parent)
    , args_(std::move(args))
{
    // 1. The remark overlay is none and the expand button hidden (members).
    // 2. The controller: adopted from the opener, or built and registered,
    //    which starts it before the page goes on.
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    if (BillEditController *adopted = registry.find<BillEditController>()) {
        ctl_ = adopted;
        if (args_.initialInvoiceId)
            ctl_->applyInitialInvoiceId(*args_.initialInvoiceId);
    } else {
        ctl_ = &registry.put(std::make_unique<BillEditController>(
            args_.bill, args_.copy, args_.initialBillTime, args_.initialInvoiceId, args_.pinCash, args_.pinIncome));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);

    // 3. The tabs start on the controller's kind.
    tabController_ = new KindTabController(ctl_->tabIndex().get(), this);
    tabListener_ = connect(tabController_, &KindTabController::changed, this, [this] { tabControllerListener(); });
    tabBar_ = new KindTabBar(*tabController_, this);
    column->addWidget(tabBar_);

    remarkField_ = new QTextEdit(this);
    remarkField_->setObjectName(QStringLiteral("remarkField"));
    remarkField_->setAcceptRichText(false);
    remarkField_->setPlaceholderText(translate(QStringLiteral("备注")));
    remarkField_->setPlainText(ctl_->remarkController().get());
    remarkField_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    remarkField_->setFrameShape(QFrame::NoFrame);
    ctl_->remarkFocusNode().attach(remarkField_);
    connect(remarkField_, &QTextEdit::textChanged, this, [this] {
        const QString text = remarkField_->toPlainText();
        if (text != ctl_->remarkController().get())
            ctl_->remarkController().set(text);
    });
    column->addWidget(remarkField_);
    column->addStretch(1);

    // 4. A kind set from code moves the tab bar, only when it differs.
    ctl_->tabIndex().listen(this, [this](int tab) {
        if (tabController_ && tabController_->index() != tab)
            tabController_->animateTo(tab);
    });
    // 5. Any profile change rebuilds the page.
    profileSub_
        = connect(&DataCenter::instance().profile(), &ObservableBase::changed, this, [this] { rebuildForProfile(); });
    // 6. The on-screen keyboard going away takes the remark's focus with it.
    if (QInputMethod *input = QGuiApplication::inputMethod()) {
        keyboardSub_ = connect(input, &QInputMethod::visibleChanged, this,
                               [this, input] { onKeyboardVisibility(input->isVisible()); });
    }
    // 7. The remark's expand button follows its text.
    remarkListener_ = connect(&ctl_->remarkController(), &ObservableBase::changed, this, [this] {
        if (remarkField_->toPlainText() != ctl_->remarkController().get())
            remarkField_->setPlainText(ctl_->remarkController().get());
        updateRemarkExpandButton();
    });
    // The controller leaves the page with its result: the saved bill, or
    // the mark of a deleted one.
    connect(ctl_, &BillEditController::closeRequested, this,
            [this](const QVariant &result) { closeZyDialog(this, result); });
    // 8. Once the first frame is drawn.
    QTimer::singleShot(0, this, [this] { updateRemarkExpandButton(); });
}

BillEditPage::~BillEditPage()
{
    hideOverlay();
    if (ctl_)
        ctl_->remarkFocusNode().detach(remarkField_);
    PageControllerRegistry::instance().remove<BillEditController>();
    ctl_ = nullptr;
    disconnect(profileSub_);
    disconnect(keyboardSub_);
    profileSub_ = {};
    keyboardSub_ = {};
    disconnect(tabListener_);
    disconnect(remarkListener_);
    delete tabBar_;
    tabBar_ = nullptr;
    delete tabController_;
    tabController_ = nullptr;
}

QCoro::Task<std::optional<BillBean>> BillEditPage::show(QWidget *context, BillEditPageArgs args)
{
    PageControllerRegistry &registry = PageControllerRegistry::instance();
    if (!registry.isRegistered<BillEditController>())
        registry.put(std::make_unique<BillEditController>(args.bill, args.copy, args.initialBillTime,
                                                          args.initialInvoiceId, args.pinCash, args.pinIncome));
    ZyDialogKey hostKey;
    args.dialogBarrierHostKey = &hostKey;
    auto *page = new BillEditPage(std::move(args));
    std::optional<BillBean> saved;
    const SizeLimits desktop = DesktopDialogWidget::instance().desktop();
    ZyDialogOptions options;
    options.showHeader = false;
    options.barrierDismissible = false;
    options.contentDialogKey = &hostKey;
    SizeLimits limits;
    limits.maxWidth = desktop.maxWidth * 1.3;
    limits.maxHeight = desktop.maxHeight * 1.3;
    limits.minWidth = limits.maxWidth;
    limits.minHeight = limits.maxHeight;
    options.constraints = limits;
    const std::optional<QVariant> result = co_await showZyDialog(context, page, options);
    // The page closes its dialog with the bill it saved.
    if (result && result->userType() == qMetaTypeId<BillBean>())
        saved = result->value<BillBean>();
    co_return saved;
}

void BillEditPage::tabControllerListener()
{
    if (tabController_->indexIsChanging())
        return;
    if (tabController_->index() != ctl_->tabIndex().get())
        ctl_->tabIndex().set(tabController_->index());
}

void BillEditPage::onKeyboardVisibility(bool visible)
{
    if (visible)
        return;
    ctl_->remarkFocusNode().unfocus();
    hideOverlay();
}

void BillEditPage::rebuildForProfile()
{
    ++profileRebuilds_;
    update();
    tabBar_->update();
}

void BillEditPage::showMatchOverlay(QWidget *overlay)
{
    hideOverlay();
    overlay->setParent(this);
    overlay->move(remarkField_->geometry().bottomLeft());
    overlay->show();
    overlay->raise();
    matchOverlay_ = overlay;
}

void BillEditPage::hideOverlay()
{
    if (!matchOverlay_)
        return;
    QWidget *overlay = matchOverlay_;
    matchOverlay_ = nullptr;
    overlay->hide();
    overlay->deleteLater();
}

void BillEditPage::updateRemarkExpandButton()
{
    QPointer<BillEditPage> self = this;
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->remarkField_)
            return;
        QTextEdit *field = self->remarkField_;
        if (!field->isVisible())
            return;
        const std::optional<PcSetting> &desktop = DataCenter::instance().profile().get().ext_setting.pcSetting;
        const double fontScale = desktop ? desktop->fontScale : 1.0;
        const double contentHeight = field->document()->size().height();
        self->showExpandButton_.set(contentHeight > 16 * fontScale + 14);
    });
}

void BillEditPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZyContextExtensions::pageBackgroundColor());
}
