// std::from_chars and the shortest std::to_chars for float and double, which the C++ library of
// the web toolchain (libc++ 14) lacks; included in every file of the web build. from_chars reads what the standard's general format
// reads (an optional '-', digits with an optional point and exponent, or inf / infinity / nan;
// no '+', no spaces, no hex) and converts that with strtod in the "C" locale.
#pragma once

#include <charconv>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000

namespace crustaroo_web_compat {

inline bool digit(char c) { return c >= '0' && c <= '9'; }

inline bool startsWithWord(const char* at, const char* last, const char* word) {
    size_t length = std::strlen(word);
    if (static_cast<size_t>(last - at) < length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = at[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// The end of the longest prefix of [first, last) in the general format; first when there is none.
inline const char* scanGeneral(const char* first, const char* last) {
    const char* at = first;
    if (at != last && *at == '-') ++at;
    if (startsWithWord(at, last, "infinity")) return at + 8;
    if (startsWithWord(at, last, "inf") || startsWithWord(at, last, "nan")) return at + 3;
    size_t digits = 0;
    while (at != last && digit(*at)) ++at, ++digits;
    if (at != last && *at == '.') {
        ++at;
        while (at != last && digit(*at)) ++at, ++digits;
    }
    if (digits == 0) return first;
    if (at != last && (*at == 'e' || *at == 'E')) {
        const char* exponent = at + 1;
        if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
        const char* exponentDigits = exponent;
        while (exponent != last && digit(*exponent)) ++exponent;
        if (exponent != exponentDigits) at = exponent;
    }
    return at;
}

template <typename Real>
std::from_chars_result fromChars(const char* first, const char* last, Real& value) {
    const char* end = scanGeneral(first, last);
    if (end == first) return {first, std::errc::invalid_argument};
    std::string text(first, end);
    errno = 0;
    double parsed = std::strtod(text.c_str(), nullptr);   // the web build's locale is always "C"
    if (errno == ERANGE) return {end, std::errc::result_out_of_range};
    value = static_cast<Real>(parsed);
    return {end, std::errc()};
}

// The shortest text (up to the digits that always bring it back) that reads back as value.
template <typename Real>
std::to_chars_result toChars(char* first, char* last, Real value, int mostDigits) {
    char text[64];
    int length = 0;
    for (int digits = 1; digits <= mostDigits; ++digits) {
        length = std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (static_cast<Real>(std::strtod(text, nullptr)) == value) break;
    }
    if (length <= 0 || length > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<size_t>(length));
    return {first + length, std::errc()};
}

}  // namespace crustaroo_web_compat

namespace std {
inline from_chars_result from_chars(const char* first, const char* last, double& value, chars_format = chars_format::general) {
    return crustaroo_web_compat::fromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value, chars_format = chars_format::general) {
    return crustaroo_web_compat::fromChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return crustaroo_web_compat::toChars(first, last, value, 17);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return crustaroo_web_compat::toChars(first, last, value, 9);
}
}  // namespace std

#endif
