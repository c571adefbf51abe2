// What of a file's text and a server's words reaches the log and a terminal:
// never a character that would start a line of its own or be obeyed by the
// terminal, always one that shows what it was.
#include "run/LogText.h"

#include <gtest/gtest.h>

namespace {

TEST(LogText, controlCharactersAndReorderingAreShownEscaped)
{
    const struct
    {
        QString text;
        const char *shown;
    } cases[] = {
            {QStringLiteral("Order Details"), "Order Details"},
            {QStringLiteral("Umsätze 😀"), "Umsätze 😀"},
            {QStringLiteral("t\r\nGO\r\nDROP TABLE y;"), "t\\r\\nGO\\r\\nDROP TABLE y;"},
            {QStringLiteral("a\tb\nc"), "a\\tb\\nc"},
            {QStringLiteral("red \x1b[31m alert\x07"), "red \\x1b[31m alert\\x07"},
            {QString(QChar(0)) + QStringLiteral("x"), "\\x00x"},
            {QStringLiteral("del\x7f c1") + QChar(0x9b), "del\\x7f c1\\x9b"},
            {QStringLiteral("abc") + QChar(0x202e) + QStringLiteral("fed"), "abc\\u202efed"},
            {QStringLiteral("p") + QChar(0x2028) + QStringLiteral("q") + QChar(0x2066), "p\\u2028q\\u2066"},
            {QStringLiteral("back\\slash 100% %1"), "back\\slash 100% %1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(LogText::shown(c.text).toStdString(), c.shown);
    }
}

TEST(LogText, aServersMessageIsOneLineWithItsOtherControlsEscaped)
{
    EXPECT_EQ(LogText::oneLine(QStringLiteral("ERROR:  syntax error\nLINE 1: x\r\n  ^\x1b]0;t\x07 ")).toStdString(),
              "ERROR:  syntax error LINE 1: x   ^\\x1b]0;t\\x07");
}

} // namespace
