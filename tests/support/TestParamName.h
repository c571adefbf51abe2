// The names of the cases of a parameterised test, made of what each case
// holds, so that a test's name says its case and stays the same from build to
// build (GoogleTest would otherwise print a struct as the bytes of the object).
// A name keeps letters, digits and '_'; a blank becomes '_', each other
// character its word ("x; drop" gives x_semicolon_drop, "-1" gives minus_1),
// so that two cases that differ only in punctuation keep different names.
//
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, testing::Values(...), TestParamName::printed);
//   ... [](const testing::TestParamInfo<Case> &info) { return TestParamName::of(info.param.text); }
//
// Each test executable's gtest_discover_tests takes NO_PRETTY_VALUES, so that
// CTest names a case by this name alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace TestParamName {

namespace detail {

inline const char *wordOf(char c)
{
    switch (c) {
    case '\'': return "quote";
    case '"': return "dquote";
    case '`': return "backquote";
    case ';': return "semicolon";
    case ':': return "colon";
    case ',': return "comma";
    case '.': return "dot";
    case '-': return "dash";
    case '+': return "plus";
    case '*': return "star";
    case '/': return "slash";
    case '\\': return "backslash";
    case '%': return "percent";
    case '=': return "equals";
    case '<': return "lt";
    case '>': return "gt";
    case '(': return "lparen";
    case ')': return "rparen";
    case '[': return "lbracket";
    case ']': return "rbracket";
    case '{': return "lbrace";
    case '}': return "rbrace";
    case '#': return "hash";
    case '@': return "at";
    case '&': return "amp";
    case '|': return "pipe";
    case '!': return "bang";
    case '?': return "question";
    case '$': return "dollar";
    case '^': return "caret";
    case '~': return "tilde";
    case '\n': return "lf";
    case '\r': return "cr";
    case '\t': return "tab";
    case '\0': return "nul";
    default: return nullptr;
    }
}

inline bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace detail

// The name of a case described by text (UTF-8); "empty" for no text.
inline std::string of(std::string_view text)
{
    std::string name;
    auto separate = [&name] {
        if (!name.empty() && name.back() != '_')
            name += '_';
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (detail::isAsciiAlnum(c) || c == '_') {
            name += c;
        } else if (c == ' ') {
            separate();
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9'
                   && (i == 0 || !detail::isAsciiAlnum(text[i - 1]))) {
            separate();
            name += "minus_";
        } else if (const char *word = detail::wordOf(c)) {
            separate();
            name += word;
            name += '_';
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "x%02X", static_cast<unsigned char>(c));
            separate();
            name += hex;
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? std::string("empty") : name;
}

// A case named as GoogleTest prints it: for a case type with a PrintTo of its
// own, or a value that prints as itself.
struct Printed
{
    template <class T>
    std::string operator()(const testing::TestParamInfo<T> &info) const
    {
        std::string text = testing::PrintToString(info.param);
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);   // a string prints in quotes
        return of(text);
    }
};
inline constexpr Printed printed{};

} // namespace TestParamName
