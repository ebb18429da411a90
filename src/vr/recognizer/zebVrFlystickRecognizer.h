#pragma once

#include "zebVrExport.h"

#include <QObject>
#include <QUrl>

class zebVrFlystickRecognizerPrivate;

// Follows a flystick, a tracked hand-held wand with buttons, and writes what
// it reports to Qt's debug output; a press makes it active, a release idle.
// The worker thread stands for the connection to the device.
class ZEBVR_EXPORT zebVrFlystickRecognizer : public QObject
{
    Q_OBJECT

public:
    zebVrFlystickRecognizer();
    // Stops the worker and waits for its thread before deleting it.
    ~zebVrFlystickRecognizer() override;

    void startConnection(const QUrl &url);
    // Only asks the worker to end; the destructor waits for it.
    void stopConnection();

public slots:
    void onMoved();
    void onRotated();
    void onButtonPressed(int button);
    void onButtonReleased(int button);

protected:
    // For device clients: the recognizer takes ownership of a worker derived
    // from zebVrFlystickRecognizerPrivate (installed header zebVrFlystickRecognizerPrivate.h),
    // whose run() talks to the device while `running` is set.
    explicit zebVrFlystickRecognizer(zebVrFlystickRecognizerPrivate *worker);

    zebVrFlystickRecognizerPrivate *d;

private:
    Q_DISABLE_COPY(zebVrFlystickRecognizer)
};
