/*
 * Creates the level buttons from a table that pairs each caption with a signal, so that adding a
 * level takes one more entry and its signal.
 */
#include "zebWidgetsLogViewBar.h"

#include <QHBoxLayout>
#include <QPushButton>

zebWidgetsLogViewBar::zebWidgetsLogViewBar(QWidget *parent) : QFrame(parent)
{
    QHBoxLayout *layout = new QHBoxLayout(this);
    const struct { const char *text; void (zebWidgetsLogViewBar::*signal)(bool); } levels[] = {
        {"Trace", &zebWidgetsLogViewBar::displayTrace}, {"Debug", &zebWidgetsLogViewBar::displayDebug},
        {"Info", &zebWidgetsLogViewBar::displayInfo},   {"Warn", &zebWidgetsLogViewBar::displayWarn},
        {"Error", &zebWidgetsLogViewBar::displayError}, {"Fatal", &zebWidgetsLogViewBar::displayFatal},
    };
    for (const auto &level : levels) {
        QPushButton *button = new QPushButton(QString::fromLatin1(level.text), this);
        button->setCheckable(true);
        // setChecked() does not emit clicked, so this starting state is not reported to anyone.
        button->setChecked(true);
        // Joins signal to signal: the button's new checked state passes on as the argument.
        connect(button, &QPushButton::clicked, this, level.signal);
        layout->addWidget(button);
    }
}

zebWidgetsLogViewBar::~zebWidgetsLogViewBar() = default;
