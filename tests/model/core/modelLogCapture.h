/*
 * Records log output for as long as an object is in scope: one class attaches a model to the
 * shared logger, the other installs a Qt message handler. Both restore the earlier state on
 * destruction, so nested captures must end in reverse order, or an outdated level or handler comes
 * back.
 */
#pragma once

#include <zebLog.h>
#include <zebLogModel.h>

#include <QStringList>
#include <QtGlobal>

// Catches the lines the logger writes while it lives, at debug level, and
// gives their text without level and date.
class LogCapture
{
public:
    LogCapture()
    {
        m_level = zebLogger::instance().level();
        zebLogger::instance().setLevel(zebLog::Debug);
        zebLogger::instance().attachModel(&m_model);
    }
    ~LogCapture()
    {
        // Detached here because m_model is destroyed right after this body.
        zebLogger::instance().detachModel(&m_model);
        zebLogger::instance().setLevel(m_level);
    }
    QStringList lines() const
    {
        QStringList result;
        for (int row = 0; row < m_model.rowCount(); ++row) {
            const QString line = m_model.index(row).data().toString();
            // Cuts after the second " - ": "A - B - x - y" gives "x - y", so separators within the
            // message survive.
            const int first = line.indexOf(QLatin1String(" - "));
            const int second = line.indexOf(QLatin1String(" - "), first + 3);
            result << line.mid(second + 3);
        }
        return result;
    }
    QStringList fullLines() const
    {
        QStringList result;
        for (int row = 0; row < m_model.rowCount(); ++row)
            result << m_model.index(row).data().toString();
        return result;
    }
    void clear() { m_model.removeRows(0, m_model.rowCount()); }

private:
    zebLogModel m_model;
    zebLog::Level m_level;
};

// Catches what goes to Qt's debug output while it lives.
class QtMessageCapture
{
public:
    QtMessageCapture()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&QtMessageCapture::handler);
    }
    ~QtMessageCapture() { qInstallMessageHandler(m_previous); }
    QStringList messages() const { return s_messages; }
    void clear() { s_messages.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtDebugMsg)
            s_messages << message;
    }
    // Static because Qt takes a plain function as handler. Captures alive together share the list,
    // and creating one clears it.
    static inline QStringList s_messages;
    QtMessageHandler m_previous;
};
