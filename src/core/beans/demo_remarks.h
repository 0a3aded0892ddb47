#pragma once

#include <QStringList>

// Remarks of the demo bills in the bill-card style preview, one picked at
// random per bill; the empty entries leave about a third without a remark.
const QStringList &kDemoRemarks();
