#include "connectivity/jet/JetTableCursor.h"

#include "connectivity/access/DbError.h"
#include "connectivity/jet/JetCalculatedValue.h"
#include "connectivity/jet/JetColumnTypes.h"
#include "connectivity/jet/JetDatabase.h"
#include "connectivity/jet/JetOutputSilencer.h"
#include "connectivity/jet/JetRowSpan.h"

#include <QtEndian>
#include <algorithm>
#include <vector>
#include <cstring>

#include <mdbtools.h>

struct JetTableCursor::FieldBuffer
{
    std::vector<MdbField> fields;
};

void JetTableCursor::TableFree::operator()(S_MdbTableDef *table) const
{
    JetDatabase::freeTable(table);
}

JetTableCursor::JetTableCursor(std::shared_ptr<JetDatabase> database, const JetCatalogueObject &table)
    : m_database(std::move(database)), m_name(table.name)
{
    m_table.reset(m_database->readTable(table, false));
    // libmdb keeps a column's number in one byte: past MDB_MAX_COLS columns
    // it would confuse them, so such a definition (Access itself stops at
    // 255) is refused rather than read wrong.
    if (m_table->num_cols > MDB_MAX_COLS)
        throw DbError(damaged(QStringLiteral("has a definition of %1 columns, more than the %2 an Access table "
                                             "can have")
                                      .arg(m_table->num_cols)
                                      .arg(MDB_MAX_COLS)));
    m_fields = std::make_unique<FieldBuffer>();
    m_fields->fields.resize(m_table->num_cols);
    const bool jet3 = m_database->header().isJet3();
    for (guint i = 0; i < m_table->columns->len; ++i) {
        const auto *column = static_cast<const MdbColumn *>(g_ptr_array_index(m_table->columns, i));
        m_columns.append(JetColumnTypes::columnInfo(column, jet3));
        m_mdbTypes.append(column->col_type);
        m_scales.append(JetColumnTypes::scale(column));
        m_calculated.append(JetColumnTypes::calculatedResultType(column));
        if (column->col_type == JetColumnTypes::complexType) {
            if (const JetComplexColumn *complex = m_database->complexColumn(m_name, m_columns.last().name)) {
                ColumnInfo &info = m_columns.last();
                info.notCarriedOver.clear();
                info.warning = QStringLiteral("keeps the key of each row's %1, which are in the table '%2' by this key")
                                       .arg(complex->kind == JetComplexColumn::Kind::Attachment ? QStringLiteral("attachments")
                                            : complex->kind == JetComplexColumn::Kind::VersionHistory
                                                    ? QStringLiteral("earlier versions of the text")
                                                    : QStringLiteral("values"),
                                            complex->childTable);
            }
        }
    }
    m_rowsPromised = qint64(m_table->num_rows);
    m_recordCount = qint32(qMin<qint64>(m_rowsPromised, std::numeric_limits<qint32>::max()));
    // The scan walks the map even when the count is 0.
    m_usageMap.emplace(m_database->usageMap(m_table.get(), m_name));
    JetOutputSilencer quiet;
    mdb_rewind_table(m_table.get());
}

JetTableCursor::~JetTableCursor()
{
    if (m_database->pageBufferUser() == this)
        m_database->setPageBufferUser(nullptr);
}

QString JetTableCursor::damaged(const QString &what) const
{
    return m_database->damaged(QStringLiteral("table '%1' %2").arg(m_name, what));
}

namespace {

// Enough rows to read in one go; few enough long-value bytes that rows of
// large memos stay a handful.
constexpr std::size_t rowsAhead = 64;
constexpr qsizetype longValueBytesAhead = 1 << 20;
// The room of a text kept in a spare list for the next row's text: a
// memo's more is let go, so that the spare lists hold little.
constexpr qsizetype reusedTextRoom = 1024;

// The slot's text, for a value to be decoded into: where the slot held a
// text of an earlier row that nobody else holds, its room serves again
// and the value costs no allocation.
QString &textSlot(QVariant &slot)
{
    if (slot.metaType().id() != QMetaType::QString)
        slot = QVariant(QString());
    return *static_cast<QString *>(slot.data());
}

// Lets go of the large texts of a list given back, and keeps the rest.
void dropLargeTexts(QVariantList &values)
{
    for (QVariant &value : values) {
        if (value.metaType().id() == QMetaType::QString
            && static_cast<const QString *>(value.constData())->capacity() > reusedTextRoom)
            value = QVariant();
    }
}

} // namespace

bool JetTableCursor::fetch(QVariantList &values)
{
    if (m_ahead.empty())
        readAhead();
    if (m_ahead.empty())
        return false;
    RowAhead row = std::move(m_ahead.front());
    m_ahead.pop_front();
    if (row.failure)
        std::rethrow_exception(row.failure);
    values.swap(row.values);
    if (m_spareLists.size() < rowsAhead) {
        dropLargeTexts(row.values);
        m_spareLists.push_back(std::move(row.values));
    }
    return true;
}

