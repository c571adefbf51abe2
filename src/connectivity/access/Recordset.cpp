#include "connectivity/access/Recordset.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/DbError.h"
#include "connectivity/access/Provider.h"

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

void Recordset::open(const QString &source, Connection &connection, Ado::CursorType,
                     Ado::LockType, int)
{
    openCursor(connection.provider().query(source));
}

void Recordset::openCursor(std::unique_ptr<RowCursor> cursor)
{
    if (m_cursor)
        throw DbError(QStringLiteral("Operation is not allowed when the object is open."));
    m_fields = Fields(cursor->columns());
    m_cursor = std::move(cursor);
    m_row.clear();
    const bool any = m_cursor->fetch(m_row);
    m_eof = m_bof = !any;
    if (any)
        m_fields.setValues(std::move(m_row));
}

void Recordset::close()
{
    requireOpen();
    m_cursor.reset();
    m_fields = Fields();
    m_row.clear();
    m_eof = m_bof = true;
}

bool Recordset::eof() const
{
    requireOpen();
    return m_eof;
}

bool Recordset::bof() const
{
    requireOpen();
    return m_bof;
}

qint32 Recordset::recordCount() const
{
    requireOpen();
    return m_cursor->recordCount();
}

void Recordset::moveNext()
{
    requireOpen();
    if (m_eof)
        throw DbError(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."));
    m_bof = false;
    if (m_cursor->fetch(m_row)) {
        m_fields.setValues(std::move(m_row));
    } else {
        m_eof = true;
        m_fields.clearValues();
    }
}

Fields &Recordset::fields()
{
    requireOpen();
    return m_fields;
}

void Recordset::requireOpen() const
{
    if (!m_cursor)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."));
}
