// The expression templates of each dialect. Each is there only where the
// destination's function gives what Access's does for every value the
// source can hold; where it would differ (SQL Server's LEN leaves out
// trailing blanks, SQLite's upper() knows only ASCII letters and its date
// arithmetic does not keep to the month's last day), the template is
// written otherwise or left out. Texts compare by the destination's
// collation (InStr too), as everywhere in a query.
#include "engine/dialect/ExpressionWords.h"

namespace {

// What every dialect writes alike.
ExpressionWords common()
{
    // A dialect that starts from these entries replaces one by inserting the same key again, since
    // QHash keeps one value for a key, or drops it with remove(). FLOOR goes down for negative
    // numbers as Access's Int does: -2.5 becomes -3, not -2.
    ExpressionWords w;
    w.functions = {
            {QStringLiteral("UCASE"), QStringLiteral("UPPER(%1)")},
            {QStringLiteral("LCASE"), QStringLiteral("LOWER(%1)")},
            {QStringLiteral("LTRIM"), QStringLiteral("LTRIM(%1)")},
            {QStringLiteral("RTRIM"), QStringLiteral("RTRIM(%1)")},
            {QStringLiteral("TRIM"), QStringLiteral("TRIM(%1)")},
            {QStringLiteral("ABS"), QStringLiteral("ABS(%1)")},
            {QStringLiteral("INT"), QStringLiteral("FLOOR(%1)")},
    };
    return w;
}

} // namespace

