// A server of the test run as `tabvault convert --server` reaches it, from
// the variables the test script sets for it: TABVAULT_TEST_MYSQL_* for
// "mysql", TABVAULT_TEST_PG_* for "postgresql".
#pragma once

#include "RequiredInCi.h"

#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

class ServerVariables
{
public:
    explicit ServerVariables(const char *scheme);

    bool isSet() const { return !host.isEmpty(); }
    // Why the server is not there.
    std::string missing() const;

    // The address for `tabvault convert --server`.
    QString serverArgument(const QString &database) const;
    // What gives tabvault the password, out of its command line.
    QProcessEnvironment passwordEnvironment() const;

    QString scheme;
    QString prefix;   // of the variables' names
    QString host;
    QString port;
    QString user;
    QString password;
};

// Ends a test whose server (or what else the test script provides) is not
// there: a failure under CI, where a test that tested nothing must not pass,
// a skip elsewhere. The reason is said either way.
#define REQUIRE_TEST_SERVER(there, reason)                                                                     \
    do {                                                                                                       \
        if (!(there)) {                                                                                        \
            TABVAULT_SKIP_UNLESS_CI() << (reason);                                                             \
        }                                                                                                      \
    } while (false)
