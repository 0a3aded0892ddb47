// The two currency choosers and the currency logo: the A-Z order, the
// search, the used currencies with their rates against the caller's
// currency, and what a logo shows.
#include "widgets/sheet/currency_choose_sheet.h"
#include "widgets/sheet/used_currency_choose_sheet.h"

#include "common/num_extension.h"
#include "common/toast.h"
#include "core/http/http_controller.h"
#include "core/managers/kv_manager.h"
#include "platform/key_value_store.h"
#include "support/await_task.h"
#include "support/currency_builders.h"
#include "support/dialog_test_window.h"
#include "support/fake_server.h"
#include "support/recording_toasts.h"
#include "support/test_database.h"
#include "support/widget_actions.h"
#include "widgets/asset_picture.h"
#include "widgets/az_index_list.h"
#include "widgets/currency_logo.h"
#include "widgets/my_list_tile.h"
#include "widgets/search_bar_widget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include <limits>

namespace {

CurrencyBean lettered(const QString &code, const QString &letter, const QString &name, const QString &unit)
{
    CurrencyBean currency = makeCurrency(code, 1.0, name, unit);
    currency.letter = letter;
    return currency;
}

const QList<CurrencyBean> kListed {
    lettered(QStringLiteral("XAU"), QStringLiteral("#"), QStringLiteral("黄金"), QStringLiteral("oz")),
    lettered(QStringLiteral("USD"), QStringLiteral("m"), QStringLiteral("美元"), QStringLiteral("$")),
    lettered(QStringLiteral("AUD"), QStringLiteral("A"), QStringLiteral("澳元"), QStringLiteral("A$")),
    lettered(QStringLiteral("MOP"), QStringLiteral("M"), QStringLiteral("澳门元"), QStringLiteral("MOP$")),
    lettered(QStringLiteral("CNY"), QStringLiteral("r"), QStringLiteral("人民币"), QStringLiteral("¥")),
};

TEST(CurrencyChooseSheetTest, FilesByUpperCasedLetterWithHashLast)
{
    EXPECT_EQ(codesOf(CurrencyChooseSheet::sortedByTag(kListed)),
              (QStringList {"AUD", "USD", "MOP", "CNY", "XAU"}));
    CurrencyChooseSheet sheet;
    sheet.setCurrencies(kListed);
    EXPECT_EQ(sheet.indexList()->letters(), (QStringList {"A", "M", "R", "#"}));
    EXPECT_EQ(sheet.indexList()->items().at(0).title, QStringLiteral("澳元 (A$)"));
    EXPECT_EQ(sheet.indexList()->items().at(0).trailing, QStringLiteral("AUD"));
    EXPECT_TRUE(sheet.indexList()->showsHeader(1));
    EXPECT_FALSE(sheet.indexList()->showsHeader(2));
    EXPECT_EQ(sheet.body()->currentWidget(), sheet.indexList());
}

TEST(CurrencyChooseSheetTest, SearchesNameCodeAndSymbolWithoutCase)
{
    const struct
    {
        const char *query;
        QStringList codes;
    } cases[] = {
        {"us", {"USD"}},
        {"  aud ", {"AUD"}},
        {"澳", {"AUD", "MOP"}},
        {"mop$", {"MOP"}},
        {"¥", {"CNY"}},
        {"   ", {}},
        {"zzz", {}},
    };
    for (const auto &test : cases)
        EXPECT_EQ(codesOf(CurrencyChooseSheet::searchIn(CurrencyChooseSheet::sortedByTag(kListed),
                                                        QString::fromUtf8(test.query))),
                  test.codes)
            << test.query;
}

TEST(CurrencyChooseSheetTest, TheViewFollowsTheSearchText)
{
    CurrencyChooseSheet sheet;
    // Pending or empty: the empty view.
    EXPECT_EQ(sheet.body()->currentWidget(), sheet.emptyView());
    sheet.setCurrencies(kListed);
    QLineEdit *field = sheet.searchBar()->editor();
    QTest::keyClicks(field, QStringLiteral("us"));
    ASSERT_EQ(sheet.resultRows().size(), 1);
    EXPECT_EQ(sheet.results().first().code, QStringLiteral("USD"));
    EXPECT_NE(sheet.body()->currentWidget(), sheet.indexList());
    // Blanks: the untrimmed text is not empty, so no list and no results.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("  "));
    EXPECT_TRUE(sheet.resultRows().isEmpty());
    EXPECT_EQ(sheet.body()->currentWidget(), sheet.noResults());
    const QList<QLabel *> labels = sheet.noResults()->findChildren<QLabel *>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels.at(0)->text(), QStringLiteral("没有搜索结果~"));
    EXPECT_EQ(labels.at(1)->text(), QStringLiteral("可联系我们添加"));
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(sheet.body()->currentWidget(), sheet.indexList());
}

