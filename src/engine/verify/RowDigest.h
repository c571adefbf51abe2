// An order-independent digest of a table's rows, built in fixed memory while
// the rows stream past: each row's canonical bytes are hashed, the hash picks
// one of a fixed number of buckets, and each bucket keeps its row count and
// the sum of its rows' hashes. Sums commute, so two digests of the same rows
// in any order are equal; a row present on one side only changes its
// bucket's count, a changed row the buckets of its old and its new value,
// which lets the comparison count the rows that differ, exactly while few
// do and as a lower bound when many share buckets.
#pragma once

#include <QByteArray>
#include <vector>

class RowDigest
{
public:
    RowDigest();

    // A row's hash and the bucket it falls in.
    struct RowHash
    {
        quint64 value = 0;
        int bucket = 0;
    };
    static RowHash hashOf(const QByteArray &canonicalRow);

    void add(const QByteArray &canonicalRow);
    // Adds the rows of another digest, as if they had been added here.
    void add(const RowDigest &other);
    qint64 rows() const { return m_rows; }

    struct Difference
    {
        qint64 onlyHere = 0;    // rows of this digest that the other lacks
        qint64 onlyThere = 0;   // rows of the other that this one lacks
        bool none() const { return onlyHere == 0 && onlyThere == 0; }
    };
    Difference compare(const RowDigest &other) const;
    // The buckets in which this digest and the other differ.
    std::vector<bool> differingBuckets(const RowDigest &other) const;

private:
    static constexpr int bucketCount = 1 << 14;
    std::vector<quint64> m_sums;
    std::vector<qint64> m_counts;
    qint64 m_rows = 0;
};
