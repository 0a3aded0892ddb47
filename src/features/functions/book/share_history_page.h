#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <nlohmann/json_fwd.hpp>

#include <functional>

class QVBoxLayout;
class SwipeActionCell;

// One link the user shared bills by: the shared file's name, which is also
// the shared page's resource id, and when it was shared.
struct ShareHistoryData
{
    QString name;
    QDateTime date;
};

// The links the user shared bills by, newest first: a tap opens the shared
// page, the delete action behind a card deletes the shared file so that its
// link stops working.
class ShareHistoryPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kTipKey = "share_history_page";

    explicit ShareHistoryPage(std::function<void()> close = {}, QWidget *parent = nullptr);
    ~ShareHistoryPage() override;

    // Opens the page beside `context` as the responsive layout allows.
    static void open(QWidget *context);

    // The records of the server's list, newest first; a date that does not
    // read as ISO-8601 text stands as `openedAt`, a missing name as "".
    static QList<ShareHistoryData> recordsOf(const nlohmann::ordered_json &data, const QDateTime &openedAt);
    // "分享于 " and the date as the language's numeric date with hours and
    // minutes.
    static QString sharedOnText(const QDateTime &date);

    const QList<ShareHistoryData> &records() const { return records_; }
    bool isLoaded() const { return loaded_; }
    QList<SwipeActionCell *> cells() const { return cells_; }
    QWidget *emptyCard() const { return empty_; }

    QCoro::Task<> load();
    void onOpen(const ShareHistoryData &record);
    QCoro::Task<> onDelete(ShareHistoryData record);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void closePage();

    std::function<void()> close_;
    QDateTime openedAt_;
    QList<ShareHistoryData> records_;
    bool loaded_ = false;
    QVBoxLayout *column_ = nullptr;
    QWidget *empty_ = nullptr;
    QList<SwipeActionCell *> cells_;
};
