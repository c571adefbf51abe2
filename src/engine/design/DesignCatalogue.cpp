// Rows are gathered by the table's exact name, as the index catalogue's.
#include "engine/design/DesignCatalogue.h"

#include "connectivity/access/Connection.h"
#include "connectivity/access/Recordset.h"

#include <memory>

namespace {

// A column the provider leaves out reads as an empty string, so callers need not test for it.
QString text(const Fields &fields, const char *name)
{
    const Field *field = fields.find(QLatin1String(name));
    return field ? field->value().toString() : QString();
}

// The fallback applies both when the column is absent and when its value is null; a caller picks
// the answer that is harmless for its flag.
bool flag(const Fields &fields, const char *name, bool otherwise = false)
{
    const Field *field = fields.find(QLatin1String(name));
    return field && !field->isNull() ? field->value().toBool() : otherwise;
}

// Any rule other than the two named ones, an empty or absent one included, becomes NoAction.
Relationship::Action action(const QString &rule)
{
    if (rule.compare(QLatin1String("CASCADE"), Qt::CaseInsensitive) == 0)
        return Relationship::Action::Cascade;
    if (rule.compare(QLatin1String("SET NULL"), Qt::CaseInsensitive) == 0)
        return Relationship::Action::SetNull;
    return Relationship::Action::NoAction;
}

} // namespace

// The member is assigned only after readAll returns, so a rowset that throws part way leaves no
// half-read catalogue behind. A table the rowsets do not mention gets a default-constructed
// design.
TableDesign DesignCatalogue::designOf(Connection &source, const QString &sTableName)
{
    if (!m_tables)
        m_tables = readAll(source);
    return m_tables->value(sTableName);
}

TableDesign DesignCatalogue::read(Connection &source, const QString &sTableName)
{
    return readAll(source).value(sTableName);
}

// Merges three rowsets into one hash keyed by table name. Each pass reaches its entry with
// operator[], which creates it when missing, so no pass relies on an earlier one having seen the
// table.
QHash<QString, TableDesign> DesignCatalogue::readAll(Connection &source)
{
    QHash<QString, TableDesign> tables;
    std::unique_ptr<Recordset> columns = source.openSchema(Ado::adSchemaColumns);
    for (; !columns->eof(); columns->moveNext()) {
        const Fields &fields = columns->fields();
        // This reference points into the hash, where a later insertion may move entries, so it is
        // taken afresh for each row and not kept across rows.
        TableDesign &design = tables[text(fields, "TABLE_NAME")];
        ColumnDesign column;
        column.name = text(fields, "COLUMN_NAME");
        if (const Field *type = fields.find(QStringLiteral("DATA_TYPE")))
            column.type = type->value().toInt();
        // The sense is inverted: with no word on nullability the column counts as nullable, so no
        // NOT NULL is made up that existing rows could violate.
        column.required = !flag(fields, "IS_NULLABLE", true);
        column.autoNumber = flag(fields, "AUTOINCREMENT");
        column.newGuid = flag(fields, "AUTOGENERATE");
        // The default's text is read only when the flag says there is one; otherwise defaultValue
        // stays empty, which means none.
        if (flag(fields, "COLUMN_HASDEFAULT"))
            column.defaultValue = text(fields, "COLUMN_DEFAULT").trimmed();
        column.description = text(fields, "DESCRIPTION");
        design.columns.append(column);
    }
    columns->close();

    std::unique_ptr<Recordset> catalogue = source.openSchema(Ado::adSchemaTables);
    for (; !catalogue->eof(); catalogue->moveNext()) {
        const Fields &fields = catalogue->fields();
        const QString description = text(fields, "DESCRIPTION");
        // Testing first keeps operator[] from adding an empty design for every name in this rowset
        // that has no description.
        if (!description.isEmpty())
            tables[text(fields, "TABLE_NAME")].description = description;
    }
    catalogue->close();

    std::unique_ptr<Recordset> checks = source.openSchema(Ado::adSchemaCheckConstraints);
    for (; !checks->eof(); checks->moveNext()) {
        const Fields &fields = checks->fields();
        tables[text(fields, "TABLE_NAME")].rules.append(
                {text(fields, "COLUMN_NAME"), text(fields, "CHECK_CLAUSE").trimmed(), text(fields, "DESCRIPTION")});
    }
    checks->close();
    return tables;
}

QList<Relationship> DesignCatalogue::relationships(Connection &source)
{
    QList<Relationship> result;
    std::unique_ptr<Recordset> keys = source.openSchema(Ado::adSchemaForeignKeys);
    for (; !keys->eof(); keys->moveNext()) {
        const Fields &fields = keys->fields();
        // Rows with the same name as the last relationship add a column pair to it. Rows FK1, FK1,
        // FK2 give two relationships, the first with two pairs; FK1, FK2, FK1 would give three,
        // since only the last one is compared.
        const QString name = text(fields, "FK_NAME");
        // The pairs of one relationship come together, in their order.
        if (result.isEmpty() || result.last().name != name) {
            Relationship relationship;
            relationship.name = name;
            relationship.table = text(fields, "FK_TABLE_NAME");
            relationship.referencedTable = text(fields, "PK_TABLE_NAME");
            relationship.onUpdate = action(text(fields, "UPDATE_RULE"));
            relationship.onDelete = action(text(fields, "DELETE_RULE"));
            // Without a word from the provider the relationship counts as enforced.
            relationship.enforced = flag(fields, "IS_ENFORCED", true);
            result.append(relationship);
        }
        // Both lists grow together on each row, so the same position in each names the two columns
        // of one pair.
        result.last().columns.append(text(fields, "FK_COLUMN_NAME"));
        result.last().referencedColumns.append(text(fields, "PK_COLUMN_NAME"));
    }
    keys->close();
    return result;
}

QList<SavedQuery> DesignCatalogue::savedQueries(Connection &source)
{
    QList<SavedQuery> result;
    std::unique_ptr<Recordset> queries = source.openSchema(Ado::adSchemaProcedures);
    for (; !queries->eof(); queries->moveNext()) {
        const Fields &fields = queries->fields();
        // The braces follow the order of SavedQuery's members: name, kind, sql. The remaining
        // members describe the run's outcome and keep their defaults here.
        result.append({text(fields, "PROCEDURE_NAME"), text(fields, "QUERY_KIND"), text(fields, "PROCEDURE_DEFINITION")});
    }
    queries->close();
    return result;
}
