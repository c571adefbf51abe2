// The facts of the Jet 4 (Access 2000-2003) page format that the benchmark's
// database writer relies on, each named once. Offsets are in bytes from the
// start of the page or structure they belong to; every number is
// little-endian unless a name says otherwise. Where a value has no known
// meaning it is written the way Access writes it, and named for that.
#pragma once

#include <cstdint>

namespace Jet4 {

constexpr int PageSize = 4096;

enum PageType : std::uint8_t {
    PageDatabaseHeader = 0x00,
    PageData = 0x01,
    PageTableDefinition = 0x02,
    PageIndexNode = 0x03,
    PageIndexLeaf = 0x04,
    PageUsageMap = 0x05,
};

// Every page but the header carries this byte after its type.
constexpr std::uint8_t PageMarker = 0x01;

// ---- Page 0: the database header ------------------------------------------
constexpr int HeaderMagicOffset = 0x00;            // 00 01 00 00
constexpr std::uint32_t HeaderMagic = 0x00000100;
constexpr int HeaderFormatNameOffset = 0x04;       // "Standard Jet DB\0"
constexpr const char *HeaderFormatName = "Standard Jet DB";
constexpr int HeaderVersionOffset = 0x14;
constexpr std::uint8_t VersionJet4 = 1;
// This many bytes from this offset are RC4-encrypted with this key; the
// fields below lie inside that area and are given in their plain form.
constexpr int HeaderEncryptedOffset = 0x18;
constexpr int HeaderEncryptedLength = 128;
constexpr std::uint8_t HeaderKey[4] = {0xC7, 0xDA, 0x39, 0x6B};
constexpr int HeaderCodePageOffset = 0x3C;
constexpr std::uint16_t CodePageWestern = 1252;
constexpr int HeaderDatabaseKeyOffset = 0x3E;      // 0: pages are not encoded
constexpr int HeaderPasswordOffset = 0x42;         // 40 bytes, UTF-16LE, XOR-ed
constexpr int HeaderPasswordLength = 40;
constexpr int HeaderSortOrderOffset = 0x6E;
constexpr int HeaderCreationDateOffset = 0x72;     // a date as a double
// Bytes at the start of the encrypted area whose meaning is unknown, and an
// unknown word before the sort order, as Access writes them.
constexpr std::uint8_t HeaderEngineBytes[24] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                                 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                                 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
constexpr int HeaderUnknownWordOffset = 0x6A;
constexpr std::uint16_t HeaderUnknownWord = 0x21AA;

// The general sort order (English, 1033), used for the file and every column.
constexpr std::uint16_t SortOrderGeneral = 0x0409;

// ---- Data pages (rows and long values) ------------------------------------
constexpr int DataFreeSpaceOffset = 0x02;
constexpr int DataOwnerOffset = 0x04;       // table definition page, or "LVAL"
constexpr int DataRowCountOffset = 0x0C;
constexpr int DataRowTableOffset = 0x0E;    // 2 bytes per row: where it starts
constexpr int DataRowOffsetMask = 0x1FFF;
constexpr int MaxRowsPerPage = 255;         // a row pointer keeps the row in one byte
constexpr std::uint8_t LongValueOwner[4] = {'L', 'V', 'A', 'L'};

// A row pointer: the row number in the low byte, the page above it.
inline std::uint32_t rowPointer(std::uint32_t page, int row) { return (page << 8) | std::uint32_t(row); }

// ---- Rows -----------------------------------------------------------------
// [column count: 2][fixed columns][variable columns]
// [variable column offsets, last first, plus one for the end: 2 each]
// [variable column count: 2][null mask: 1 bit per column, 1 = has a value]
// A Yes/No column lives in the null mask only: its bit is its value.
constexpr int RowColumnCountSize = 2;

// Text is UTF-16LE, or, when every character fits in one byte, this marker
// followed by one byte per character.
constexpr std::uint8_t CompressedTextMarker[2] = {0xFF, 0xFE};

// A memo value in a row: [length and kind: 4][row pointer: 4][unused: 4],
// the text itself following in the row when it is inline.
constexpr int MemoHeaderSize = 12;
constexpr std::uint32_t MemoInline = 0x80000000;
constexpr std::uint32_t MemoSinglePage = 0x40000000;

// Currency is a 64-bit integer of ten-thousandths.
constexpr int CurrencyScale = 10000;
// Dates are days since this day, the fraction the time of day.
// (30 December 1899)

// ---- Table definition page ------------------------------------------------
constexpr int TdefFreeSpaceOffset = 0x02;
constexpr int TdefNextPageOffset = 0x04;
constexpr int TdefLengthOffset = 0x08;
constexpr int TdefContinuationHeaderSize = 8;   // type, marker, free space, next page
constexpr int TdefStampOffset = 0x0C;
constexpr int TdefRowCountOffset = 0x10;
constexpr int TdefAutonumberOffset = 0x14;
constexpr int TdefAutonumberIncrementOffset = 0x18;
constexpr int TdefTableTypeOffset = 0x28;
constexpr int TdefNextColumnNumberOffset = 0x29;
constexpr int TdefVariableColumnCountOffset = 0x2B;
constexpr int TdefColumnCountOffset = 0x2D;
constexpr int TdefIndexCountOffset = 0x2F;
constexpr int TdefRealIndexCountOffset = 0x33;
constexpr int TdefUsedPagesMapOffset = 0x37;     // row pointer of the usage map
constexpr int TdefFreePagesMapOffset = 0x3B;
constexpr int TdefRealIndexRowCountsOffset = 0x3F; // 12 bytes per real index
constexpr int RealIndexRowCountSize = 12;
constexpr std::uint8_t TableTypeUser = 0x4E;
constexpr std::uint8_t TableTypeSystem = 0x53;
// A number Access writes into each table definition, column and index entry.
constexpr std::uint32_t TableStamp = 0x0659;
constexpr std::uint16_t TdefEndMarker = 0xFFFF;

// Column entry, 25 bytes each, then the names: [length in bytes: 2][UTF-16LE].
constexpr int ColumnEntrySize = 25;
constexpr int ColumnTypeOffset = 0;
constexpr int ColumnStampOffset = 1;
constexpr int ColumnNumberOffset = 5;
constexpr int ColumnVariableIndexOffset = 7;
constexpr int ColumnRowNumberOffset = 9;
constexpr int ColumnSortOrderOffset = 11;    // precision and scale for numerics
constexpr int ColumnFlagsOffset = 15;
constexpr int ColumnExtraFlagsOffset = 16;
constexpr int ColumnFixedOffsetOffset = 21;
constexpr int ColumnLengthOffset = 23;
constexpr std::uint8_t ColumnFixedLength = 0x01;
constexpr std::uint8_t ColumnNullable = 0x02;
constexpr std::uint8_t ColumnSystemFlag = 0x10;   // set on the system tables' columns
constexpr std::uint8_t ColumnCompressedUnicode = 0x01;

enum ColumnType : std::uint8_t {
    TypeBoolean = 0x01,
    TypeByte = 0x02,
    TypeInteger = 0x03,
    TypeLong = 0x04,
    TypeCurrency = 0x05,
    TypeSingle = 0x06,
    TypeDouble = 0x07,
    TypeDateTime = 0x08,
    TypeBinary = 0x09,
    TypeText = 0x0A,
    TypeOle = 0x0B,
    TypeMemo = 0x0C,
    TypeBigInt = 0x13,   // Large Number of Access 2016 and later: a signed 64-bit integer
};

// Real index definition, 52 bytes: [stamp: 4][10 x (column: 2, ascending: 1)]
// [usage map: 4][first page: 4][unknown: 4][flags: 1][unknown: 5].
constexpr int RealIndexEntrySize = 52;
constexpr std::uint32_t RealIndexStamp = 0x0783;
constexpr int RealIndexMaxColumns = 10;
constexpr std::uint16_t RealIndexNoColumn = 0xFFFF;
constexpr std::uint8_t IndexUnique = 0x01;
constexpr std::uint8_t IndexRequired = 0x08;
constexpr std::uint8_t IndexAlwaysSet = 0x80;

// Logical index definition, 28 bytes: [stamp: 4][number: 4][real index: 4]
// [related table type: 1][related index: 4][related table: 4]
// [two bytes Access writes as 04 04][index type: 1][unknown: 4].
constexpr int LogicalIndexEntrySize = 28;
constexpr std::uint8_t LogicalIndexUnknownBytes = 0x04;
constexpr std::uint8_t IndexTypePrimaryKey = 0x01;

// ---- Index pages ----------------------------------------------------------
// [type][marker][free space: 2][owner: 4][unknown: 4][previous: 4][next: 4]
// [tail: 4][shared prefix length: 2][unknown: 1][entry end mask][entries]
constexpr int IndexFreeSpaceOffset = 0x02;
constexpr int IndexOwnerOffset = 0x04;
constexpr int IndexPreviousOffset = 0x0C;
constexpr int IndexNextOffset = 0x10;
constexpr int IndexTailOffset = 0x14;
constexpr int IndexEntryMaskOffset = 0x1B;   // one bit per byte of entries: set where one ends
constexpr int IndexEntriesOffset = 0x1E0;
// A key column's bytes: this flag (ascending, has a value), then the value;
// a Long is big-endian with its sign bit flipped so that bytes sort as numbers.
constexpr std::uint8_t IndexKeyAscendingValue = 0x7F;
// A leaf entry ends with the row's pointer, [page: 3, big-endian][row: 1];
// a node entry then adds its child page, 4 bytes big-endian.

// ---- Usage maps -----------------------------------------------------------
// A map row: type 0 is [0][first page: 4][bitmap]; type 1 is [1] then 4 bytes
// per map page, map page i covering pages from i * UsageMapPageBits.
constexpr std::uint8_t UsageMapInline = 0;
constexpr std::uint8_t UsageMapReference = 1;
constexpr int UsageMapPageHeaderSize = 4;
constexpr int UsageMapPageBits = (PageSize - UsageMapPageHeaderSize) * 8;

// ---- The catalogue (MSysObjects) ------------------------------------------
constexpr std::uint32_t CatalogueTdefPage = 2;
constexpr int ObjectTypeTable = 1;
constexpr int ObjectTypeDatabase = 2;
constexpr int ObjectTypeContainer = 3;
constexpr std::int32_t ContainerRootId = 0x0F000000;
constexpr std::int32_t ContainerTablesId = 0x0F000001;
constexpr std::int32_t ContainerDatabasesId = 0x0F000002;
constexpr std::int32_t ContainerRelationshipsId = 0x0F000003;
constexpr std::int32_t DatabaseObjectId = 0x10000000;
constexpr std::uint32_t ObjectFlagSystem = 0x80000000;

} // namespace Jet4
