#include "engine/TableConverter.h"

// Placeholder until the table conversion is written.
TableConverter::TableConverter(Connection &source, StatementTarget &destination, ConversionEvents *events,
                               EventPump &pump, const VbBoolean &endProgress, const SqlDialect &dialect)
    : m_source(source), m_destination(destination), m_events(events), m_pump(pump),
      m_endProgress(endProgress), m_dialect(dialect) {}

TableConversionResult TableConverter::ConvTable(const QString &, const VbBoolean &, const VbBoolean &,
                                                const VbBoolean &, const QString &)
{
    TableConversionResult result;
    result.readError = QStringLiteral("not implemented");
    return result;
}
