// The published ADO numbers the system speaks in: data types of fields, schema
// rowsets, cursor locations and object states. Providers report their columns
// with these numbers so the engine can map them without knowing the provider.
#pragma once

namespace Ado {

enum DataType : int {
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum Schema : int {
    adSchemaColumns = 4,
    adSchemaCheckConstraints = 5,
    adSchemaIndexes = 12,
    adSchemaProcedures = 16,
    adSchemaTables = 20,
    adSchemaForeignKeys = 27,
};

enum CursorLocation : int {
    adUseServer = 2,
    adUseClient = 3,
};

enum CursorType : int {
    adOpenStatic = 3,
};

enum LockType : int {
    adLockOptimistic = 3,
};

enum ObjectState : int {
    adStateClosed = 0,
    adStateOpen = 1,
};

} // namespace Ado
