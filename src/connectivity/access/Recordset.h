// An ADO-like recordset over a provider's forward cursor: positioned on the
// first row after opening, EOF after the last, BOF and EOF both true when the
// result is empty. Only the current row is held.
#pragma once

#include "connectivity/access/AdoConstants.h"
#include "connectivity/access/Fields.h"

#include <memory>

class Connection;
class RowCursor;

class Recordset
{
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    void setCursorLocation(Ado::CursorLocation location) { m_cursorLocation = location; }

    // Throws DbError with the provider's description.
    void open(const QString &source, Connection &connection,
              Ado::CursorType cursorType = Ado::adOpenStatic,
              Ado::LockType lockType = Ado::adLockOptimistic, int options = -1);
    void openCursor(std::unique_ptr<RowCursor> cursor);
    void close();
    bool isOpen() const { return bool(m_cursor); }

    bool eof() const;
    bool bof() const;
    qint32 recordCount() const;      // exact, known before the first row
    void moveNext();                 // throws DbError at EOF or when a row cannot be read
    Fields &fields();

private:
    void requireOpen() const;

    Ado::CursorLocation m_cursorLocation = Ado::adUseServer;
    std::unique_ptr<RowCursor> m_cursor;
    Fields m_fields;
    QVariantList m_row;
    bool m_eof = true;
    bool m_bof = true;
};
