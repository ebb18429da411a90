#pragma once

#include "zebGuiExport.h"

#include <QFrame>
#include <QStringList>

class zebTagScopePrivate;

// The filter bar of a tag cloud: a line edit with completion over the known
// tags, a clear button and a union switch above a well of filter chips. It
// decides nothing; it reports what the user asks for by signals.
class ZEBGUI_EXPORT zebTagScope : public QFrame
{
    Q_OBJECT

public:
    explicit zebTagScope(QWidget *parent = nullptr);
    ~zebTagScope() override;

    QSize sizeHint() const override;

    void clear();
    void setTags(const QStringList &tags);
    void addTag(QString tag);
    void addTag(QString tag, int count);
    void render();
    void toggle();

    void setBlue();
    void setDark();

signals:
    void tagAdded(QString tag);
    void tagRemoved(QString tag);
    void tagSet(QString tag);
    void cleared();
    void unionMode(bool on);

protected slots:
    void onTagAdded();
    void onTagRemoved();

private:
    zebTagScopePrivate *d;
};
