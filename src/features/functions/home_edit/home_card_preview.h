#pragma once

#include "core/beans/home/home_card_bean.h"
#include "core/beans/home/param/base_param.h"
#include "features/functions/home_card_params/home_card_page.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class BaseCard;
class QLabel;
class QStackedWidget;
class ZyBottomActions;

// A card type drawn in each shape it allows, a page per shape beside empty
// dashed slots showing how much of a dashboard row it takes. The user sets
// the card's parameters here and adds the card in the shape on the current
// page. The parameters are worked on as a copy and only applied (budgets
// written) when the card is added, and only once they pass the card's check.
class HomeCardPreview : public HomeCardResultPage<HomeCardBean>
{
    Q_OBJECT
public:
    HomeCardPreview(CardType cardType, qint64 bid, QWidget *parent = nullptr);
    ~HomeCardPreview() override;

    static QCoro::Task<std::optional<HomeCardBean>> show(QWidget *context, CardType cardType, qint64 bid);

    static constexpr int kMaxWidth = 400;
    static constexpr int kSlotGap = 8;

    // The slots of a shape page, left to right: (width parts, is the card).
    static QList<std::pair<int, bool>> slotsOf(CardShape shape);

    const QList<CardShape> &shapes() const { return shapes_; }
    int currentIndex() const;
    void setCurrentIndex(int index);
    const ParamList &params() const { return params_; }
    // The check's message for the working parameters; none while they pass.
    const std::optional<QString> &refusal() const { return refusal_; }
    bool configurable() const;

    QCoro::Task<> onConfigTap();
    // Adds the card in the current page's shape; refused while the
    // parameters fail their check.
    QCoro::Task<> onAddCard();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuildPages();
    QWidget *buildPreview(CardShape shape);
    void refreshDots();

    CardType cardType_;
    qint64 bid_;
    std::unique_ptr<BaseCard> card_;
    QList<CardShape> shapes_;
    ParamList params_;
    bool configured_ = false;
    std::optional<QString> refusal_;
    QStackedWidget *pages_ = nullptr;
    QLabel *dots_ = nullptr;
    bool busy_ = false;
};
