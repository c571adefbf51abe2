// A destination of the test run for a test made once per server: its name
// in the test's name, its kind, and the prefix of the environment's
// variables that say where it is; none for SQLite, whose database is a file.
#pragma once

#include "engine/core/DestinationKind.h"

#include <gtest/gtest.h>

#include <string>

struct TestServer
{
    const char *name;
    DestinationKind kind;
    const char *prefix;

    // The name of each test of the server.
    static std::string nameOf(const testing::TestParamInfo<TestServer> &info) { return info.param.name; }
};
