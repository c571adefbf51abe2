// One row of a saved query's definition in MSysQueries.
#pragma once

#include <QString>

struct JetQueryRow
{
    int attribute = 0;
    QString name1;
    QString name2;
    QString expression;
    int flag = 0;
};
