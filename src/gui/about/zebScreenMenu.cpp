/*
 * Builds the menu and saves a picture of its parent widget. The first action calls
 * takeScreenshot(), which asks for a file name, has screenshot() render the parent at full size
 * and writes the result. Rendering happens after the file dialog closes, so the picture shows the
 * parent as it is then.
 */
#include "zebScreenMenu.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPixmap>

zebScreenMenu::zebScreenMenu(const QString &title, QWidget *parent) : QMenu(title, parent)
{
    QAction *take = addAction(QStringLiteral("Take screenshot"));
    take->setShortcut(QKeySequence(Qt::Key_Print));
    connect(take, SIGNAL(triggered(bool)), this, SLOT(takeScreenshot()));
    addSeparator();
    // Neither screencast action is connected to a slot, so enabling one would still start nothing.
    QAction *start = addAction(QStringLiteral("Start screencast"));
    start->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Print));
    start->setEnabled(false);
    QAction *stop = addAction(QStringLiteral("Stop screencast"));
    stop->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Print));
    stop->setEnabled(false);
}

zebScreenMenu::~zebScreenMenu() = default;

QImage zebScreenMenu::screenshot(QWidget *widget, qlonglong maxWidth)
{
    if (!widget) {
        qDebug() << "zebScreenMenu::screenshot: no widget to take a picture of";
        return QImage();
    }
    QPixmap pixmap(widget->size());
    // Draws the widget tree itself rather than copying the screen, so windows lying over it do not
    // appear. The background flag matters because a new pixmap starts with undefined contents.
    widget->render(&pixmap, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    // Scaling keeps the proportions: a 1600 by 900 widget with maxWidth 800 gives 800 by 450.
    if (maxWidth > 0 && pixmap.width() > maxWidth)
        pixmap = pixmap.scaledToWidth(int(maxWidth), Qt::FastTransformation);
    return pixmap.toImage();
}

void zebScreenMenu::takeScreenshot()
{
    QWidget *target = qobject_cast<QWidget *>(parent());
    if (!target)
        return;
    const QString name = QStringLiteral("%1 - Screenshot - %2")
                             .arg(QCoreApplication::applicationName(),
                                  QDateTime::currentDateTime().toString(QStringLiteral("MMMM dd yyyy - hh:mm:ss")));
    const QString file = QFileDialog::getSaveFileName(this, tr("Save screenshot"), QDir::home().filePath(name),
                                                      tr("Screenshot (*.png)"));
    // A cancelled dialog returns an empty name.
    if (file.isEmpty())
        return;
    // A picture that silently failed to save is a picture the user thinks he has.
    if (!screenshot(target, 0).save(file, "PNG")) {
        qWarning() << "zebScreenMenu::takeScreenshot: cannot save the screenshot to" << file;
        QMessageBox::warning(target, tr("Save screenshot"), tr("The screenshot could not be saved to %1.").arg(file));
    }
}

void zebScreenMenu::startScreencast()
{
}

void zebScreenMenu::stopScreencast()
{
}

void zebScreenMenu::addFrameToVideo()
{
}
