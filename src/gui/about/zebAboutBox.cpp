/*
 * Shows the toolkit's logo as the icon, scaled to 150 pixels high with its proportions kept.
 */
#include "zebAboutBox.h"

#include <QPixmap>

zebAboutBox::zebAboutBox(QWidget *parent) : QMessageBox(parent)
{
    setIconPixmap(QPixmap(QStringLiteral(":zebGui/pixmaps/zeb.png")).scaledToHeight(150, Qt::FastTransformation));
}

zebAboutBox::~zebAboutBox() = default;
