#pragma once

// The fixture the tests of the OAR and Torque managers share: the stand-ins
// of the batch system first on PATH from the first test function on, and
// after each one the wrapper scripts the submission tool was given and the
// records of every tool removed.

#include "StandIn.h"

#include <QString>
#include <QStringList>

#include <memory>

class BatchStandIn
{
public:
    // folder holds the stand-ins under the test fixtures; tools names them,
    // the submission tool first.
    BatchStandIn(const QString &folder, const QStringList &tools)
        : m_folder(folder)
        , m_tools(tools)
    {
    }

    // For initTestCase(). The commands keep the managers' own time limit;
    // cases that need one to run out take a CommandTimeLimit.
    void start() { m_standIn.reset(new StandIn(m_folder)); }

    // For cleanup().
    void clean() const
    {
        removeWrapperScripts(m_standIn->arguments(m_tools.first()));
        for (const QString &tool : m_tools)
            m_standIn->forget(tool);
    }

    StandIn *operator->() const { return m_standIn.get(); }

private:
    QString m_folder;
    QStringList m_tools;
    std::unique_ptr<StandIn> m_standIn;
};