// The markers in a template follow the order of the Access function's arguments, wherever the
// destination wants them. The interval of DateAdd, DateDiff and DatePart is not among them, as it
// is the key that picks the template: in dateAdd %1 is the number and %2 the date, in dateDiff %1
// is the earlier argument and %2 the later one.
ExpressionWords ExpressionWords::sqlServer()
{
    ExpressionWords w = common();
    w.concat = QStringLiteral("(%1 + %2)");
    // Twenty characters hold the longest bigint, 19 digits and a minus sign.
    w.wholeAsText = QStringLiteral("CAST(%1 AS nvarchar(20))");
    w.asDouble = QStringLiteral("CAST(%1 AS float)");
    w.dateLiteral = QStringLiteral("CAST(%1 AS datetime2(0))");
    // Access's Currency reaches 922337203685477.5807, which is 15 digits before the point and four
    // after it, so decimal(19,4) holds its whole range.
    w.wholeAsCurrency = QStringLiteral("CAST(%1 AS decimal(19,4))");
    // ROUND goes half away from zero; the half is settled by hand.
    w.doubleAsCurrency = QStringLiteral(
            "CAST(CAST(FLOOR(%1 * 10000e0) + CASE WHEN %1 * 10000e0 - FLOOR(%1 * 10000e0) > 0.5e0 THEN 1"
            " WHEN %1 * 10000e0 - FLOOR(%1 * 10000e0) < 0.5e0 THEN 0"
            " ELSE ABS(CAST(FLOOR(%1 * 10000e0) AS bigint) % 2) END AS decimal(38,0)) / 10000 AS decimal(19,4))");
    // CHARINDEX gives 0 when the text sought is empty, where Access's InStr gives 1. Of the four
    // dialects only this one sets the flag.
    w.inStrNeedsText = true;
    // DATEPART's weekday counts from the session's first day of the week;
    // the days since a Sunday (7 January 1900) do not.
    w.weekday = QStringLiteral("(((DATEDIFF(day, CAST('19000107' AS date), %1) % 7) + 7) % 7 + 1)");
    // This takes the place of the entry from common(), so it has to come after the assignment of
    // w.
    w.functions.insert(QStringLiteral("TRIM"), QStringLiteral("LTRIM(RTRIM(%1))"));
    // LEN would count 'ab ' as 2. With the x behind it the blank is no longer trailing: 'ab x'
    // counts 4, less 1 gives 3.
    w.functions.insert(QStringLiteral("LEN"), QStringLiteral("(LEN(%1 + N'x') - 1)"));
    w.functions.insert(QStringLiteral("LEFT"), QStringLiteral("LEFT(%1, %2)"));
    w.functions.insert(QStringLiteral("RIGHT"), QStringLiteral("RIGHT(%1, %2)"));
    // SUBSTRING takes a length here, and one that reaches past the end of the text simply stops
    // there, so a large number stands for "the rest".
    w.functions.insert(QStringLiteral("MID2"), QStringLiteral("SUBSTRING(%1, %2, 1073741823)"));
    w.functions.insert(QStringLiteral("MID3"), QStringLiteral("SUBSTRING(%1, %2, %3)"));
    // CHARINDEX takes the text sought first and InStr the text searched, hence the swapped
    // markers.
    w.functions.insert(QStringLiteral("INSTR"), QStringLiteral("CHARINDEX(%2, %1)"));
    // A third argument other than 0 makes ROUND cut off instead of rounding: -2.7 becomes -2,
    // where the FLOOR used for INT gives -3.
    w.functions.insert(QStringLiteral("FIX"), QStringLiteral("ROUND(%1, 0, 1)"));
    // The keys are Access's interval codes, in which m is the month and n the minute, and y is the
    // day of the year.
    w.datePart = {{QStringLiteral("yyyy"), QStringLiteral("YEAR(%1)")},
                  {QStringLiteral("q"), QStringLiteral("DATEPART(quarter, %1)")},
                  {QStringLiteral("m"), QStringLiteral("MONTH(%1)")},
                  {QStringLiteral("y"), QStringLiteral("DATEPART(dayofyear, %1)")},
                  {QStringLiteral("d"), QStringLiteral("DAY(%1)")},
                  {QStringLiteral("h"), QStringLiteral("DATEPART(hour, %1)")},
                  {QStringLiteral("n"), QStringLiteral("DATEPART(minute, %1)")},
                  {QStringLiteral("s"), QStringLiteral("DATEPART(second, %1)")}};
    // For adding and counting, the day of the year is just a day, so y and d share a unit here
    // although they differ in datePart.
    const QHash<QString, QString> units = {{QStringLiteral("yyyy"), QStringLiteral("year")},
                                           {QStringLiteral("q"), QStringLiteral("quarter")},
                                           {QStringLiteral("m"), QStringLiteral("month")},
                                           {QStringLiteral("y"), QStringLiteral("day")},
                                           {QStringLiteral("d"), QStringLiteral("day")},
                                           {QStringLiteral("h"), QStringLiteral("hour")},
                                           {QStringLiteral("n"), QStringLiteral("minute")},
                                           {QStringLiteral("s"), QStringLiteral("second")}};
    // DATEDIFF counts the boundaries passed, as Access's DateDiff does.
    for (auto unit = units.cbegin(); unit != units.cend(); ++unit) {
        // The arg() call with several arguments fills its markers in one pass and does not look
        // into what it has put in. The "%1" and "%2" given as arguments therefore stay as markers
        // of the finished template: for yyyy it reads DATEADD(year, %1, %2). Chained arg() calls
        // would fill them again.
        w.dateAdd.insert(unit.key(), QStringLiteral("DATEADD(%1, %2, %3)").arg(unit.value(), QStringLiteral("%1"),
                                                                               QStringLiteral("%2")));
        // Built the same way, with the start before the end. From 31 December 2023 to 1 January
        // 2024 the year, quarter, month and day counts are all 1.
        w.dateDiff.insert(unit.key(), QStringLiteral("DATEDIFF(%1, %2, %3)").arg(unit.value(), QStringLiteral("%1"),
                                                                                 QStringLiteral("%2")));
    }
    // Adding a week is adding seven days whatever day the week begins on, while counting week
    // boundaries depends on that day. So ww is kept out of units, whose loop fills both tables,
    // and goes into dateAdd alone.
    w.dateAdd.insert(QStringLiteral("ww"), QStringLiteral("DATEADD(week, %1, %2)"));
    return w;
}

