/*
 * Supplies the fixed remarks for demo bills, built on the first call and shared by reference
 * afterwards.
 */
#include "core/beans/demo_remarks.h"

const QStringList &kDemoRemarks()
{
    // Four of the twelve entries are empty; adding remarks shifts that one-third share.
    static const QStringList remarks = {
        QStringLiteral("别想一下造出大海，必须先由小河川开始。"),
        QStringLiteral("世界会向那些有目标和远见的人让路。"),
        QStringLiteral("即使是不成熟的尝试，也胜于胎死腹中的策略。"),
        QStringLiteral("成功不是将来才有的，而是从决定去做的那一刻起，持续累积而成。"),
        QStringLiteral("取之有度，用之有节，则常足。"),
        QStringLiteral("谁爱风流高格调，共怜时世俭梳妆"),
        QStringLiteral("始终遵守你自己的投资计划的规则，这将加强良好的自我控制！"),
        QStringLiteral("一夜暴富"),
        QString(),
        QString(),
        QString(),
        QString(),
    };
    return remarks;
}
