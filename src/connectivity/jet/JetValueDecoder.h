// Turns the bytes of one stored value into the QVariant the access layer
// promises: text decoded from Jet 3's code page or Jet 4's (compressed)
// UTF-16, currency and decimals as exact decimal text, dates as UTC date-times
// to the millisecond, replication ids in their braced form. Pure functions over
// bytes: no libmdb here, so each rule can be tested on its own.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringDecoder>
#include <optional>

class JetValueDecoder
{
public:
    // Text of a Jet 3 file is read in codePage; Jet 4 text is always UTF-16.
    JetValueDecoder(bool jet3, quint16 codePage);

    // False when the Jet 3 code page cannot be decoded on this system.
    bool isValid() const { return !m_jet3 || m_codePage == 1252 || m_decoder.isValid(); }

    QString text(const char *data, qsizetype size) const;
    // The same into out, in the room it has where nobody else holds it:
    // a cursor decodes each row's text into the strings of an earlier row.
    void text(QString &out, const char *data, qsizetype size) const;
    // True when the last text() met bytes that its code page has no
    // character for (a file read in another code page than its own).
    bool lastTextInvalid() const { return m_lastTextInvalid; }
    quint16 codePage() const { return m_codePage; }

    // Jet 4 text: UTF-16LE, or, after the marker FF FE, runs of one-byte
    // characters and UTF-16 characters separated by zero bytes.
    static QString jet4Text(const char *data, qsizetype size);
    static void jet4Text(QString &out, const char *data, qsizetype size);
    // Code page 1252, decoded without a conversion library.
    static QString windows1252(const char *data, qsizetype size);
    static void windows1252(QString &out, const char *data, qsizetype size);

    // Currency: a 64-bit count of ten-thousandths, written with four decimals.
    static QString currency(qint64 tenThousandths);
    static void currency(QString &out, qint64 tenThousandths);
    // Decimal: a sign byte and a 96-bit magnitude in four 32-bit words, the
    // most significant word first; written with exactly scale decimals.
    static QString decimal(const uchar *stored17, int scale);
    // Date/Time: days since 1899-12-30; for a negative day number the
    // fraction is still the time after that day's midnight. To the
    // millisecond, as programs other than Access write them (Access itself
    // keeps whole seconds). Nothing for a value that is no date (not
    // finite, or beyond any calendar).
    static std::optional<QDateTime> dateTime(double days);
    // The same value written 'YYYY-MM-DD HH:MM:SS.fffffff' (100 ns), where
    // it holds a part of a millisecond that dateTime() cannot keep; nothing
    // where dateTime() keeps it whole, as for nearly every value.
    static std::optional<QString> finerThanMilliseconds(double days);
    // Date/Time Extended: ASCII text, the days since 0001-01-01 in 19 digits,
    // ':', the time of day in 100-nanosecond ticks in 19 digits, ':' and the
    // digits of precision. Written 'YYYY-MM-DD HH:MM:SS.fffffff'; nothing
    // for a value that is not of that form or no date.
    static std::optional<QString> extendedDateTime(const char *data, qsizetype size);
    // Replication ID: the 16 bytes of a GUID as {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
    static QString guid(const uchar *stored16);

    static constexpr int decimalBytes = 17;
    static constexpr int guidBytes = 16;

private:
    bool m_jet3;
    quint16 m_codePage;
    mutable QStringDecoder m_decoder;
    mutable bool m_lastTextInvalid = false;
};