void JetTableCursor::readAhead()
{
    // One silencer for all the rows: the calls inside (the fetch, taking the
    // row apart, long values) nest in it.
    JetOutputSilencer quietRows;
    m_longValueBytes = 0;
    while (m_ahead.size() < rowsAhead && m_longValueBytes < longValueBytesAhead) {
        RowAhead row;
        if (!m_spareLists.empty()) {
            row.values = std::move(m_spareLists.back());
            m_spareLists.pop_back();
        }
        try {
            if (!fetchFromFile(row.values))
                return;
        } catch (...) {
            row.failure = std::current_exception();
            m_ahead.push_back(std::move(row));
            return;   // the rows behind a failure are read when it has been met
        }
        m_ahead.push_back(std::move(row));
    }
}

bool JetTableCursor::fetchFromFile(QVariantList &values)
{
    if (m_finished)
        return false;
    auto *handle = static_cast<MdbHandle *>(m_database->handle());
    int fetched = 0;
    {
        // The scan continues on the page it left in the handle's buffer; if
        // anything read another page into it since, read ours back first.
        if (m_database->pageBufferUser() != this && m_table->cur_pg_num != 0
            && mdb_read_pg(handle, m_table->cur_phys_pg) != handle->fmt->pg_size) {
            m_finished = true;
            throw DbError(damaged(QStringLiteral("cannot be read further")));
        }
        m_database->setPageBufferUser(this);
        fetched = mdb_fetch_row(m_table.get());
    }
    if (!fetched) {
        m_finished = true;
        const QString missing = shortfall();
        if (!missing.isEmpty())
            throw DbError(missing);
        return false;
    }
    ++m_rowsRead;
    decodeCurrentRow(values);
    return true;
}

QString JetTableCursor::shortfall()
{
    if (m_rowsRead >= m_rowsPromised && m_usageMap->pagesBeyondEnd() == 0)
        return QString();
    QStringList damage = m_usageMap->damage([this](quint32 page) { return m_database->readPage(page); });
    if (damage.isEmpty())
        damage.append(QStringLiteral("pages hold rows that cannot be read"));
    for (QString &finding : damage)
        finding.prepend(QStringLiteral("its "));
    return QStringLiteral("Table '%1': %2 rows in its definition, %3 readable: %4")
            .arg(m_name)
            .arg(m_rowsPromised)
            .arg(m_rowsRead)
            .arg(damage.join(QStringLiteral("; ")));
}