// The differences in years, quarters and months are taken between running numbers, so that they
// count boundaries and not elapsed time. From 31 December 2023 to 1 January 2024 the quarters are
// 2024 * 4 + 1 = 8097 less 2023 * 4 + 4 = 8096, which gives 1. The table of differences has no
// entry for weeks, hours, minutes or seconds.
ExpressionWords ExpressionWords::mySql()
{
    ExpressionWords w = common();
    // By default MySQL reads || as a logical OR, so texts are joined by a function.
    w.concat = QStringLiteral("CONCAT(%1, %2)");
    w.wholeAsText = QStringLiteral("CAST(%1 AS CHAR)");
    // A literal with an exponent is a double in MySQL, and adding it makes the whole sum a double.
    // The 10000e0 in the Currency template below does the same, which matters because ROUND of a
    // DECIMAL goes half away from zero instead.
    w.asDouble = QStringLiteral("(%1 + 0e0)");
    w.dateLiteral = QStringLiteral("CAST(%1 AS DATETIME)");
    w.wholeAsCurrency = QStringLiteral("CAST(%1 AS DECIMAL(19,4))");
    // ROUND of a double goes to the even neighbour at a half.
    w.doubleAsCurrency = QStringLiteral("CAST(CAST(ROUND(%1 * 10000e0) AS DECIMAL(38,0)) / 10000 AS DECIMAL(19,4))");
    // The slash gives a fraction in MySQL even between integers: 7 / 2 is 3.5, while 7 DIV 2 is 3.
    w.integerDivision = QStringLiteral("(%1 DIV %2)");
    w.weekday = QStringLiteral("DAYOFWEEK(%1)");
    w.functions.insert(QStringLiteral("LEN"), QStringLiteral("CHAR_LENGTH(%1)"));
    w.functions.insert(QStringLiteral("LEFT"), QStringLiteral("LEFT(%1, %2)"));
    w.functions.insert(QStringLiteral("RIGHT"), QStringLiteral("RIGHT(%1, %2)"));
    w.functions.insert(QStringLiteral("MID2"), QStringLiteral("SUBSTRING(%1, %2)"));
    w.functions.insert(QStringLiteral("MID3"), QStringLiteral("SUBSTRING(%1, %2, %3)"));
    // LOCATE, like CHARINDEX, takes the text sought first.
    w.functions.insert(QStringLiteral("INSTR"), QStringLiteral("LOCATE(%2, %1)"));
    w.functions.insert(QStringLiteral("FIX"), QStringLiteral("TRUNCATE(%1, 0)"));
    w.datePart = {{QStringLiteral("yyyy"), QStringLiteral("YEAR(%1)")},
                  {QStringLiteral("q"), QStringLiteral("QUARTER(%1)")},
                  {QStringLiteral("m"), QStringLiteral("MONTH(%1)")},
                  {QStringLiteral("y"), QStringLiteral("DAYOFYEAR(%1)")},
                  {QStringLiteral("d"), QStringLiteral("DAY(%1)")},
                  {QStringLiteral("h"), QStringLiteral("HOUR(%1)")},
                  {QStringLiteral("n"), QStringLiteral("MINUTE(%1)")},
                  {QStringLiteral("s"), QStringLiteral("SECOND(%1)")}};
    // Unlike the SQL Server units these include ww, as the loop below fills only dateAdd.
    const QHash<QString, QString> units = {{QStringLiteral("yyyy"), QStringLiteral("YEAR")},
                                           {QStringLiteral("q"), QStringLiteral("QUARTER")},
                                           {QStringLiteral("m"), QStringLiteral("MONTH")},
                                           {QStringLiteral("y"), QStringLiteral("DAY")},
                                           {QStringLiteral("d"), QStringLiteral("DAY")},
                                           {QStringLiteral("ww"), QStringLiteral("WEEK")},
                                           {QStringLiteral("h"), QStringLiteral("HOUR")},
                                           {QStringLiteral("n"), QStringLiteral("MINUTE")},
                                           {QStringLiteral("s"), QStringLiteral("SECOND")}};
    // The unit is a keyword of the statement and not a value, so it is written into the template.
    // The date comes first in DATE_ADD, hence %2 before %1.
    for (auto unit = units.cbegin(); unit != units.cend(); ++unit)
        w.dateAdd.insert(unit.key(), QStringLiteral("DATE_ADD(%2, INTERVAL %1 ") + unit.value() + u')');
    // TIMESTAMPDIFF counts whole units; Access counts the boundaries passed.
    w.dateDiff = {{QStringLiteral("yyyy"), QStringLiteral("(YEAR(%2) - YEAR(%1))")},
                  {QStringLiteral("q"), QStringLiteral("((YEAR(%2) * 4 + QUARTER(%2)) - (YEAR(%1) * 4 + QUARTER(%1)))")},
                  {QStringLiteral("m"), QStringLiteral("((YEAR(%2) * 12 + MONTH(%2)) - (YEAR(%1) * 12 + MONTH(%1)))")},
                  {QStringLiteral("y"), QStringLiteral("DATEDIFF(%2, %1)")},
                  {QStringLiteral("d"), QStringLiteral("DATEDIFF(%2, %1)")}};
    return w;
}

