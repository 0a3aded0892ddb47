/*
 * Compiles a pattern once with the 16-bit PCRE2 library and runs it over QString text, whose
 * UTF-16 storage is passed without conversion. The constructor builds the code and a match context
 * that carries the limits; firstMatch uses both for one search and turns the library's offsets
 * into a Match, and allMatches repeats that search from a moving start. A failed compilation or a
 * search that stops on an error ends in FormatError, while a plain miss is an empty optional.
 * Positions count UTF-16 units, so they fit QString indexes directly.
 */
#include "core/accessibility/ecma_pattern.h"

#include "common/errors.h"

// Must stand before the include: the header maps the plain pcre2_ names to the functions of this
// width, and 16 matches QString's units.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

// Enough for any rule a person writes; a pattern that backtracks
// catastrophically over recognised lines stops here instead of hanging the
// window.
constexpr uint32_t kMatchLimit = 200000;
constexpr uint32_t kDepthLimit = 5000;

} // namespace

struct EcmaPattern::Compiled
{
    pcre2_code *code = nullptr;
    pcre2_match_context *context = nullptr;

    ~Compiled()
    {
        // Both calls accept null, so this also works when the constructor throws before the code
        // or the context exists.
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

EcmaPattern::EcmaPattern(const QString &pattern, bool caseInsensitive)
    : compiled_(std::make_unique<Compiled>())
{
    if (pattern.size() > kMaxLength)
        throw FormatError(QStringLiteral("invalid pattern: longer than %1 characters").arg(kMaxLength));
    uint32_t options = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY;
    if (caseInsensitive)
        options |= PCRE2_CASELESS;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()), options,
                                    &errorCode, &errorOffset, nullptr);
    if (!compiled_->code) {
        PCRE2_UCHAR message[256];
        // The buffer size is counted in code units, not bytes.
        pcre2_get_error_message(errorCode, message, sizeof message / sizeof *message);
        throw FormatError(QStringLiteral("invalid pattern at %1: %2")
                              .arg(errorOffset)
                              .arg(QString::fromUtf16(reinterpret_cast<const char16_t *>(message))));
    }
    uint32_t captures = 0;
    pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &captures);
    // Group 0 is not in this count, hence the "<=" in firstMatch's loop.
    groupCount_ = int(captures);
    compiled_->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(compiled_->context, kMatchLimit);
    pcre2_set_depth_limit(compiled_->context, kDepthLimit);
}

EcmaPattern::~EcmaPattern() = default;
EcmaPattern::EcmaPattern(EcmaPattern &&) noexcept = default;
EcmaPattern &EcmaPattern::operator=(EcmaPattern &&) noexcept = default;

std::optional<EcmaPattern::Match> EcmaPattern::firstMatch(const QString &text, qsizetype from) const
{
    // A start equal to the size is still searched, since an empty match can lie at the very end.
    if (from > text.size())
        return std::nullopt;
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    const int result = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.utf16()), PCRE2_SIZE(text.size()),
                                   PCRE2_SIZE(from), 0, data, compiled_->context);
    if (result == PCRE2_ERROR_NOMATCH) {
        pcre2_match_data_free(data);
        return std::nullopt;
    }
    if (result < 0) {
        pcre2_match_data_free(data);
        throw FormatError(QStringLiteral("invalid pattern: matching stopped (%1)").arg(result));
    }
    const PCRE2_SIZE *vector = pcre2_get_ovector_pointer(data);
    Match match;
    match.start = qsizetype(vector[0]);
    match.end = qsizetype(vector[1]);
    for (int group = 0; group <= groupCount_; ++group) {
        // The result is one more than the highest group that was set. For "(a)|(b)", the text "a"
        // returns 2, so group 2 is past the result; "b" returns 3 with group 1 marked unset. Both
        // cases become none, so `groups` has groupCount_ + 1 entries.
        if (group >= result || vector[2 * group] == PCRE2_UNSET)
            match.groups.append(std::nullopt);
        else
            match.groups.append(
                text.mid(qsizetype(vector[2 * group]), qsizetype(vector[2 * group + 1] - vector[2 * group])));
    }
    pcre2_match_data_free(data);
    return match;
}

QList<EcmaPattern::Match> EcmaPattern::allMatches(const QString &text) const
{
    QList<Match> matches;
    qsizetype from = 0;
    while (std::optional<Match> match = firstMatch(text, from)) {
        from = match->end;
        if (match->end == match->start) {
            // Without this step the same empty match would be found for ever. "a*" over "baa"
            // gives 0-0, then 1-3, then 3-3, after which `from` is 4 and the loop ends.
            ++from;
            // Never between the halves of a surrogate pair (UTF mode refuses it).
            if (from < text.size() && text[from].isLowSurrogate())
                ++from;
        }
        matches.append(std::move(*match));
        if (from > text.size())
            break;
    }
    return matches;
}
