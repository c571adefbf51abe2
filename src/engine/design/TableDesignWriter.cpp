/*
 * Works out what the source's design adds to the statements for one table: the counter, NOT NULL,
 * defaults, comments and checks. The constructor translates everything once, keeps defaults and
 * comments in lists indexed as the fields are, and notes in m_notCarriedOver what it has to leave
 * out. The const methods then only read that state and return text, executing nothing.
 * columnClauses serves the create statement, beforeRows and afterRows go around the inserts that
 * insertTarget heads, and afterKeys gives the steps that wait until the keys exist.
 */
#include "engine/design/TableDesignWriter.h"

#include "connectivity/access/Fields.h"
#include "engine/accesssql/AccessExpression.h"
#include "engine/dialect/SqlDialect.h"

namespace {

// A constraint's name, before the destination's rule fits it
// (SqlDialect::fittedName).
QString constraintName(const QString &prefix, const QString &table, const QString &rest)
{
    // With ck_, Order Lines and Unit Price this gives ck_Order_Lines_Unit_Price. Letters and
    // digits of other scripts stay, since isLetterOrNumber goes by Unicode.
    QString name = prefix + table + QLatin1Char('_') + rest;
    // Blanks and other punctuation of the source's names read better as _.
    for (QChar &c : name)
        if (!c.isLetterOrNumber())
            c = u'_';
    return name;
}

// A dialect's statement with its markers %1 to %9 filled in one pass, so
// that a name holding a marker of its own stays as it is; a template may
// leave out markers it does not need.
QString filled(const QString &statement, const QStringList &values)
{
    // Inserted values are not scanned again: "%1 is %2" with the values "a%2" and "b" gives "a%2
    // is b". A marker without a value, and %0, are copied as they stand.
    QString result;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        // Past the end this is a null QChar, whose digitValue is -1, so a closing % is copied as
        // an ordinary character.
        const QChar next = i + 1 < statement.size() ? statement.at(i + 1) : QChar();
        const int n = next.digitValue();
        if (statement.at(i) == u'%' && n >= 1 && n <= values.size()) {
            result += values.at(n - 1);
            ++i;
        } else {
            result += statement.at(i);
        }
    }
    return result;
}

} // namespace

// types must hold an entry for each field, in the fields' order, since it is read by field number
// here and in afterKeys.
TableDesignWriter::TableDesignWriter(const SqlDialect &dialect, const QString &sTableName, const TableDesign &design,
                                     const Fields &fields,
                                     const QList<TableIndex> &indexes, const QStringList &types,
                                     std::function<QString(const QString &)> name,
                                     const QStringList &columnsHoldingNulls)
    : m_dialect(dialect), m_design(design), m_fields(fields), m_indexes(indexes), m_types(types),
      m_name(std::move(name)), m_columnsHoldingNulls(columnsHoldingNulls), m_sTableName(sTableName)
{
    for (const QString &column : columnsHoldingNulls)
        m_notCarriedOver.append(
                QStringLiteral("required field '%1' stays nullable: it holds Nulls in the source").arg(column));

    const SqlDialect::DesignWords &words = m_dialect.designWords();
    for (int i = 0; i < m_fields.count(); ++i) {
        const Field &field = m_fields.item(i);
        const ColumnDesign *column = designOf(i);
        QString defaultText;
        // A default written in the design goes before the generated GUID; only a column without
        // one gets the destination's word for it.
        if (column && column->newGuid && column->defaultValue.isEmpty())
            defaultText = words.newGuid;
        // An AutoNumber column gets no default from the design, since its values come from the
        // counter.
        if (column && !column->autoNumber && !column->defaultValue.isEmpty()) {
            AccessExpression::Column target;
            target.kind = AccessExpression::kindOf(field.type());
            // The length matters only where the destination's type states one, as VARCHAR(50)
            // does; for a type without it textLength is left alone.
            if (target.kind == AccessExpression::ValueKind::Text && m_types[i].contains(QLatin1Char('(')))
                target.textLength = field.definedSize();
            target.expressionDefaultsOnly = words.expressionDefaultsOnly.contains(m_types[i]);
            QString why;
            const std::optional<QString> translated =
                    AccessExpression::defaultValue(column->defaultValue, target, m_dialect, &why);
            if (translated)
                defaultText = *translated;
            else
                m_notCarriedOver.append(QStringLiteral("default not converted: column '%1', %2 (%3)")
                                                .arg(field.name(), column->defaultValue, why));
        }
        // Both lists get an entry for each field, an empty one too, because the later methods
        // index them by field number.
        m_defaults.append(defaultText);
        m_comments.append(column ? commentLiteral(column->description,
                                                  QStringLiteral("description of column '%1'").arg(field.name()))
                                 : QString());
    }
    m_tableComment = commentLiteral(m_design.description, QStringLiteral("description of the table"));

    int ruleNumber = 0;
    for (const ValidationRule &rule : m_design.rules) {
        // Counted before any rule is skipped, so a table rule's number is its place in the design:
        // the third is named ..._3 even when the second was not converted.
        ++ruleNumber;
        const QString tested = rule.column.isEmpty() ? QString() : m_name(rule.column);
        // Gives the column under its destination name, or an empty text for a name that is no
        // field of the table. The match ignores case, and the field's own spelling is what gets
        // translated.
        const auto nameOf = [&](const QString &column) -> QString {
            for (int i = 0; i < m_fields.count(); ++i)
                if (m_fields.item(i).name().compare(column, Qt::CaseInsensitive) == 0)
                    return m_name(m_fields.item(i).name());
            return QString();
        };
        const QString what = rule.column.isEmpty() ? QStringLiteral("validation rule of the table, %1").arg(rule.rule)
                                                   : QStringLiteral("validation rule of column '%1', %2")
                                                             .arg(rule.column, rule.rule);
        QString why;
        // Checks are added only by ALTER TABLE in afterKeys, so a destination without that gets
        // none, and each rule is noted as left out.
        if (!words.constraintsAfterCreate) {
            m_notCarriedOver.append(
                    QStringLiteral("%1 not converted (the destination adds no CHECK to a table it has)").arg(what));
            continue;
        }
        const auto typeOf = [&](const QString &column) {
            for (int i = 0; i < m_fields.count(); ++i)
                if (m_fields.item(i).name().compare(column, Qt::CaseInsensitive) == 0)
                    return AccessQueryExpression::typeOf(m_fields.item(i).type());
            return AccessQueryExpression::Type::Unknown;
        };
        const std::optional<QString> condition =
                AccessExpression::condition(rule.rule, tested, nameOf, m_dialect, &why, typeOf,
                                            rule.column.isEmpty() ? AccessQueryExpression::Type::Unknown : typeOf(rule.column));
        if (!condition) {
            m_notCarriedOver.append(QStringLiteral("%1 not converted (%2)").arg(what, why));
            continue;
        }
        // A column's rule is named after the column and a table's rule after its number. The name
        // is fitted once it is complete and quoted last, so the quotes are not turned into
        // underscores.
        const QString name = m_dialect.quoteIdentifier(m_dialect.fittedName(
                constraintName(QStringLiteral("ck_"), m_dialect.destinationName(sTableName),
                               rule.column.isEmpty() ? QString::number(ruleNumber)
                                                     : m_dialect.columnName(sTableName, rule.column))));
        m_checks.append({name, condition->startsWith(u'(') ? *condition : QLatin1Char('(') + *condition + QLatin1Char(')'),
                         what});
    }
}

