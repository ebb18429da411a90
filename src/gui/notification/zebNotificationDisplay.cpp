#include "zebNotificationDisplay.h"

#include "zebNotificationQueue.h"
#include "zebReadFile.h"

#include <QBoxLayout>
#include <QDebug>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

namespace {

// A notification's markup, parsed without fetching anything it names. The
// label would load a style sheet, a background image or an image named in the
// text from the file system, where a FIFO hangs it and /dev/zero fills the
// memory; this tells whether the text asks for any of them.
class zebNotificationMarkup : public QTextDocument
{
public:
    explicit zebNotificationMarkup(const QString &text) { setHtml(text); }

    bool loadsResources()
    {
        if (m_asked)
            return true;
        // Images are only fetched when the text is laid out.
        for (QTextBlock block = begin(); block.isValid(); block = block.next())
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat() && !isSelfContained(format.toImageFormat().name()))
                    return true;
            }
        return false;
    }

    QString plainText() const { return toPlainText().remove(QChar::ObjectReplacementCharacter).simplified(); }

protected:
    QVariant loadResource(int, const QUrl &) override
    {
        m_asked = true;
        return QVariant();
    }

private:
    // Whether the label draws the image named source without the file
    // system: from the application's resources (":/...", which only Qt's
    // resource engine reads) or from the bytes of a "data:" URL. The name is
    // judged as the label reads it, blanks and case included. The label takes
    // a name with a blank before it, a "qrc:" URL or a "data:" URL whose bytes
    // are no image for a file name relative to the working folder, and tries
    // to open that.
    bool isSelfContained(const QString &source)
    {
        if (source.startsWith(QLatin1String(":/")))
            return true;
        const QUrl url(source);
        if (!url.isValid() || url.scheme() != QLatin1String("data"))
            return false;
        // The document's own reading of a "data:" URL, as the label's makes
        // it; it never opens a file for one.
        const QVariant image = QTextDocument::loadResource(QTextDocument::ImageResource, url);
        return image.userType() == QMetaType::QPixmap || image.userType() == QMetaType::QImage;
    }

    bool m_asked = false;
};

} // namespace

class zebNotificationDisplayPrivate
{
public:
    QLabel *message = nullptr;
    QLabel *persistentCount = nullptr;
    QLabel *nonPersistentCount = nullptr;
    QToolButton *next = nullptr;
    QToolButton *previous = nullptr;
    QToolButton *close = nullptr;
};

zebNotificationDisplay::zebNotificationDisplay(QWidget *parent) : QFrame(parent), d(new zebNotificationDisplayPrivate)
{
    zebNotificationQueue::instance()->registerNotifiable(this);

    d->message = new QLabel(this);
    d->message->setObjectName(QStringLiteral("zebNotificationDisplayMessage"));
    d->message->setAlignment(Qt::AlignCenter);

    auto count = [this](const char *name) {
        QLabel *label = new QLabel(QStringLiteral("0"), this);
        label->setObjectName(QString::fromLatin1(name));
        label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
        label->hide();
        return label;
    };
    d->persistentCount = count("zebNotificationDisplayPersistentCount");
    d->nonPersistentCount = count("zebNotificationDisplayNonPersistentCount");

    auto button = [this](const char *name) {
        QToolButton *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->hide();
        return b;
    };
    d->next = button("zebNotifiable-next");
    d->previous = button("zebNotifiable-prev");
    d->close = button("zebNotifiable-clse");

    QVBoxLayout *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(d->next);
    left->addWidget(d->previous);

    QVBoxLayout *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(d->persistentCount);
    right->addWidget(d->nonPersistentCount);

    QHBoxLayout *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(left, 0);
    layout->addWidget(d->message, 0);
    layout->addWidget(d->close, 0);
    layout->addLayout(right, 0);

    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    setStyleSheet(read(QStringLiteral(":zebNotification/zebNotificationDisplay.qss")));

    connect(d->next, SIGNAL(released()), this, SLOT(next()));
    connect(d->previous, SIGNAL(released()), this, SLOT(previous()));
    connect(d->close, SIGNAL(released()), this, SLOT(dismiss()));
}

zebNotificationDisplay::~zebNotificationDisplay()
{
    zebNotificationQueue::instance()->unregisterNotifiable(this);
    delete d;
}

QString zebNotificationDisplay::read(const QString &path)
{
    return zebReadFile(path);
}

void zebNotificationDisplay::clear()
{
    d->message->clear();
}

void zebNotificationDisplay::display(const QString &message)
{
    // The format is switched only while a text that is safe in both formats
    // is on show, so the old text is never laid out as markup.
    if (Qt::mightBeRichText(message)) {
        zebNotificationMarkup markup(message);
        if (markup.loadsResources()) {
            qDebug() << "zebNotificationDisplay::display: markup that names a file or URL shown as plain text:"
                     << message;
            d->message->setTextFormat(Qt::PlainText);
            d->message->setText(markup.plainText());
            return;
        }
    }
    d->message->setText(message);
    d->message->setTextFormat(Qt::AutoText);
}

void zebNotificationDisplay::dismissible(bool dismissible)
{
    d->close->setVisible(dismissible);
}

void zebNotificationDisplay::setPersistentCount(int count)
{
    d->persistentCount->setText(QString::number(count));
    const bool several = count > 1;
    d->persistentCount->setVisible(several);
    d->previous->setVisible(several);
    d->next->setVisible(several);
    update();
}

void zebNotificationDisplay::setNonPersistentCount(int count)
{
    d->nonPersistentCount->setText(QString::number(count));
    d->nonPersistentCount->setVisible(count != 0);
    update();
}

void zebNotificationDisplay::next()
{
    zebNotificationQueue::instance()->next();
}

void zebNotificationDisplay::previous()
{
    zebNotificationQueue::instance()->previous();
}

void zebNotificationDisplay::dismiss()
{
    zebNotificationQueue::instance()->dismiss();
}

QSize zebNotificationDisplay::sizeHint() const
{
    return QSize(350, 46);
}
