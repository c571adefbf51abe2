/*
 * Reduces rows to per-bucket counts and hash sums and compares two such sets of totals. Rows enter
 * through add(), which relies on hashOf() for both the bucket and the summand, so digests agree
 * only when both sides were fed identically built bytes. compare() and differingBuckets() apply
 * the same per-bucket test, so a difference is reported exactly when some bucket is flagged.
 */
#include "engine/verify/RowDigest.h"

#include <QCryptographicHash>

#include <cstring>

RowDigest::RowDigest() : m_sums(bucketCount, 0), m_counts(bucketCount, 0) {}

RowDigest::RowHash RowDigest::hashOf(const QByteArray &canonicalRow)
{
    // SHA-1 gives 20 bytes: the first 8 become the summand, the next 4 the bucket.
    const QByteArray hash = QCryptographicHash::hash(canonicalRow, QCryptographicHash::Sha1);
    RowHash row;
    std::memcpy(&row.value, hash.data(), sizeof row.value);
    quint32 bucket;
    std::memcpy(&bucket, hash.data() + sizeof row.value, sizeof bucket);
    row.bucket = int(bucket % bucketCount);
    return row;
}

void RowDigest::add(const QByteArray &canonicalRow)
{
    const RowHash row = hashOf(canonicalRow);
    m_sums[row.bucket] += row.value;   // wraps: a sum modulo 2^64 still commutes
    ++m_counts[row.bucket];
    ++m_rows;
}

std::vector<bool> RowDigest::differingBuckets(const RowDigest &other) const
{
    std::vector<bool> differing(bucketCount, false);
    for (int i = 0; i < bucketCount; ++i)
        differing[i] = m_counts[i] != other.m_counts[i] || m_sums[i] != other.m_sums[i];
    return differing;
}

void RowDigest::add(const RowDigest &other)
{
    for (int i = 0; i < bucketCount; ++i) {
        m_sums[i] += other.m_sums[i];
        m_counts[i] += other.m_counts[i];
    }
    m_rows += other.m_rows;
}

RowDigest::Difference RowDigest::compare(const RowDigest &other) const
{
    Difference difference;
    for (int i = 0; i < bucketCount; ++i) {
        if (m_counts[i] == other.m_counts[i] && m_sums[i] == other.m_sums[i])
            continue;
        // Counts 5 and 3 add 2 to onlyHere, whatever else differs within the bucket.
        const qint64 surplus = m_counts[i] - other.m_counts[i];
        if (surplus > 0) {
            difference.onlyHere += surplus;
        } else if (surplus < 0) {
            difference.onlyThere -= surplus;
        } else {
            // As many rows on both sides, not the same ones: at least one
            // row of each side the other lacks.
            ++difference.onlyHere;
            ++difference.onlyThere;
        }
    }
    return difference;
}