ExpressionWords ExpressionWords::postgreSql()
{
    // The entries taken over here include UCASE and LCASE, which are removed again further down,
    // so common() must come first.
    ExpressionWords w = common();
    w.wholeAsText = QStringLiteral("CAST(%1 AS text)");
    w.asDouble = QStringLiteral("CAST(%1 AS double precision)");
    w.dateLiteral = QStringLiteral("CAST(%1 AS timestamp(0))");
    w.wholeAsCurrency = QStringLiteral("CAST(%1 AS numeric(19,4))");
    // round() of a double goes to the even neighbour at a half.
    w.doubleAsCurrency = QStringLiteral("CAST(CAST(round(%1 * 10000) AS numeric) / 10000 AS numeric(19,4))");
    // DOW runs from 0 for Sunday to 6 for Saturday; one more gives Access's numbering, in which
    // Sunday is 1.
    w.weekday = QStringLiteral("(CAST(EXTRACT(DOW FROM %1) AS integer) + 1)");
    w.functions.insert(QStringLiteral("TRIM"), QStringLiteral("btrim(%1)"));
    w.functions.insert(QStringLiteral("LEN"), QStringLiteral("char_length(%1)"));
    w.functions.insert(QStringLiteral("LEFT"), QStringLiteral("left(%1, %2)"));
    w.functions.insert(QStringLiteral("RIGHT"), QStringLiteral("right(%1, %2)"));
    w.functions.insert(QStringLiteral("MID2"), QStringLiteral("substr(%1, %2)"));
    w.functions.insert(QStringLiteral("MID3"), QStringLiteral("substr(%1, %2, %3)"));
    // upper() and lower() follow the database's character type, which may
    // know only ASCII letters (the C locale), and ICU's map "ß" to "SS":
    // neither is Access's UCase, LCase or InStr without regard to case.
    w.functions.remove(QStringLiteral("UCASE"));
    w.functions.remove(QStringLiteral("LCASE"));
    // trunc() cuts toward zero, so -2.7 becomes -2.
    w.functions.insert(QStringLiteral("FIX"), QStringLiteral("trunc(%1)"));
    const QHash<QString, QString> fields = {{QStringLiteral("yyyy"), QStringLiteral("YEAR")},
                                            {QStringLiteral("q"), QStringLiteral("QUARTER")},
                                            {QStringLiteral("m"), QStringLiteral("MONTH")},
                                            {QStringLiteral("y"), QStringLiteral("DOY")},
                                            {QStringLiteral("d"), QStringLiteral("DAY")},
                                            {QStringLiteral("h"), QStringLiteral("HOUR")},
                                            {QStringLiteral("n"), QStringLiteral("MINUTE")},
                                            {QStringLiteral("s"), QStringLiteral("SECOND")}};
    // The pieces are joined with + so that %1 stays in the template; arg() would take it for its
    // own marker and fill it.
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        w.datePart.insert(field.key(), QStringLiteral("CAST(EXTRACT(") + field.value() + QStringLiteral(" FROM %1) AS integer)"));
    // Each text is the interval for a count of one, which the template multiplies by the number
    // given. A quarter is three months, so -2 quarters come to six months back. Adding months
    // keeps to the month's last day, as Access does: one month after 31 January 2024 is 29
    // February.
    const QHash<QString, QString> intervals = {{QStringLiteral("yyyy"), QStringLiteral("1 year")},
                                               {QStringLiteral("q"), QStringLiteral("3 months")},
                                               {QStringLiteral("m"), QStringLiteral("1 month")},
                                               {QStringLiteral("y"), QStringLiteral("1 day")},
                                               {QStringLiteral("d"), QStringLiteral("1 day")},
                                               {QStringLiteral("ww"), QStringLiteral("7 days")},
                                               {QStringLiteral("h"), QStringLiteral("1 hour")},
                                               {QStringLiteral("n"), QStringLiteral("1 minute")},
                                               {QStringLiteral("s"), QStringLiteral("1 second")}};
    for (auto interval = intervals.cbegin(); interval != intervals.cend(); ++interval)
        w.dateAdd.insert(interval.key(),
                         QStringLiteral("(%2 + %1 * INTERVAL '") + interval.value() + QStringLiteral("')"));
    // These three are building blocks for the differences below, each written for a date in %1.
    // The casts make whole numbers of what EXTRACT returns.
    const QString year = QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS integer)");
    const QString month = QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS integer)");
    const QString quarter = QStringLiteral("CAST(EXTRACT(QUARTER FROM %1) AS integer)");
    // Points a building block at another date by exchanging its marker, on a copy because
    // replace() changes the string it is called on. The results then go through one arg() call
    // with all arguments, so the markers inside them survive: the yyyy entry ends as the year of
    // %2 less the year of %1.
    const auto of = [](const QString &part, const char *date) { return QString(part).replace(QLatin1String("%1"), QLatin1String(date)); };
    w.dateDiff = {{QStringLiteral("yyyy"), QStringLiteral("(%1 - %2)").arg(of(year, "%2"), of(year, "%1"))},
                  {QStringLiteral("q"), QStringLiteral("((%1 * 4 + %2) - (%3 * 4 + %4))")
                                                .arg(of(year, "%2"), of(quarter, "%2"), of(year, "%1"), of(quarter, "%1"))},
                  {QStringLiteral("m"), QStringLiteral("((%1 * 12 + %2) - (%3 * 12 + %4))")
                                                .arg(of(year, "%2"), of(month, "%2"), of(year, "%1"), of(month, "%1"))},
                  {QStringLiteral("y"), QStringLiteral("(CAST(%2 AS date) - CAST(%1 AS date))")},
                  {QStringLiteral("d"), QStringLiteral("(CAST(%2 AS date) - CAST(%1 AS date))")}};
    // The y and d differences cast both sides to date first: two dates subtract to a whole number
    // of days, two timestamps to an interval.
    return w;
}