// Returns the description as a finished literal, or an empty text when there is none to write. It
// notes each loss or change under what, so it is not const and belongs to the constructor.
QString TableDesignWriter::commentLiteral(const QString &description, const QString &what)
{
    if (description.isEmpty())
        return QString();
    const SqlDialect::DesignWords &words = m_dialect.designWords();
    if (words.columnCommentClause.isEmpty() && words.tableCommentStatement.isEmpty()) {
        m_notCarriedOver.append(QStringLiteral("%1 not carried over (the destination keeps no comments)").arg(what));
        return QString();
    }
    // A text over the limit is left out whole, not cut: with a limit of 60, one of 61 characters
    // is dropped. A limit of 0 means there is none.
    if (words.commentLimit > 0 && description.size() > words.commentLimit) {
        m_notCarriedOver.append(QStringLiteral("%1 not carried over: its %2 characters are more than the %3 the "
                                               "destination keeps")
                                        .arg(what)
                                        .arg(description.size())
                                        .arg(words.commentLimit));
        return QString();
    }
    QString text = description;
    if (words.commentsOnOneLine && (text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0)))) {
        // The pair goes first, so that a Windows line break becomes one blank and not two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (QChar &c : text)
            if (c == u'\r' || c == u'\n' || c == QChar(0))
                c = u' ';
        m_notCarriedOver.append(QStringLiteral("%1: its line breaks are written as blanks").arg(what));
    }
    return m_dialect.textLiteral(text);
}

const ColumnDesign *TableDesignWriter::designOf(int i) const
{
    // Null for a field the design does not describe, which each caller has to test.
    return m_design.column(m_fields.item(i).name());
}

int TableDesignWriter::counterColumn() const
{
    // Access allows one AutoNumber a table; a server one counter.
    for (int i = 0; i < m_fields.count(); ++i) {
        const ColumnDesign *column = designOf(i);
        if (column && column->autoNumber)
            return i;
    }
    // Callers take a negative result as a table without a counter.
    return -1;
}

// Lists the columns that only the design makes NOT NULL. Those of the primary key are left out,
// since columnClauses makes them NOT NULL whatever they hold in the source.
QStringList TableDesignWriter::requiredColumns(const TableDesign &design, const Fields &fields,
                                               const QList<TableIndex> &indexes)
{
    QStringList result;
    for (int i = 0; i < fields.count(); ++i) {
        const QString &name = fields.item(i).name();
        const ColumnDesign *column = design.column(name);
        if (!column || !(column->required || column->autoNumber))
            continue;
        bool inKey = false;
        for (const TableIndex &index : indexes)
            inKey = inKey || (index.kind == TableIndex::Kind::PrimaryKey && index.columns.contains(name, Qt::CaseInsensitive));
        if (!inKey)
            result.append(name);
    }
    return result;
}

