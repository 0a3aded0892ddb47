#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class MyListTile;
class QLabel;

// "其他": the server line (automatic, overseas or domestic, kept on the
// device), clearing the private temporary folder, and the language, which
// opens the "更多" entry's language editor. (A daily-reminder row would show
// a value nothing sets, so there is none.)
class SettingOtherPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *kUploadOverseasKey = "key_upload_user_overseas_manual_v1";

    explicit SettingOtherPanel(QWidget *parent = nullptr);

    MyListTile *serverLineTile() const { return serverLine_; }
    MyListTile *cacheTile() const { return cache_; }
    MyListTile *languageTile() const { return language_; }
    QString serverLineText() const;
    QString cacheText() const;

    // The stored line: true overseas, false domestic, none automatic.
    static std::optional<bool> storedUploadOverseas();
    // The cache row's value: the size of the temporary folder, or "一尘不染".
    static QString cacheSizeText();

    QCoro::Task<> chooseServerLine();
    void clearCache();
    void openLanguage();

private:
    void refresh();

    MyListTile *serverLine_ = nullptr;
    MyListTile *cache_ = nullptr;
    MyListTile *language_ = nullptr;
    QLabel *serverLineValue_ = nullptr;
    QLabel *cacheValue_ = nullptr;
};