// The index bar's bubble is the packaged picture: painted where the letter
// is held, grey under the white letter, the page's own ground beside it.
TEST(CurrencyChooseSheetTest, TheIndexBubbleIsThePackagedPicture)
{
    CurrencyChooseSheet sheet;
    AzIndexList *index = sheet.indexList();
    ASSERT_EQ(index->bubbleAsset(), QStringLiteral("assets/images/index_bar_bubble.png"));
    ASSERT_TRUE(AssetPicture::exists(index->bubbleAsset()));
    CurrencyBean usd = makeCurrency(QStringLiteral("USD"), 0.14, QStringLiteral("美元"));
    usd.letter = QStringLiteral("M");
    CurrencyBean eur = makeCurrency(QStringLiteral("EUR"), 0.13, QStringLiteral("欧元"));
    eur.letter = QStringLiteral("E");
    sheet.setCurrencies({usd, eur});
    ASSERT_EQ(index->letters(), (QStringList {"E", "M"}));
    index->resize(360, 400);
    index->showPressedForPreview(QStringLiteral("E"));
    const QImage picture = index->viewport()->grab().toImage();
    const QRectF bar = index->indexBarRect();
    const QPointF centre(bar.left() - 44, bar.top() + 9);
    // The drop's tip, left of the bar, and a point above the drop.
    const QColor tip = picture.pixelColor((centre + QPointF(30, 0)).toPoint());
    const QColor above = picture.pixelColor((centre + QPointF(0, -30)).toPoint());
    EXPECT_LT(std::abs(tip.red() - 0x75), 24) << tip.name().toStdString();
    EXPECT_NE(tip, above);
}

TEST(CurrencyLogoTest, EmojiOverIconOverLetter)
{
    CurrencyBean currency = makeCurrency(QStringLiteral("USD"), 1, QStringLiteral("美元"), QString(),
                                         QStringLiteral("https://h/usd.png"));
    currency.emoji = QStringLiteral("🇺🇸");
    EXPECT_EQ(CurrencyLogo::shownFor(currency), CurrencyLogo::Shown::emoji);
    currency.emoji.clear();
    EXPECT_EQ(CurrencyLogo::shownFor(currency), CurrencyLogo::Shown::icon);
    // A local reference (from a backup, say) is never read: the letter shows.
    currency.icon = QStringLiteral("file:/etc/hosts");
    EXPECT_EQ(CurrencyLogo::shownFor(currency), CurrencyLogo::Shown::letter);
    currency.icon = QStringLiteral("/etc/hosts");
    EXPECT_EQ(CurrencyLogo::shownFor(currency), CurrencyLogo::Shown::letter);
    currency.name.clear();
    EXPECT_EQ(CurrencyLogo::shownFor(currency), CurrencyLogo::Shown::empty);
    CurrencyLogo logo(currency);
    EXPECT_EQ(logo.size(), QSize(28, 28));
}

