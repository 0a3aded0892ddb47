#pragma once

#include <QString>

// The text in pinyin letters: Chinese characters transliterated, accents
// and everything but letters and digits dropped, lower case ("张三" gives
// "zhangsan").
QString pinyinLetters(const QString &text);
