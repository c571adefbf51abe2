// The converter's two events, delivered synchronously on the calling thread,
// in the order raised, each parameter by reference.
#pragma once

#include <QString>

class ConversionEvents
{
public:
    virtual ~ConversionEvents() = default;
    // Event 1: the rounded percentage of the current table's rows done, 1 to 100.
    virtual void Progress(qint32 &ProgressStatus) = 0;
    // Event 2: one statement that the conversion reports.
    virtual void ExecuteInfo(QString &StrSQL) = 0;
};
