#pragma once

#include <QString>
#include <QStringView>

#include <charconv>
#include <cmath>

// Reads JSON text token by token in exactly the compact form this program
// writes, for readers that take the common case without building a JSON
// tree. Every step says whether the text went on as expected; a reader gives
// up at the first one that did not and leaves the text to the full JSON
// reader, so the two always agree. Values are taken as the full reader takes
// them: integers within the signed 64-bit range, reals correctly rounded,
// strings with their escapes resolved.
class WrittenJsonScanner
{
public:
    explicit WrittenJsonScanner(QStringView text)
        : text_(text)
    {
    }

    bool atEnd() const { return pos_ == text_.size(); }
    // Steps over `expected` when the text goes on with it.
    bool literal(QStringView expected);
    // A number without fraction or exponent, within the signed 64-bit range.
    bool integer(qint64 &out);
    // A number with a fraction or an exponent (what a JSON reader keeps as a
    // real), finite.
    bool real(double &out);
    // Any number, an integer taken as the JSON reader does (the integer
    // first, then its double, so "-0" gives 0).
    bool number(double &out);
    // A string with its escapes; a raw control character or a lone
    // surrogate (escaped or not) is no string.
    bool string(QString &out);

private:
    // A number token copied as ASCII; `isInteger` when it has neither a
    // fraction nor an exponent.
    bool token(char (&buffer)[40], qsizetype &length, bool &isInteger);
    bool hexQuad(char16_t &out);

    QStringView text_;
    qsizetype pos_ = 0;
};

inline bool WrittenJsonScanner::literal(QStringView expected)
{
    if (!text_.sliced(pos_).startsWith(expected))
        return false;
    pos_ += expected.size();
    return true;
}

inline bool WrittenJsonScanner::token(char (&buffer)[40], qsizetype &length, bool &isInteger)
{
    const qsizetype start = pos_;
    const auto digits = [this] {
        const qsizetype from = pos_;
        while (pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9')
            ++pos_;
        return pos_ - from;
    };
    const auto next = [this](char16_t c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    };
    next(u'-');
    const qsizetype firstDigit = pos_;
    const qsizetype whole = digits();
    if (whole == 0 || (whole > 1 && text_[firstDigit] == u'0'))
        return false;
    isInteger = true;
    if (next(u'.')) {
        isInteger = false;
        if (digits() == 0)
            return false;
    }
    if (next(u'e') || next(u'E')) {
        isInteger = false;
        if (!next(u'+'))
            next(u'-');
        if (digits() == 0)
            return false;
    }
    length = pos_ - start;
    if (length > qsizetype(sizeof(buffer)))
        return false;
    for (qsizetype i = 0; i < length; ++i)
        buffer[i] = char(text_[start + i].unicode());
    return true;
}

inline bool WrittenJsonScanner::integer(qint64 &out)
{
    char buffer[40];
    qsizetype length = 0;
    bool isInteger = false;
    if (!token(buffer, length, isInteger) || !isInteger)
        return false;
    long long value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + length, value);
    if (error != std::errc() || end != buffer + length)
        return false;
    out = value;
    return true;
}

inline bool WrittenJsonScanner::real(double &out)
{
    char buffer[40];
    qsizetype length = 0;
    bool isInteger = false;
    if (!token(buffer, length, isInteger) || isInteger)
        return false;
    double value = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + length, value);
    if (error != std::errc() || end != buffer + length || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

inline bool WrittenJsonScanner::number(double &out)
{
    const qsizetype start = pos_;
    qint64 whole = 0;
    if (integer(whole)) {
        out = double(whole);
        return true;
    }
    pos_ = start;
    return real(out);
}

inline bool WrittenJsonScanner::hexQuad(char16_t &out)
{
    if (pos_ + 4 > text_.size())
        return false;
    char16_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const char16_t c = text_[pos_ + i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return false;
        value = char16_t(value * 16 + digit);
    }
    pos_ += 4;
    out = value;
    return true;
}

inline bool WrittenJsonScanner::string(QString &out)
{
    if (!literal(u"\""))
        return false;
    // Most strings have no escape: one copy of the run.
    const qsizetype start = pos_;
    while (pos_ < text_.size()) {
        const char16_t c = text_[pos_].unicode();
        if (c == u'"' || c == u'\\' || c < 0x20 || QChar::isSurrogate(c))
            break;
        ++pos_;
    }
    out = text_.sliced(start, pos_ - start).toString();
    while (pos_ < text_.size()) {
        const char16_t c = text_[pos_].unicode();
        if (c == u'"') {
            ++pos_;
            return true;
        }
        if (c < 0x20)
            return false;
        if (QChar::isHighSurrogate(c)) {
            if (pos_ + 1 >= text_.size() || !QChar::isLowSurrogate(text_[pos_ + 1].unicode()))
                return false;
            out.append(text_.sliced(pos_, 2));
            pos_ += 2;
            continue;
        }
        if (QChar::isLowSurrogate(c))
            return false;
        if (c != u'\\') {
            out.append(QChar(c));
            ++pos_;
            continue;
        }
        if (++pos_ >= text_.size())
            return false;
        const char16_t escaped = text_[pos_++].unicode();
        switch (escaped) {
        case u'"':
        case u'\\':
        case u'/':
            out.append(QChar(escaped));
            break;
        case u'b':
            out.append(QChar(u'\b'));
            break;
        case u'f':
            out.append(QChar(u'\f'));
            break;
        case u'n':
            out.append(QChar(u'\n'));
            break;
        case u'r':
            out.append(QChar(u'\r'));
            break;
        case u't':
            out.append(QChar(u'\t'));
            break;
        case u'u': {
            char16_t unit = 0;
            if (!hexQuad(unit))
                return false;
            if (QChar::isLowSurrogate(unit))
                return false;
            if (QChar::isHighSurrogate(unit)) {
                char16_t low = 0;
                if (!literal(u"\\u") || !hexQuad(low) || !QChar::isLowSurrogate(low))
                    return false;
                out.append(QChar(unit));
                out.append(QChar(low));
            } else {
                out.append(QChar(unit));
            }
            break;
        }
        default:
            return false;
        }
    }
    return false;
}
