#pragma once

#include "zebVrExport.h"

#include <QObject>
#include <QUrl>

class zebAbstractView;
class zebVrHeadRecognizerPrivate;

// Follows a tracked head and asks a view to redraw once the head has moved
// by half a percent of its distance from the scene origin. The worker thread
// stands for the connection to the device.
class ZEBVR_EXPORT zebVrHeadRecognizer : public QObject
{
    Q_OBJECT

public:
    zebVrHeadRecognizer();
    // Stops the worker and waits for its thread before deleting it.
    ~zebVrHeadRecognizer() override;

    void startConnection(const QUrl &url);
    // Only asks the worker to end; the destructor waits for it.
    void stopConnection();
    // Not owned; a destroyed view is never updated.
    void setView(zebAbstractView *view);

public slots:
    void onMoved();
    void onButtonPressed(int button);
    void onButtonReleased(int button);

protected:
    // For device clients: the recognizer takes ownership of a worker derived
    // from zebVrHeadRecognizerPrivate (installed header zebVrHeadRecognizerPrivate.h),
    // whose run() talks to the device while `running` is set.
    explicit zebVrHeadRecognizer(zebVrHeadRecognizerPrivate *worker);

    zebVrHeadRecognizerPrivate *d;

private:
    Q_DISABLE_COPY(zebVrHeadRecognizer)
};
