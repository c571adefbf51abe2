// Converts one source table into its statements: executes them on the
// destination, reports them through ExecuteInfo, raises Progress and stops the
// row copy when the cancel flag is found True.
#pragma once

#include "connectivity/converter/VbBoolean.h"
#include "engine/TableConversionResult.h"

#include <QString>

class Connection;
class ConversionEvents;
class EventPump;
class SqlDialect;
class StatementTarget;

class TableConverter
{
public:
    TableConverter(Connection &source, StatementTarget &destination, ConversionEvents *events,
                   EventPump &pump, const VbBoolean &endProgress, const SqlDialect &dialect);

    TableConversionResult ConvTable(const QString &sTableName, const VbBoolean &WithData,
                                    const VbBoolean &DropTable, const VbBoolean &DumpSQLonly,
                                    const QString &TableSource);

private:
    Connection &m_source;
    StatementTarget &m_destination;
    ConversionEvents *m_events;
    EventPump &m_pump;
    const VbBoolean &m_endProgress;
    const SqlDialect &m_dialect;
};
