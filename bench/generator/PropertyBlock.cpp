// A chunk is [length: 4, itself included][type: 2][data]. The names chunk
// (type 0x80) holds [length: 2][UTF-16LE name] for each name; a values chunk
// (type 0x00) holds [length: 2][unused: 2][object name length: 2][UTF-16LE
// object name], then one record a property: [length: 2, itself included]
// [unused: 1][value type: 1][name index: 2][value length: 2][value]. The
// table's own chunk comes first and has no object name.
#include "PropertyBlock.h"

#include "PageBytes.h"

namespace {

constexpr std::uint16_t namesChunk = 0x80;
constexpr std::uint16_t valuesChunk = 0x00;
constexpr std::uint8_t booleanType = 0x01;
constexpr std::uint8_t yes = 0xFF;
constexpr std::uint16_t requiredName = 0;   // its index among the names

void appendU16(std::string &out, std::uint16_t v)
{
    std::uint8_t bytes[2];
    PageBytes::putU16(bytes, v);
    out.append(reinterpret_cast<const char *>(bytes), 2);
}

void appendU32(std::string &out, std::uint32_t v)
{
    std::uint8_t bytes[4];
    PageBytes::putU32(bytes, v);
    out.append(reinterpret_cast<const char *>(bytes), 4);
}

std::string utf16(const QString &text)
{
    std::string bytes;
    for (QChar c : text) {
        bytes.push_back(char(c.unicode() & 0xFF));
        bytes.push_back(char(c.unicode() >> 8));
    }
    return bytes;
}

void appendChunk(std::string &out, std::uint16_t type, const std::string &data)
{
    appendU32(out, std::uint32_t(6 + data.size()));
    appendU16(out, type);
    out += data;
}

std::string values(const QString &objectName, const std::string &records)
{
    const std::string name = utf16(objectName);
    std::string data;
    appendU16(data, std::uint16_t(6 + name.size() + records.size()));
    appendU16(data, 0);
    appendU16(data, std::uint16_t(name.size()));
    return data + name + records;
}

std::string requiredRecord()
{
    std::string record;
    appendU16(record, 9);
    record.push_back('\0');
    record.push_back(char(booleanType));
    appendU16(record, requiredName);
    appendU16(record, 1);
    record.push_back(char(yes));
    return record;
}

} // namespace

std::string PropertyBlock::of(const TableSchema &schema)
{
    std::string columns;
    for (const ColumnDef &column : schema.columns) {
        if (column.required)
            appendChunk(columns, valuesChunk, values(column.name, requiredRecord()));
    }
    if (columns.empty())
        return std::string();
    std::string names;
    const std::string required = utf16(QStringLiteral("Required"));
    appendU16(names, std::uint16_t(required.size()));
    names += required;
    std::string block("MR2\0", 4);
    appendChunk(block, namesChunk, names);
    appendChunk(block, valuesChunk, values(QString(), std::string()));
    return block + columns;
}