// Does not start from common(), so only what is set here exists. UCASE, LCASE, INT, FIX and INSTR
// have no template, nor does either conversion to Currency.
ExpressionWords ExpressionWords::sqlite()
{
    ExpressionWords w;
    // Currency is kept as text (see the type table): no exact arithmetic.
    w.wholeAsText = QStringLiteral("CAST(%1 AS TEXT)");
    w.asDouble = QStringLiteral("CAST(%1 AS REAL)");
    // strftime() returns text, so the digit is cast before the addition; %w gives 0 for Sunday and
    // the result 1.
    w.weekday = QStringLiteral("(CAST(strftime('%w', %1) AS INTEGER) + 1)");
    // RIGHT works out where to start: for 'abc' and 2 that is 3 - 2 + 1 = 2, giving 'bc'. For 5 it
    // would be -1, which substr() counts from the end, giving 'c'; max() lifts it to 1 and the
    // whole text comes back. The parentheses around %2 keep an argument such as a - b together
    // under the minus sign.
    w.functions = {
            {QStringLiteral("LTRIM"), QStringLiteral("ltrim(%1, ' ')")},
            {QStringLiteral("RTRIM"), QStringLiteral("rtrim(%1, ' ')")},
            {QStringLiteral("TRIM"), QStringLiteral("trim(%1, ' ')")},
            {QStringLiteral("ABS"), QStringLiteral("abs(%1)")},
            {QStringLiteral("LEN"), QStringLiteral("length(%1)")},
            {QStringLiteral("LEFT"), QStringLiteral("substr(%1, 1, %2)")},
            {QStringLiteral("RIGHT"), QStringLiteral("substr(%1, max(length(%1) - (%2) + 1, 1))")},
            {QStringLiteral("MID2"), QStringLiteral("substr(%1, %2)")},
            {QStringLiteral("MID3"), QStringLiteral("substr(%1, %2, %3)")},
    };
    // The format goes in by concatenation, which leaves %1 as the marker for the date. Upper and
    // lower case matter in it: %m is the month and %M the minute.
    const auto part = [](const char *format) {
        return QStringLiteral("CAST(strftime('") + QLatin1String(format) + QStringLiteral("', %1) AS INTEGER)");
    };
    // The quarter relies on integer division: January gives (1 + 2) / 3 = 1, April 6 / 3 = 2 and
    // December 14 / 3 = 4.
    w.datePart = {{QStringLiteral("yyyy"), part("%Y")},
                  {QStringLiteral("q"), QStringLiteral("((CAST(strftime('%m', %1) AS INTEGER) + 2) / 3)")},
                  {QStringLiteral("m"), part("%m")},
                  {QStringLiteral("y"), part("%j")},
                  {QStringLiteral("d"), part("%d")},
                  {QStringLiteral("h"), part("%H")},
                  {QStringLiteral("n"), part("%M")},
                  {QStringLiteral("s"), part("%S")}};
    // Months, quarters and years are missing on purpose: SQLite carries surplus days into the next
    // month, so one month after 31 January 2024 would be 2 March, where Access gives 29 February.
    const QHash<QString, QString> units = {{QStringLiteral("y"), QStringLiteral("days")},
                                           {QStringLiteral("d"), QStringLiteral("days")},
                                           {QStringLiteral("h"), QStringLiteral("hours")},
                                           {QStringLiteral("n"), QStringLiteral("minutes")},
                                           {QStringLiteral("s"), QStringLiteral("seconds")}};
    // Builds a modifier such as '3 days' from the number. The operator || binds tighter than + and
    // -, so without the parentheses a number written as a + 1 would have the unit joined to the 1
    // alone.
    for (auto unit = units.cbegin(); unit != units.cend(); ++unit)
        w.dateAdd.insert(unit.key(), QStringLiteral("datetime(%2, (%1) || ' ") + unit.value() + QStringLiteral("')"));
    // For yyyy the inner arg() calls only exchange the marker of part() for that of the wanted
    // date, and the outer one puts both in at once, leaving them as markers. For days, date()
    // drops the time, so that 23:00 to 01:00 the next day counts 1 and the Julian day numbers
    // differ by a whole number.
    w.dateDiff = {{QStringLiteral("yyyy"), QStringLiteral("(%1 - %2)").arg(part("%Y").arg(QStringLiteral("%2")),
                                                                          part("%Y").arg(QStringLiteral("%1")))},
                  {QStringLiteral("d"), QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)")},
                  {QStringLiteral("y"), QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS INTEGER)")}};
    return w;
}
