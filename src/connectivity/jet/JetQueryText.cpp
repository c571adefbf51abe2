#include "connectivity/jet/JetQueryText.h"

#include <QStringList>

namespace {

// Attributes of the rows of a query.
enum Attribute : int {
    kindAttribute = 1,
    parameterAttribute = 2,
    optionsAttribute = 3,
    tableAttribute = 5,
    columnAttribute = 6,
    joinAttribute = 7,
    whereAttribute = 8,
    groupByAttribute = 9,
    havingAttribute = 10,
    orderByAttribute = 11,
};

// The query's kind, the flag of its kind row.
enum Kind : int {
    selectKind = 1,
    makeTableKind = 2,
    appendKind = 3,
    updateKind = 4,
    deleteKind = 5,
    crosstabKind = 6,
    dataDefinitionKind = 7,
    passThroughKind = 8,
    unionKind = 9,
};

// Flag bits of the options row.
constexpr int allColumnsOption = 0x1;
constexpr int distinctOption = 0x2;
constexpr int distinctRowOption = 0x8;
constexpr int topOption = 0x10;
constexpr int percentOption = 0x20;

// A crosstab's columns: the value, the row headings and the column heading.
constexpr int crosstabRowHeading = 2;
constexpr int crosstabColumnHeading = 1;

// The two halves of a union keep their text in table rows of these names.
const QLatin1String unionFirstPart("X7YZ_____1");
const QLatin1String unionSecondPart("X7YZ_____2");

QString parameterType(int code)
{
    switch (code) {
    case 1: return QStringLiteral("Bit");
    case 2: return QStringLiteral("Byte");
    case 3: return QStringLiteral("Short");
    case 4: return QStringLiteral("Long");
    case 5: return QStringLiteral("Currency");
    case 6: return QStringLiteral("IEEESingle");
    case 7: return QStringLiteral("IEEEDouble");
    case 8: return QStringLiteral("DateTime");
    case 9: return QStringLiteral("Binary");
    case 11: return QStringLiteral("LongBinary");
    case 12: return QStringLiteral("Memo");
    case 15: return QStringLiteral("Guid");
    default: return QStringLiteral("Text");
    }
}

QString bracketed(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

class QueryParts
{
public:
    explicit QueryParts(const QList<JetQueryRow> &rows) : m_rows(rows)
    {
        for (const JetQueryRow &row : rows) {
            if (row.attribute == kindAttribute) {
                m_kind = row.flag;
                m_target = row.name1;
                m_text = row.expression;
            } else if (row.attribute == optionsAttribute) {
                m_options = row.flag;
                m_top = row.name1;
            }
        }
    }

    QString text() const
    {
        switch (m_kind) {
        case dataDefinitionKind:
        case passThroughKind: return m_text;
        case unionKind: return unionText();
        case makeTableKind: return selectText(QStringLiteral(" INTO ") + bracketed(m_target));
        case appendKind: return parameters() + appendText();
        case updateKind: return parameters() + updateText();
        case deleteKind: return parameters() + QStringLiteral("DELETE ") + columnList(-1) + fromAndFilters();
        case crosstabKind: return parameters() + crosstabText();
        default: return selectText(QString());
        }
    }

private:
    QStringList of(int attribute) const
    {
        QStringList values;
        for (const JetQueryRow &row : m_rows)
            if (row.attribute == attribute)
                values.append(row.expression);
        return values;
    }

    QString parameters() const
    {
        QStringList declared;
        for (const JetQueryRow &row : m_rows)
            if (row.attribute == parameterAttribute)
                declared.append(bracketed(row.name1) + QLatin1Char(' ') + parameterType(row.flag));
        return declared.isEmpty() ? QString() : QStringLiteral("PARAMETERS ") + declared.join(QStringLiteral(", ")) + QStringLiteral(";\r\n");
    }

    static QString column(const JetQueryRow &row)
    {
        return row.name1.isEmpty() ? row.expression : row.expression + QStringLiteral(" AS ") + bracketed(row.name1);
    }

    // The select list; with a crosstab flag, only the columns of that part.
    QString columnList(int crosstabPart) const
    {
        QStringList columns;
        if (m_options & allColumnsOption)
            columns.append(QStringLiteral("*"));
        for (const JetQueryRow &row : m_rows)
            if (row.attribute == columnAttribute && (crosstabPart < 0 || row.flag == crosstabPart))
                columns.append(column(row));
        return columns.join(QStringLiteral(", "));
    }

    QString selectHead() const
    {
        QString head = QStringLiteral("SELECT ");
        if (m_options & distinctOption)
            head += QStringLiteral("DISTINCT ");
        else if (m_options & distinctRowOption)
            head += QStringLiteral("DISTINCTROW ");
        if (m_options & topOption)
            head += QStringLiteral("TOP ") + m_top + (m_options & percentOption ? QStringLiteral(" PERCENT ") : QStringLiteral(" "));
        return head;
    }

    QString selectText(const QString &into) const
    {
        return parameters() + selectHead() + columnList(-1) + into + fromAndFilters() + groupAndOrder();
    }

    // The FROM clause: the tables, the joined ones nested in the order of
    // their joins, as Access writes them.
    QString from() const
    {
        struct Item
        {
            QString text;
            QStringList names;
        };
        QList<Item> items;
        for (const JetQueryRow &row : m_rows) {
            if (row.attribute != tableAttribute)
                continue;
            const QString name = row.name2.isEmpty() ? row.name1 : row.name2;
            items.append({row.name2.isEmpty() ? bracketed(row.name1)
                                              : bracketed(row.name1) + QStringLiteral(" AS ") + bracketed(row.name2),
                          {name}});
        }
        const auto find = [&](const QString &name) {
            for (qsizetype i = 0; i < items.size(); ++i)
                if (items[i].names.contains(name, Qt::CaseInsensitive))
                    return i;
            return qsizetype(-1);
        };
        for (const JetQueryRow &row : m_rows) {
            if (row.attribute != joinAttribute)
                continue;
            const qsizetype left = find(row.name1), right = find(row.name2);
            if (left < 0 || right < 0)
                continue;
            if (left == right) {
                // A further condition between tables already joined.
                Item &item = items[left];
                if (item.text.endsWith(QLatin1Char(')')))
                    item.text.insert(item.text.size() - 1, QStringLiteral(" AND ") + row.expression);
                continue;
            }
            const QString join = row.flag == 2 ? QStringLiteral(" LEFT JOIN ")
                    : row.flag == 3            ? QStringLiteral(" RIGHT JOIN ")
                                               : QStringLiteral(" INNER JOIN ");
            Item joined{QLatin1Char('(') + items[left].text + join + items[right].text + QStringLiteral(" ON ")
                                + row.expression + QLatin1Char(')'),
                        items[left].names + items[right].names};
            items[left] = joined;
            items.removeAt(right);
        }
        QStringList texts;
        for (const Item &item : std::as_const(items)) {
            QString text = item.text;
            if (items.size() == 1 && text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
                text = text.mid(1, text.size() - 2);
            texts.append(text);
        }
        return texts.join(QStringLiteral(", "));
    }

    QString fromAndFilters() const
    {
        QString text;
        const QString tables = from();
        if (!tables.isEmpty())
            text += QStringLiteral("\r\nFROM ") + tables;
        const QStringList where = of(whereAttribute);
        if (!where.isEmpty())
            text += QStringLiteral("\r\nWHERE ") + where.join(QStringLiteral(" AND "));
        return text;
    }

    QString groupAndOrder() const
    {
        QString text;
        // A crosstab groups by its column heading too, but Access writes
        // that one only in its PIVOT.
        QStringList groups;
        for (const JetQueryRow &row : m_rows)
            if (row.attribute == groupByAttribute && (m_kind != crosstabKind || row.flag != crosstabColumnHeading))
                groups.append(row.expression);
        if (!groups.isEmpty())
            text += QStringLiteral("\r\nGROUP BY ") + groups.join(QStringLiteral(", "));
        const QStringList having = of(havingAttribute);
        if (!having.isEmpty())
            text += QStringLiteral("\r\nHAVING ") + having.join(QStringLiteral(" AND "));
        QStringList order;
        for (const JetQueryRow &row : m_rows)
            if (row.attribute == orderByAttribute)
                order.append(row.expression
                             + (row.name1.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" DESC")
                                                                                               : QString()));
        if (!order.isEmpty())
            text += QStringLiteral("\r\nORDER BY ") + order.join(QStringLiteral(", "));
        return text;
    }

    QString appendText() const
    {
        QStringList targets, values;
        for (const JetQueryRow &row : m_rows) {
            if (row.attribute != columnAttribute)
                continue;
            targets.append(row.name2);
            values.append(row.expression);
        }
        QString text = QStringLiteral("INSERT INTO ") + bracketed(m_target);
        if (!targets.contains(QString()))
            text += QStringLiteral(" (") + targets.join(QStringLiteral(", ")) + QLatin1Char(')');
        return text + QStringLiteral("\r\n") + selectHead() + values.join(QStringLiteral(", ")) + fromAndFilters()
                + groupAndOrder();
    }

    QString updateText() const
    {
        QStringList assignments;
        for (const JetQueryRow &row : m_rows)
            if (row.attribute == columnAttribute)
                assignments.append(row.name2 + QStringLiteral(" = ") + row.expression);
        QString text = QStringLiteral("UPDATE ") + from() + QStringLiteral("\r\nSET ")
                + assignments.join(QStringLiteral(", "));
        const QStringList where = of(whereAttribute);
        if (!where.isEmpty())
            text += QStringLiteral("\r\nWHERE ") + where.join(QStringLiteral(" AND "));
        return text;
    }

    QString crosstabText() const
    {
        QStringList value, pivot;
        for (const JetQueryRow &row : m_rows) {
            if (row.attribute != columnAttribute)
                continue;
            if (row.flag == crosstabColumnHeading)
                pivot.append(row.expression);
            else if (row.flag != crosstabRowHeading)
                value.append(column(row));
        }
        return QStringLiteral("TRANSFORM ") + value.join(QStringLiteral(", ")) + QStringLiteral("\r\n") + selectHead()
                + columnList(crosstabRowHeading) + fromAndFilters() + groupAndOrder() + QStringLiteral("\r\nPIVOT ")
                + pivot.join(QStringLiteral(", "));
    }

    QString unionText() const
    {
        QString first, second;
        for (const JetQueryRow &row : m_rows) {
            if (row.attribute != tableAttribute)
                continue;
            if (row.name2 == unionFirstPart)
                first = row.expression;
            else if (row.name2 == unionSecondPart)
                second = row.expression;
        }
        if (first.isEmpty() && second.isEmpty())
            return QString();
        // As on a select query, the distinct flag leaves duplicates out: a
        // union without it keeps them all.
        const QString glue = m_options & distinctOption ? QStringLiteral("\r\nUNION\r\n") : QStringLiteral("\r\nUNION ALL\r\n");
        return first.trimmed() + glue + second.trimmed() + groupAndOrder();
    }

    const QList<JetQueryRow> &m_rows;
    int m_kind = selectKind;
    int m_options = 0;
    QString m_target;
    QString m_top;
    QString m_text;
};

} // namespace

QString JetQueryText::build(const QList<JetQueryRow> &rows)
{
    if (rows.isEmpty())
        return QString();
    return QueryParts(rows).text().trimmed();
}
