#pragma once

#include <QString>

// The parameter keys of the dashboard cards, as stored in a card's map.
namespace ParamKeys {
inline const QString alignment = QStringLiteral("alignment");
inline const QString date = QStringLiteral("param_date_key");
inline const QString amount = QStringLiteral("param_amount_key");
inline const QString background = QStringLiteral("param_background_key");
inline const QString color = QStringLiteral("param_color_key");
inline const QString targetDay = QStringLiteral("param_target_day_key");
inline const QString shareTargetDay = QStringLiteral("share_target_day");
inline const QString billTypeOnlyPayout = QStringLiteral("param_bill_type_only_payout");
inline const QString billType = QStringLiteral("param_bill_type_key");
inline const QString bookData = QStringLiteral("param_book_data_key");
inline const QString cash = QStringLiteral("param_cash_key");
inline const QString fontSize = QStringLiteral("font_size");
inline const QString dataSource1 = QStringLiteral("datasource1");
inline const QString dataSource2 = QStringLiteral("datasource2");
inline const QString dataSource3 = QStringLiteral("datasource3");
inline const QString member = QStringLiteral("member");
inline const QString savingBank = QStringLiteral("param_saving_bank_key");
} // namespace ParamKeys
