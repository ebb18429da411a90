#pragma once

#include "zebWidgetsExport.h"

#include <QFrame>

// The row of six checkable level buttons above the log view; each button
// reports its new checked state through the signal of its level.
class ZEBWIDGETS_EXPORT zebWidgetsLogViewBar : public QFrame
{
    Q_OBJECT

public:
    explicit zebWidgetsLogViewBar(QWidget *parent = nullptr);
    ~zebWidgetsLogViewBar() override;

signals:
    void displayTrace(bool display);
    void displayDebug(bool display);
    void displayInfo(bool display);
    void displayWarn(bool display);
    void displayError(bool display);
    void displayFatal(bool display);
};
