#include "features/functions/bill_edit/bill_time_popup.h"

#include "widgets/calendar_date_picker/date_picker_fluent_dialog.h"
#include "widgets/popup_widget.h"

#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <QCoro/QCoroSignal>

#include <memory>

namespace {

constexpr double kPopupWidth = 450;
constexpr double kPopupHeight = 420;

// Clicks on the panel's empty places stay in it: the pop-up's card closes
// on a click that no control takes.
class PanelHolder : public QWidget
{
public:
    explicit PanelHolder(QWidget *panel)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

// One open pop-up: reports once, with the value or with none.
class BillTimeSession : public QObject
{
    Q_OBJECT
public:
    void finish(std::optional<QDateTime> chosen)
    {
        if (finished_)
            return;
        finished_ = true;
        Q_EMIT done(chosen);
    }

Q_SIGNALS:
    void done(std::optional<QDateTime> chosen);

private:
    bool finished_ = false;
};

} // namespace

QCoro::Task<std::optional<QDateTime>> showBillTimePopup(QWidget *anchor, QDateTime start)
{
    if (!anchor)
        co_return std::nullopt;
    auto session = std::make_unique<BillTimeSession>();
    QPointer<BillTimeSession> reporter(session.get());
    auto popup = std::make_shared<PopupWidget>(
        anchor->window(), QSizeF(kPopupWidth, kPopupHeight),
        [start, reporter](QWidget *, std::function<void()> dismiss) -> QWidget * {
            auto *panel = new DatePickerFluentDialog(start, [reporter, dismiss](const QDateTime &chosen) {
                if (reporter)
                    reporter->finish(chosen);
                dismiss();
            });
            return new PanelHolder(panel);
        });
    popup->setClosesOnDrag(false);
    popup->setOnClosed([reporter] {
        if (reporter)
            reporter->finish(std::nullopt);
    });
    // The pop-up stays until the session reports; the report comes either
    // from the panel or from the card going away.
    popup->show(anchor);
    if (!popup->isShowing())
        co_return std::nullopt;
    const std::optional<QDateTime> chosen = co_await qCoro(session.get(), &BillTimeSession::done);
    popup->setOnClosed({});
    co_return chosen;
}

#include "bill_time_popup.moc"
