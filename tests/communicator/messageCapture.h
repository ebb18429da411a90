#pragma once

#include <mutex>
#include <QStringList>
#include <QtGlobal>

// Collects the lines that reach Qt's message output from any thread while it
// lives, and puts the previous handler back afterwards.
class MessageCapture
{
public:
    MessageCapture() { m_previous = qInstallMessageHandler(&MessageCapture::handle); }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }

    static QStringList lines()
    {
        std::lock_guard<std::mutex> locker(mutex());
        return store();
    }

    static void clear()
    {
        std::lock_guard<std::mutex> locker(mutex());
        store().clear();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        std::lock_guard<std::mutex> locker(mutex());
        store() << message;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &store()
    {
        static QStringList s;
        return s;
    }

    QtMessageHandler m_previous;
};