// The clauses come in a fixed order, each with its leading blank, to follow the column's type: a
// required column with default 0 and no comment gives " NOT NULL DEFAULT 0".
QString TableDesignWriter::columnClauses(int i, bool isKeyColumn) const
{
    const ColumnDesign *column = designOf(i);
    QString clauses;
    const bool counter = i == counterColumn();
    if (counter)
        clauses += m_dialect.designWords().identityClause;
    // A column that holds Nulls in the source stays nullable even if required, or its rows could
    // not be loaded. A key column gets NOT NULL regardless.
    const bool required = column && (column->required || column->autoNumber)
            && !m_columnsHoldingNulls.contains(column->name, Qt::CaseInsensitive);
    if (isKeyColumn || required)
        clauses += QStringLiteral(" NOT NULL");
    if (!m_defaults[i].isEmpty())
        clauses += QStringLiteral(" DEFAULT ") + m_defaults[i];
    // A destination that comments by statement has an empty clause, which adds nothing here;
    // afterKeys writes the comment then.
    if (!m_comments[i].isEmpty())
        clauses += filled(m_dialect.designWords().columnCommentClause, {m_comments[i]});
    return clauses;
}

QString TableDesignWriter::insertTarget(const QString &tableName) const
{
    // SQL Server takes explicit values for an identity column only if the insert lists its
    // columns. The list names all fields in order, as in "T (ID,Name)", so the values must come in
    // that order too.
    if (counterColumn() < 0 || m_dialect.designWords().identityInsertOn.isEmpty())
        return tableName;
    QStringList columns;
    for (int i = 0; i < m_fields.count(); ++i)
        columns.append(m_name(m_fields.item(i).name()));
    return tableName + QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QLatin1Char(')');
}

QStringList TableDesignWriter::beforeRows(const QString &tableName) const
{
    const QString &on = m_dialect.designWords().identityInsertOn;
    if (counterColumn() < 0 || on.isEmpty())
        return {};
    return {filled(on, {tableName})};
}

// Must follow the rows of each table that beforeRows prepared: SQL Server allows the setting for
// one table at a time in a session.
QStringList TableDesignWriter::afterRows(const QString &tableName) const
{
    const QString &off = m_dialect.designWords().identityInsertOff;
    if (counterColumn() < 0 || off.isEmpty())
        return {};
    return {filled(off, {tableName})};
}

// The order of the steps counts: the counter is defined anew first, then come the comments, and
// the checks last. Each step carries a text that tells what it was for.
QList<TableDesignWriter::Step> TableDesignWriter::afterKeys(const QString &tableName) const
{
    QList<Step> steps;
    const SqlDialect::DesignWords &words = m_dialect.designWords();
    const int counter = counterColumn();
    if (counter >= 0 && !words.autoIncrementAfterKeys.isEmpty()) {
        const QString &source = m_fields.item(counter).name();
        const QString column = m_name(source);
        QString sql = filled(words.autoIncrementAfterKeys,
                             {tableName, column, m_types[counter], m_dialect.quotedLiteral(tableName),
                              m_dialect.quotedLiteral(m_dialect.columnName(m_sTableName, source))});
        // A counter such as MySQL's must lead a key. An index on (ID, Line) serves ID, one on
        // (Line, ID) does not, and then a unique key is added in the same statement.
        bool keyed = false;
        for (const TableIndex &index : m_indexes)
            keyed = keyed || (!index.columns.isEmpty() && index.columns.first().compare(source, Qt::CaseInsensitive) == 0);
        // The column is defined anew, so its comment is given again.
        if (!m_comments[counter].isEmpty())
            sql += filled(words.columnCommentClause, {m_comments[counter]});
        if (!keyed)
            sql += filled(words.uniqueKeyForCounter, {tableName, column});
        steps.append({sql, QStringLiteral("AutoNumber of column '%1'").arg(source)});
    }
    // The bare destination name as a text, for comment statements that take the table's name as a
    // value and not as an identifier.
    const QString tableLiteral = m_dialect.textLiteral(m_dialect.destinationName(m_sTableName));
    if (!m_tableComment.isEmpty() && !words.tableCommentStatement.isEmpty())
        steps.append({filled(words.tableCommentStatement, {tableName, m_tableComment, tableLiteral}),
                      QStringLiteral("description of the table")});
    if (!words.columnCommentStatement.isEmpty()) {
        for (int i = 0; i < m_fields.count(); ++i) {
            if (m_comments[i].isEmpty())
                continue;
            const QString &source = m_fields.item(i).name();
            steps.append({filled(words.columnCommentStatement,
                                 {tableName, m_comments[i], tableLiteral, m_name(source),
                                  m_dialect.textLiteral(m_dialect.columnName(m_sTableName, source))}),
                          QStringLiteral("description of column '%1'").arg(source)});
        }
    }
    for (const Check &check : m_checks)
        steps.append({QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD CONSTRAINT ") + check.name
                               + QStringLiteral(" CHECK ") + check.condition,
                       check.what});
    return steps;
}
