// The Access file of a fault test: one table of rows (a Long "ID" from 1 and
// a Text "Note" of noteStem and the ID), then the one-row table "After",
// which a run stopped at the first table must name as not converted and
// never reach.
#pragma once

#include <QString>
#include <cstdint>

namespace FaultSource {

// Writes the file at path and returns path.
QString write(const QString &path, const QString &table, std::int64_t rows, const QString &noteStem);

} // namespace FaultSource