TEST(NumExtensionShortestTest, RatesKeepOneDecimalAtLeast)
{
    EXPECT_EQ(NumExtension::toShortestWithDecimal(1), QStringLiteral("1.0"));
    EXPECT_EQ(NumExtension::toShortestWithDecimal(3), QStringLiteral("3.0"));
    EXPECT_EQ(NumExtension::toShortestWithDecimal(0.14), QStringLiteral("0.14"));
    EXPECT_EQ(NumExtension::toShortestWithDecimal(1.0 / 7), QStringLiteral("0.14285714285714285"));
    EXPECT_EQ(NumExtension::toShortestWithDecimal(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(NumExtension::toShortestWithDecimal(-0.0), QStringLiteral("0.0"));
}

class UsedCurrencyChooseSheetTest : public FreshDatabaseTest
{
protected:
    void SetUp() override
    {
        FreshDatabaseTest::SetUp();
        awaitTask(KVManager::instance().init());
        KeyValueStore &store = KeyValueStore::instance();
        store.remove(QString::fromLatin1(UsedCurrencyChooseSheet::kStoreKey));
        for (const QString &code : {QStringLiteral("USD"), QStringLiteral("CNY")}) {
            store.remove(QStringLiteral("kStorageCurrency") + code);
            store.remove(QStringLiteral("kStorageCurrencyUpdateTime") + code);
        }
        HttpController::instance().setBaseUrl(server.baseUrl());
        // Rates against each base: one CNY buys 0.14 USD, one USD 7.1 CNY.
        server.on(QStringLiteral("GET"), QStringLiteral("/common/currency"), [](const FakeRequest &request) {
            const QString code = request.query.queryItemValue(QStringLiteral("code"));
            CurrencyBean base = makeCurrency(code, 1.0, code + QStringLiteral(" name"));
            const bool cny = code == QLatin1String("CNY");
            base.rates = {makeCurrency(cny ? QStringLiteral("USD") : QStringLiteral("CNY"), cny ? 0.14 : 7.1),
                          makeCurrency(QStringLiteral("EUR"), cny ? 0.13 : 0.92),
                          makeCurrency(QStringLiteral("JPY"), cny ? 20.5 : 150.0)};
            return FakeResponse {200, FakeServer::envelope(QStringLiteral("ok"), base.toJson())};
        });
        setToastPresenter(&toasts);
    }
    void TearDown() override
    {
        UsedCurrencyChooseSheet::managerOpener() = nullptr;
        window.waitUntilClear();
        setToastPresenter(nullptr);
        FreshDatabaseTest::TearDown();
    }

    static QStringList ratesOf(UsedCurrencyChooseSheet &sheet)
    {
        QStringList rates;
        for (MyListTile *row : sheet.rows())
            rates.append(row->findChild<QLabel *>(QStringLiteral("UsedCurrencyRate"))->text());
        return rates;
    }

    FakeServer server;
    RecordingToasts toasts;
    DialogTestWindow window;
};

TEST_F(UsedCurrencyChooseSheetTest, TheDefaultListInOrderWithRatesAgainstTheCallersCurrency)
{
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"CNY", "HKD", "USD", "EUR"}));
    UsedCurrencyChooseSheet againstCny(QStringLiteral("CNY"));
    awaitTask(againstCny.loadCurrency());
    // HKD is in neither list: left out.
    EXPECT_EQ(codesOf(againstCny.currencies()), (QStringList {"CNY", "USD", "EUR"}));
    EXPECT_EQ(ratesOf(againstCny), (QStringList {"1.0", "0.14", "0.13"}));
    UsedCurrencyChooseSheet againstUsd(QStringLiteral("USD"));
    awaitTask(againstUsd.loadCurrency());
    EXPECT_EQ(ratesOf(againstUsd), (QStringList {"7.1", "1.0", "0.92"}));
    MyListTile *first = againstUsd.rows().first();
    EXPECT_EQ(first->findChild<CurrencyLogo *>()->size(), QSize(28, 28));
}

TEST_F(UsedCurrencyChooseSheetTest, StoredCodesOfTheWrongKindReadAsNone)
{
    KeyValueStore &store = KeyValueStore::instance();
    const QString key = QString::fromLatin1(UsedCurrencyChooseSheet::kStoreKey);
    store.write(key, KeyValueStore::Json("USD"));
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"CNY", "HKD", "USD", "EUR"}));
    store.write(key, KeyValueStore::Json::array({"JPY", 7, nullptr, "USD"}));
    EXPECT_EQ(UsedCurrencyChooseSheet::usedCodes(), (QStringList {"JPY", "USD"}));
    UsedCurrencyChooseSheet::storeUsedCodes({});
    UsedCurrencyChooseSheet sheet(QStringLiteral("CNY"));
    awaitTask(sheet.loadCurrency());
    EXPECT_TRUE(sheet.rows().isEmpty());
}

