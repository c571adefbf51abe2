// Decides whether a file may be handed to libmdb at all. libmdb trusts what it
// reads; this check looks at what can be known from outside and from the first
// page (the path is a readable regular file, its size fits the format's page
// size, the signature and version are Access's) and explains a refusal in
// words that name the file.
#pragma once

#include "connectivity/jet/JetFileHeader.h"

#include <QString>

class JetFileCheck
{
public:
    // The header of a file that passed; throws DbError otherwise.
    static JetFileHeader check(const QString &fileName);

    // The name of the file as the provider's messages show it.
    static QString quoted(const QString &fileName);
    // The refusal of a wrong or missing database password, whatever checks
    // it (the header's Jet password, an encrypted file's verifier).
    static QString wrongPassword(const QString &fileName);

    // Pages every database has: the header, its continuation and the first
    // page of the catalogue table.
    static constexpr int minimumPages = 3;
};
