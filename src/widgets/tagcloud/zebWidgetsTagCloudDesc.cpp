/*
 * Stacks a browser over a button in one frame. HTML goes in through setDescription(), and a click
 * on the button comes out as back(), leaving any change of page to whoever connects to that
 * signal.
 */
#include "zebWidgetsTagCloudDesc.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

class zebWidgetsTagCloudDescPrivate
{
public:
    QTextBrowser *browser = nullptr;
    QPushButton *back = nullptr;
};

zebWidgetsTagCloudDesc::zebWidgetsTagCloudDesc(QWidget *parent) : QFrame(parent), d(new zebWidgetsTagCloudDescPrivate)
{
    d->browser = new QTextBrowser(this);
    d->browser->setAttribute(Qt::WA_MacShowFocusRect, false);
    d->browser->setFrameShape(QFrame::NoFrame);
    d->back = new QPushButton(QStringLiteral("Back"), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->browser);
    layout->addWidget(d->back);

    setAttribute(Qt::WA_MacShowFocusRect, false);
    setFrameShape(QFrame::NoFrame);
    connect(d->back, SIGNAL(clicked()), this, SIGNAL(back()));
}

// Only the record is deleted here: the browser and the button are children of this frame, and Qt
// deletes them with it.
zebWidgetsTagCloudDesc::~zebWidgetsTagCloudDesc()
{
    delete d;
}

void zebWidgetsTagCloudDesc::clear()
{
    d->browser->clear();
}

void zebWidgetsTagCloudDesc::setDescription(const QString &text)
{
    d->browser->setHtml(text);
}
