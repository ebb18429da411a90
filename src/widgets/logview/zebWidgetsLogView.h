#pragma once

#include "zebWidgetsExport.h"

#include <QWidget>

class zebWidgetsLogViewPrivate;

// A log reader: level buttons, a chooser between the running log and the log
// file, and the line list with its "Auto scroll" box.
class ZEBWIDGETS_EXPORT zebWidgetsLogView : public QWidget
{
    Q_OBJECT

public:
    explicit zebWidgetsLogView(QWidget *parent = nullptr);
    ~zebWidgetsLogView() override;

public slots:
    void displayTrace(bool display);
    void displayDebug(bool display);
    void displayInfo(bool display);
    void displayWarn(bool display);
    void displayError(bool display);
    void displayFatal(bool display);

    void autoScrollChecked(int state);
    void disableAutoScroll();
    void enableAutoScroll();

private:
    void display(const QString &level, bool shown);
    zebWidgetsLogViewPrivate *d;
};
