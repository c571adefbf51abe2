// Writes the insert statement of one source row: the values in column order,
// each as a literal of the destination dialect that reads back as the source
// value. Nulls stay NULL, numbers keep every digit whatever the user's
// regional settings, dates keep their time of day, binaries every byte.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

class Field;
class Fields;
class QDateTime;
class SqlDialect;

class InsertStatementWriter
{
public:
    explicit InsertStatementWriter(const SqlDialect &dialect) : m_dialect(dialect) {}

    // "Insert into " + tableName + " values(" + literals joined by "," + ");".
    // tableName stands as given. A value that has no literal is written ''
    // and, when problem is given, the first one's description goes there.
    QString GetInsertSQL(const Fields &fields, const QString &tableName, QString *problem = nullptr) const;
    // The same statement as UTF-8 bytes, built without its text: valid until
    // the next row is written. Values are refused and roundings noted as
    // GetInsertSQL does.
    QByteArrayView insertUtf8(const Fields &fields, const QString &tableName, QString *problem = nullptr) const;
    // The text of the statement insertUtf8 gave for the same row, for
    // whoever reads it; it notes nothing again.
    QString insertText(const Fields &fields, const QString &tableName) const;

    // The literal of one value. Returns an empty text and fills problem when
    // the value has none (a date column holding text that is no date).
    QString ConvFieldValue(const Field &iField, QString *problem = nullptr) const;

    // 'YYYY-MM-DD HH:MM:SS' without the quotes; the date and time as the
    // value holds them, with no change of time zone.
    static QString ConvDate(const QDateTime &date);

    // "Insert into " + tableName + " values": what every row statement of the
    // table starts with, before its parenthesised literals.
    static QString insertPrefix(const QString &tableName);
    // The same with the columns named: "Insert into " + tableName + "(" +
    // columnList + ") values".
    static QString insertPrefix(const QString &tableName, const QString &columnList);

    // One warning per column whose values had to be rounded to what the
    // destination's type keeps, with their count and the first of them.
    QStringList roundingWarnings() const;

private:
    struct Rounding
    {
        QString column;
        qint64 count = 0;
        QString first;
        QString firstRounded;
        QString kept;   // what the destination keeps, for the warning
    };
    void noteRounding(const QString &column, const QString &from, const QString &to, const QString &kept) const;
    // A -0 the destination cannot keep, written as 0.
    void noteNegativeZero(const QString &column) const;

    // Appends the literal to out; false, with nothing appended, when the
    // value has none. problem is set, also where something was appended,
    // when the row cannot go to the destination as it is. Statements are built in place: they are written once
    // per row, and temporary strings per value were most of their cost.
    // noting: whether roundings are noted (not when a row is written again).
    template<typename Output>
    bool appendFieldValue(Output &out, const Field &iField, QString *problem, bool noting) const;
    // NaN or an infinity: the dialect's literal, or, where the server has
    // none, the value's name as text with problem set, so that the row is
    // refused naming it.
    template<typename Output>
    bool appendNonFinite(Output &out, const Field &iField, double value, QString *problem) const;
    // The row's literals joined by "," and the closing ");".
    template<typename Output>
    void appendValues(Output &out, const Fields &fields, QString *problem, bool noting) const;

    const SqlDialect &m_dialect;
    // The row being built: never handed out itself, so its room stays.
    mutable QString m_statement;
    // insertPrefix() of the table last written and its opening parenthesis.
    mutable QString m_prefixTable;
    mutable QString m_prefix;
    mutable QByteArray m_utf8Prefix;
    // The row being built as UTF-8.
    mutable QByteArray m_utf8;
    mutable QList<Rounding> m_roundings;
    mutable QList<std::pair<QString, qint64>> m_negativeZeros;   // by column: the -0 values written as 0
};