TEST_F(UsedCurrencyChooseSheetTest, ATapAnswersAndTheManagerVisitReloads)
{
    UsedCurrencyChooseSheet::managerOpener() = [](QWidget *) -> QCoro::Task<> {
        UsedCurrencyChooseSheet::storeUsedCodes({QStringLiteral("JPY"), QStringLiteral("CNY")});
        co_return;
    };
    QCoro::Task<std::optional<CurrencyBean>> shown = UsedCurrencyChooseSheet::show(window.get(), QStringLiteral("CNY"));
    auto *sheet = qobject_cast<UsedCurrencyChooseSheet *>(window.settledTop()->content());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return sheet->rows().size() == 3; }));
    clickCentre(sheet->managerButton());
    ASSERT_TRUE(processEventsUntil([&] { return sheet->rows().size() == 2; }));
    EXPECT_EQ(codesOf(sheet->currencies()), (QStringList {"JPY", "CNY"}));
    clickCentre(sheet->rows().first());
    const std::optional<CurrencyBean> chosen = awaitTask(std::move(shown));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->code, QStringLiteral("JPY"));
    EXPECT_EQ(chosen->rate, 20.5);
}

TEST_F(UsedCurrencyChooseSheetTest, TheAllCurrencyChooserPicksByKeyboardAndEscapeAnswersNone)
{
    QCoro::Task<std::optional<CurrencyBean>> shown = CurrencyChooseSheet::show(window.get());
    auto *sheet = qobject_cast<CurrencyChooseSheet *>(window.settledTop()->content());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return sheet->currencies().size() == 4; }));
    QLineEdit *field = sheet->searchBar()->editor();
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("u"));
    ASSERT_EQ(codesOf(sheet->results()), (QStringList {"USD", "EUR"}));
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), sheet->resultRows().at(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    const std::optional<CurrencyBean> chosen = awaitTask(std::move(shown));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->code, QStringLiteral("EUR"));
    window.waitUntilClear();

    QCoro::Task<std::optional<CurrencyBean>> again = CurrencyChooseSheet::show(window.get());
    ASSERT_NE(window.settledTop(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(again)), std::nullopt);
}

// By keyboard alone: Tab reaches the rows in their order, Enter picks the
// focused one; Escape answers none.
TEST_F(UsedCurrencyChooseSheetTest, TheUsedChooserPicksByKeyboardAndEscapeAnswersNone)
{
    // The focus as the window keeps it (the offscreen platform may leave no
    // window active).
    const auto focus = [this] { return window.get()->focusWidget(); };
    QCoro::Task<std::optional<CurrencyBean>> shown = UsedCurrencyChooseSheet::show(window.get(), QStringLiteral("CNY"));
    auto *sheet = qobject_cast<UsedCurrencyChooseSheet *>(window.settledTop()->content());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return sheet->rows().size() == 3; }));
    // From the dialog, past the back and manager buttons, to the first row.
    for (int tab = 0; tab < 8 && focus() != sheet->rows().first(); ++tab)
        QTest::keyClick(focus() ? focus() : sheet, Qt::Key_Tab);
    ASSERT_EQ(focus(), sheet->rows().first());
    QTest::keyClick(focus(), Qt::Key_Tab);
    EXPECT_EQ(focus(), sheet->rows().at(1));
    QTest::keyClick(focus(), Qt::Key_Return);
    const std::optional<CurrencyBean> chosen = awaitTask(std::move(shown));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->code, QStringLiteral("USD"));
    window.waitUntilClear();

    QCoro::Task<std::optional<CurrencyBean>> again = UsedCurrencyChooseSheet::show(window.get(), QStringLiteral("CNY"));
    ASSERT_NE(window.settledTop(), nullptr);
    window.pressEscape();
    EXPECT_EQ(awaitTask(std::move(again)), std::nullopt);
}

} // namespace
