#pragma once

#include <QWidget>

class ZyCupertinoSwitch;

// The reimbursement switches, stored in the database's key-value table, and
// the entries to the archived reimbursements.
class ReimurseSettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit ReimurseSettingPage(QWidget *parent = nullptr);

    // The four switches as their keys read now, absent values as the rest
    // of the system reads them.
    static bool reckonOut();
    static bool showOnAssets();
    static bool reckonToCash();
    static bool keepUnReimbursed();
};
