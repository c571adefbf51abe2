// How a dialect writes the expressions of a saved query: one template for
// each operation and function whose result is Access's own, with %1, %2, %3
// for the operands. An empty template is an operation the dialect cannot do
// the way Access does; the query is then refused with the reason.
#pragma once

#include <QHash>
#include <QString>

struct ExpressionWords
{
    // Two texts joined, Null when either is (Access's + on texts).
    QString concat = QStringLiteral("(%1 || %2)");
    // A whole number as its decimal digits, as Access writes it as text.
    QString wholeAsText;
    // Any number as a double, which is what Access divides.
    QString asDouble;
    // A date literal (%1 'yyyy-MM-dd HH:mm:ss' quoted) as a date value.
    QString dateLiteral = QStringLiteral("%1");
    // A whole number as Currency; empty where Currency is not kept as an
    // exact decimal, so its arithmetic would not be exact either.
    QString wholeAsCurrency;
    // A double to Currency, rounded to 4 places with a half to the even
    // digit, as Access's CCur does.
    QString doubleAsCurrency;
    QString integerDivision = QStringLiteral("(%1 / %2)");
    QString modulo = QStringLiteral("(%1 % %2)");
    // InStr's searched text may be empty only where the dialect finds an
    // empty text at 1, as Access does.
    bool inStrNeedsText = false;
    // Functions by Access name (upper case, with the number of arguments
    // where it matters: "MID2", "MID3"); dates' parts, additions and
    // differences by Access's interval ("yyyy", "q", "m", "d", ...):
    // datePart %1 the date; dateAdd %1 the number, %2 the date; dateDiff
    // %1 the earlier date, %2 the later.
    QHash<QString, QString> functions;
    // The day of the week, 1 for Sunday to 7 for Saturday, as Access's
    // Weekday gives it when the week starts on Sunday (%1 the date).
    QString weekday;
    QHash<QString, QString> datePart;
    QHash<QString, QString> dateAdd;
    QHash<QString, QString> dateDiff;

    static ExpressionWords sqlServer();
    static ExpressionWords mySql();
    static ExpressionWords postgreSql();
    static ExpressionWords sqlite();
};
