// Converts one source table into its statements: executes them on the
// destination unless only a script is wanted, reports them through
// ExecuteInfo, raises Progress during the row copy and stops it when the
// cancel flag is found True. Rows stream: only the current row is held.
#pragma once

#include "engine/core/VbBoolean.h"
#include "engine/core/TableConversionResult.h"

#include <QString>
#include <QStringList>

class Connection;
class DesignCatalogue;
class ConversionEvents;
class IndexCatalogue;
class EventPump;
class RefusedRows;
class RowStatementSink;
class SqlDialect;
class StatementTarget;

class TableConverter
{
public:
    // indexes: the source's index catalogue as its holder keeps it between
    // tables; null to read it afresh for this table.
    TableConverter(Connection &source, StatementTarget &destination, ConversionEvents *events,
                   EventPump &pump, const VbBoolean &endProgress, const SqlDialect &dialect,
                   IndexCatalogue *indexes = nullptr);

    // Where refused rows go; none by default. Not owned.
    void setRefusedRows(RefusedRows *refused) { m_refusedRows = refused; }
    // Where the rows of a table that goes to no server are reported as
    // UTF-8 instead of by ExecuteInfo; none by default. Not owned.
    void setRowStatementSink(RowStatementSink *sink) { m_rowSink = sink; }
    // With the design on, the create statement carries identity, NOT NULL
    // and DEFAULT clauses, and counters and CHECK constraints follow the
    // keys. Off, the statements are those of the table's columns and keys alone.
    // The catalogue, when given, keeps the source's design between tables.
    void setConvertDesign(bool on, DesignCatalogue *catalogue = nullptr)
    {
        m_withDesign = on;
        m_design = catalogue;
    }
    // The source names of the tables the run converts, which a foreign key
    // in a create statement may refer to; empty: any table.
    void setTablesOfRun(const QStringList &tables) { m_tablesOfRun = tables; }

    TableConversionResult convertTable(const QString &sTableName, const VbBoolean &WithData,
                                       const VbBoolean &DropTable, const VbBoolean &DumpSQLonly);

private:
    // The rounded percentage of the rows done; 0 while the count is unknown.
    static qint32 percentage(qint32 rowsDone, qint32 rowCount);

    Connection &m_source;
    StatementTarget &m_destination;
    ConversionEvents *m_events;
    EventPump &m_pump;
    const VbBoolean &m_endProgress;
    const SqlDialect &m_dialect;
    IndexCatalogue *m_indexes;
    RefusedRows *m_refusedRows = nullptr;
    RowStatementSink *m_rowSink = nullptr;
    bool m_withDesign = false;
    DesignCatalogue *m_design = nullptr;
    QStringList m_tablesOfRun;
};
