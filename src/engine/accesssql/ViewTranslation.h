// A saved select query written for a destination: the body of its view and
// the tables and views it reads, or why it could not be written.
#pragma once

#include <QString>
#include <QStringList>

struct ViewTranslation
{
    QString select;         // the view's query, empty when refused
    QStringList sources;    // Access names of the tables and queries read
    QString refusal;        // why the query is not written, or empty
    QString leftOut;        // what of the query the view does not keep, or empty
};
