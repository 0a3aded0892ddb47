#pragma once

#include "common/observable.h"
#include "core/beans/home/home_card_bean.h"
#include "core/controllers/page_controller_registry.h"
#include "core/db/beans/bill_book_bean.h"
#include "widgets/multi_image_upload_overlayer.h"

#include <QSizeF>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The layout editor's state: the cards of one book's dashboard (book id 0:
// the all-books dashboard) in display order, the delete and sort modes, and
// the card actions and the save. Cards are shared records so that views tell
// them apart by identity while they are edited in place.
class AppHomeEditController : public PageController
{
    Q_OBJECT
public:
    using Card = std::shared_ptr<HomeCardBean>;
    // Picks a card type: adding when `shape` is none, else replacing a card
    // of that shape whose parameters are `params`.
    using TypeSheet = std::function<QCoro::Task<std::optional<HomeCardBean>>(
        QWidget *context, qint64 bid, bool isShare, std::optional<CardShape> shape,
        std::optional<HomeCardBean::Params> params)>;
    using Question = std::function<QCoro::Task<bool>(QString message)>;
    using Uploader = std::function<QCoro::Task<std::optional<QStringList>>(QList<MultiUploadInfo> entries)>;
    using ImageDeleter = std::function<QCoro::Task<>(QStringList addresses)>;

    explicit AppHomeEditController(QObject *parent = nullptr);
    ~AppHomeEditController() override;

    Observable<QList<Card>> cards;
    Observable<bool> deleteMode {false};
    Observable<bool> sortMode {false};
    Observable<qint64> bid {0};

    // The type sheet, the save question, the picture upload and the
    // deletion of unused pictures; the real ones unless replaced.
    TypeSheet typeSheet;
    Question question;
    Uploader uploader;
    ImageDeleter imageDeleter;

    bool inEditMode() const { return deleteMode.get() || sortMode.get(); }
    BillBookBean book() const;
    bool isShare() const;
    // The layout's JSON text as it would be stored.
    QString layoutJson() const;
    const QString &savedJson() const { return savedJson_; }
    bool hasChanged() const { return layoutJson() != savedJson_; }

    void onBidChanged(qint64 bookId);

    QCoro::Task<> addCard(QWidget *context);
    // Where a new card goes: before the first list card unless it is one.
    void insertCard(HomeCardBean card);
    QCoro::Task<> onCardExchange(QWidget *context, Card card);
    QCoro::Task<> onCardConfig(QWidget *context, Card card);
    void removeCard(const Card &card);
    // Takes the laid-out size of every card `measured` knows, then shows
    // the hint and turns sort mode on.
    void enterSortMode(const std::function<std::optional<QSizeF>(const Card &)> &measured);
    void leaveEditMode();
    // Moves the card one place on (+1) or back (-1); false at an end.
    bool moveCard(const Card &card, int step);

    // Stores the layout; true when the editor may close.
    QCoro::Task<bool> saveLayout(bool ask);

    // The largest size a background is uploaded at for a card shape.
    static int uploadSizeOf(CardShape shape);

private:
    QList<HomeCardBean> plainCards() const;
    QCoro::Task<bool> storeLocal(QList<HomeCardBean> layout);

    QString savedJson_;
};
