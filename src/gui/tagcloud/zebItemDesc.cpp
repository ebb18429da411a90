/*
 * Stacks a text browser over a button in one frame without margins; text goes straight to the
 * browser, and the button's click leaves as back().
 */
#include "zebItemDesc.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

class zebItemDescPrivate
{
public:
    QTextBrowser *browser = nullptr;
    QPushButton *back = nullptr;
};

zebItemDesc::zebItemDesc(QWidget *parent) : QFrame(parent), d(new zebItemDescPrivate)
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
    // The page does not hide itself; whoever listens to back() decides what is shown next.
    connect(d->back, SIGNAL(clicked()), this, SIGNAL(back()));
}

zebItemDesc::~zebItemDesc()
{
    // Frees the struct alone: browser and button are children of the frame, and QObject deletes
    // them.
    delete d;
}

void zebItemDesc::clear()
{
    d->browser->clear();
}

void zebItemDesc::setDescription(const QString &text)
{
    d->browser->setHtml(text);
}