void JetTableCursor::decodeCurrentRow(QVariantList &values)
{
    auto *handle = static_cast<MdbHandle *>(m_database->handle());
    const uchar *page = handle->pg_buf;
    const int pageSize = int(handle->fmt->pg_size);
    const int rowCountOffset = handle->fmt->row_count_offset;

    // mdb_fetch_row leaves the row it read on the page, numbered one below
    // cur_row. It keeps whether a field is Null to itself, and Null must not
    // be confused with an empty text, so the row is taken apart once more.
    const int row = int(m_table->cur_row) - 1;
    const int rows = qFromLittleEndian<quint16>(page + rowCountOffset);
    if (row < 0 || row >= rows || rowCountOffset + 2 + 2 * rows > pageSize)
        throw DbError(damaged(QStringLiteral("has a row that cannot be found on its page")));
    const auto [start, end] = JetRowSpan::of(page, rowCountOffset, row, pageSize);
    if (start >= end || end > pageSize)
        throw DbError(damaged(QStringLiteral("has a row that cannot be found on its page")));

    std::vector<MdbField> &fields = m_fields->fields;
    std::fill(fields.begin(), fields.end(), MdbField{});
    int count = 0;
    {
        JetOutputSilencer quiet;
        count = mdb_crack_row(m_table.get(), start, size_t(end - start), fields.data());
    }
    // The result counts the columns the row was written with, which may be
    // fewer than the table has now; the fields are filled for all of them.
    if (count < 0)
        throw DbError(damaged(QStringLiteral("has a row whose fields cannot be read")));

    values.resize(m_columns.size());
    const JetValueDecoder &decoder = m_database->decoder();
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        const MdbField &field = fields[size_t(i)];
        const int type = m_mdbTypes[i];
        if (type == MDB_BOOL) {
            // A Yes/No value lives in the row's null mask: set is Yes.
            values[i] = QVariant(!field.is_null);
            continue;
        }
        if (field.is_null) {
            values[i] = QVariant();
            continue;
        }
        const int size = field.siz;
        if (field.start < 0 || size < 0 || field.start + size > pageSize)
            throw DbError(damaged(QStringLiteral("has a field outside its row")));
        const uchar *data = page + field.start;
        const char *chars = reinterpret_cast<const char *>(data);
        auto need = [&](int bytes) {
            if (size < bytes)
                throw DbError(damaged(QStringLiteral("has a value of column '%1' shorter than its type")
                                              .arg(m_columns[i].name)));
        };
        if (m_calculated[i] != 0) {
            values[i] = calculatedValue(i, data, size);
            continue;
        }
        switch (type) {
        case MDB_BYTE: need(1); values[i] = int(data[0]); break;
        case MDB_INT: need(2); values[i] = int(qFromLittleEndian<qint16>(data)); break;
        case MDB_LONGINT: need(4); values[i] = int(qFromLittleEndian<qint32>(data)); break;
        case JetColumnTypes::bigIntType: need(8); values[i] = qlonglong(qFromLittleEndian<qint64>(data)); break;
        case MDB_MONEY: need(8); JetValueDecoder::currency(textSlot(values[i]), qFromLittleEndian<qint64>(data)); break;
        case MDB_FLOAT: {
            need(4);
            const quint32 bits = qFromLittleEndian<quint32>(data);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            values[i] = QVariant(value);
            break;
        }
        case MDB_DOUBLE: {
            need(8);
            const quint64 bits = qFromLittleEndian<quint64>(data);
            double value;
            std::memcpy(&value, &bits, sizeof value);
            values[i] = QVariant(value);
            break;
        }
        case MDB_DATETIME: {
            need(8);
            const quint64 bits = qFromLittleEndian<quint64>(data);
            double days;
            std::memcpy(&days, &bits, sizeof days);
            const std::optional<QDateTime> when = JetValueDecoder::dateTime(days);
            if (!when)
                throw DbError(damaged(QStringLiteral("has a value of column '%1' that is no date")
                                              .arg(m_columns[i].name)));
            // A part of a millisecond goes on as text, so that whoever
            // writes the value can say what of it the destination keeps.
            if (std::optional<QString> finer = JetValueDecoder::finerThanMilliseconds(days))
                values[i] = std::move(*finer);
            else
                values[i] = *when;
            break;
        }
        case MDB_TEXT: decodeText(textSlot(values[i]), decoder, chars, size, i); break;
        case MDB_MEMO: {
            const QByteArray bytes = m_database->readLongValue(data, size);
            m_longValueBytes += bytes.size();
            decodeText(textSlot(values[i]), decoder, bytes.constData(), bytes.size(), i);
            break;
        }
        case MDB_OLE: {
            const QByteArray bytes = m_database->readLongValue(data, size);
            m_longValueBytes += bytes.size();
            values[i] = bytes;
            break;
        }
        case MDB_REPID: need(JetValueDecoder::guidBytes); values[i] = JetValueDecoder::guid(data); break;
        case MDB_NUMERIC:
            need(JetValueDecoder::decimalBytes);
            values[i] = JetValueDecoder::decimal(data, m_scales[i]);
            break;
        case JetColumnTypes::complexType:
            need(4);
            values[i] = int(qFromLittleEndian<qint32>(data));
            break;
        case JetColumnTypes::extendedDateType: {
            const std::optional<QString> when = JetValueDecoder::extendedDateTime(chars, size);
            if (!when)
                throw DbError(damaged(QStringLiteral("has a value of column '%1' that is no date")
                                              .arg(m_columns[i].name)));
            values[i] = *when;
            break;
        }
        default: values[i] = QByteArray(chars, size); break;
        }
    }
}

void JetTableCursor::decodeText(QString &text, const JetValueDecoder &decoder, const char *data, qsizetype size,
                                qsizetype column) const
{
    decoder.text(text, data, size);
    // Bytes the code page has no character for would become replacement
    // characters: the row is refused rather than garbled in silence.
    if (decoder.lastTextInvalid())
        throw DbError(QStringLiteral("The text of column '%1' of table '%2' holds bytes that code page %3 has no "
                                     "character for: the file's text is in another code page")
                              .arg(m_columns[column].name, m_name)
                              .arg(decoder.codePage()));
}

QVariant JetTableCursor::calculatedValue(qsizetype column, const uchar *data, int size)
{
    const int resultType = m_calculated[column];
    // A long text result is kept as a memo is, apart from the row.
    QByteArray stored;
    if (resultType == JetCalculatedValue::Memo) {
        stored = m_database->readLongValue(data, size);
        m_longValueBytes += stored.size();
    } else {
        stored = QByteArray::fromRawData(reinterpret_cast<const char *>(data), size);
    }
    const std::optional<QByteArrayView> result = JetCalculatedValue::resultBytes(stored);
    std::optional<QVariant> value;
    if (result)
        value = JetCalculatedValue::decode(*result, resultType);
    if (!value)
        throw DbError(damaged(QStringLiteral("has a calculated value of column '%1' that cannot be read")
                                      .arg(m_columns[column].name)));
    return *value;
}
