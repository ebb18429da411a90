#pragma once

#include "zebGuiExport.h"

#include <QDir>
#include <QIcon>
#include <QRect>
#include <QString>

// One segment of a path bar: a directory with its name, icon and the place
// where the bar last painted it.
class ZEBGUI_EXPORT zebFinderPathBarItem
{
public:
    zebFinderPathBarItem() = default;

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon &icon) { m_icon = icon; }

    QRect rect() const { return m_rect; }
    void setRect(const QRect &rect) { m_rect = rect; }

    QDir dir() const { return m_dir; }
    void setDir(const QDir &dir) { m_dir = dir; }

private:
    QString m_text;
    QIcon m_icon;
    QRect m_rect;
    QDir m_dir = QDir(QString());
};
