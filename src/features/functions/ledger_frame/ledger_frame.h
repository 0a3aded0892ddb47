#pragma once

#include <QString>

#include <functional>

class QObject;
class ZyIconButton;

// The pieces the side ledgers' manager and archive pages share.
namespace LedgerFrame {

// The title bar's "…" button of a ledger page: its focus key `key`, read
// out as `spoken` (already translated); a press runs `open` while `owner`
// lives.
ZyIconButton *menuButton(QObject *owner, const QString &key, const QString &spoken, std::function<void()> open);

} // namespace LedgerFrame
