#pragma once

// Helpers shared by the finder tests: real folders on disk, a file-system
// model that has listed them, and modal menus read from a timer.

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QMenu>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace finderTest {

inline bool touch(const QString &path, const QByteArray &content = QByteArray("x"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Lists a directory in the model and waits until the background listing has
// delivered the expected number of rows.
inline bool waitListed(QFileSystemModel *model, const QString &path, int rows)
{
    const QModelIndex index = model->index(path);
    if (model->canFetchMore(index))
        model->fetchMore(index);
    return QTest::qWaitFor([&] { return model->rowCount(model->index(path)) == rows; }, 10000);
}

// A double click as a window system delivers it: press, release, double
// click, release (QTest's own sends the double click event alone).
inline void doubleClick(QWidget *widget, const QPoint &pos)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, pos);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, pos);
}

// Points the application's default settings into a folder of the test.
inline void useSettingsIn(const QString &folder)
{
    QCoreApplication::setOrganizationName(QStringLiteral("zebtest"));
    QCoreApplication::setApplicationName(QStringLiteral("finder"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

// The entries of a menu, a separator as "-".
inline QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Runs trigger(), which opens a modal menu; once the menu shows, look(menu)
// reads it and may choose an entry, then the menu is closed. Returns whether a
// menu was shown at all.
inline bool withPopup(const std::function<void()> &trigger, const std::function<void(QMenu *)> &look)
{
    bool seen = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        timer.stop();
        seen = true;
        look(menu);
        if (menu->isVisible())
            menu->close();
    });
    timer.start();
    trigger();
    timer.stop();
    return seen;
}

} // namespace finderTest
