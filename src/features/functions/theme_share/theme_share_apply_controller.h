#pragma once

#include "common/observable.h"
#include "core/beans/theme_share_bean.h"
#include "core/db/beans/bill_book_bean.h"
#include "core/managers/bill_image_mixin.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// Applies a theme to this device: its home layout to a target book, its bill
// types to the local types (or to a shared book's), its settings to the book,
// the profile and the app and bill-entry settings; one step at a time from
// the theme pages, or all three in one run whose step code the apply dialog
// shows.
class ThemeShareApplyController : public QObject
{
    Q_OBJECT
public:
    // Step codes of applyAll.
    static constexpr int kIdle = 0;
    static constexpr int kLayout = 1;
    static constexpr int kTypes = 2;
    static constexpr int kSettings = 3;
    static constexpr int kDone = 4;

    ThemeShareApplyController(qint64 bookId, ThemeShareBean theme, QObject *parent = nullptr);
    ~ThemeShareApplyController() override;

    Observable<qint64> bookId;
    const ThemeShareBean theme;
    Observable<QList<HomeCardBean>> layoutCards;
    Observable<QSet<QString>> selectedTypeIds;
    Observable<QSet<QString>> selectedSettingKeys;
    Observable<bool> applyLayoutOn {true};
    Observable<bool> applyTypesOn {false};
    Observable<bool> applySettingsOn {true};
    Observable<bool> layoutDone {false};
    Observable<bool> typesDone {false};
    Observable<bool> settingsDone {false};
    Observable<int> progress {kIdle};
    Observable<bool> keepOtherSettings {false};

    // Book 0 gives the synthetic all-books book.
    BillBookBean book() const;
    QList<ThemeShareBillType> incomes() const;
    QList<ThemeShareBillType> payouts() const;

    QCoro::Task<> applyAll();
    QCoro::Task<bool> applyLayout(bool interactive);
    QCoro::Task<bool> applySettings(bool interactive);
    QCoro::Task<bool> applyTypes(bool interactive);

    // What the steps reach outside; the defaults are the real dialogs,
    // uploads and deletions, tests put their own in.
    using ConflictChooser = std::function<QCoro::Task<std::optional<QSet<QString>>>(
        QList<ThemeShareBillType> conflicts, QHash<QString, BillTypeBean> matches)>;
    ConflictChooser conflictChooser;
    std::function<QCoro::Task<std::optional<QStringList>>(QList<MultiUploadInfo>)> uploader;
    std::function<QCoro::Task<>(QStringList)> imageDeleter;

    // The waits between the steps of applyAll, on the timer source.
    static constexpr int kStepPauseMs = 1000;

private:
    QCoro::Task<> pause();
    bool applyLocalTypes(const QList<ThemeShareBillType> &tops,
                         const QHash<QString, QList<ThemeShareBillType>> &children, const QSet<QString> &skipped,
                         const QHash<QString, BillTypeBean> &matches, const QList<qint64> &matchedIds,
                         bool interactive);
    QCoro::Task<bool> applySharedTypes(const QList<BillTypeBean> &candidates, const QList<ThemeShareBillType> &tops,
                                       const QHash<QString, QList<ThemeShareBillType>> &children,
                                       const QSet<QString> &skipped, const QHash<QString, BillTypeBean> &matches,
                                       const QHash<QString, BillTypeBean> &matchedParents, bool interactive);
};
