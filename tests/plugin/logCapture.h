#pragma once

#include <zebLog.h>
#include <zebLogModel.h>

#include <QStringList>

// Collects the log lines written while it lives, at the level it is given.
class logCapture
{
public:
    explicit logCapture(zebLog::Level level = zebLog::Trace)
        : m_previous(zebLogger::instance().level())
    {
        zebLogger::instance().setLevel(level);
        zebLogger::instance().attachModel(&m_model);
    }
    ~logCapture()
    {
        zebLogger::instance().detachModel(&m_model);
        zebLogger::instance().setLevel(m_previous);
    }

    QStringList lines() const
    {
        QStringList out;
        for (int i = 0; i < m_model.rowCount(); ++i)
            out << m_model.index(i).data().toString();
        return out;
    }
    // The lines that contain text.
    QStringList matching(const QString &text) const { return lines().filter(text); }
    void clear() { m_model.removeRows(0, m_model.rowCount()); }

private:
    zebLog::Level m_previous;
    zebLogModel m_model;
};
