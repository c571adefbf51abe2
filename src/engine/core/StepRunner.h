// Runs the steps of a conversion one at a time: a step that fails is skipped,
// its failure is recorded, and the caller goes on with the next step. The one
// place where the engine catches what the access layer or an event handler
// throws.
#pragma once

#include "connectivity/access/DbError.h"

#include <QString>
#include <exception>

class StepRunner
{
public:
    // Returns true when the step ran to its end.
    template<typename Step>
    bool run(Step &&step)
    {
        try {
            step();
            return true;
        } catch (const DbError &error) {
            record(error.description());
        } catch (const std::exception &error) {
            record(QString::fromLocal8Bit(error.what()));
        }
        return false;
    }

    int failures() const { return m_failures; }
    // The description of the first failure; empty when every step ran.
    const QString &firstFailure() const { return m_firstFailure; }

private:
    void record(const QString &description)
    {
        if (m_failures++ == 0)
            m_firstFailure = description;
    }

    int m_failures = 0;
    QString m_firstFailure;
};
