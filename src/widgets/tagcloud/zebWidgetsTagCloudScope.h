#pragma once

#include "zebWidgetsExport.h"

#include <QFrame>
#include <QStringList>

class zebWidgetsTagCloudScopePrivate;

// The filter bar of a tag cloud: a line edit with completion over the known
// tags, a clear button and a union check box above a well of filter chips. It
// decides nothing; it reports what the user asks for by signals.
class ZEBWIDGETS_EXPORT zebWidgetsTagCloudScope : public QFrame
{
    Q_OBJECT

public:
    explicit zebWidgetsTagCloudScope(QWidget *parent = nullptr);
    ~zebWidgetsTagCloudScope() override;

    QSize sizeHint() const override;

    void clear();
    void setTags(const QStringList &tags);
    void addTag(QString tag);
    void addTag(QString tag, int count);
    void render();
    void toggle();

    void setDark();
    void setDoom();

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
    zebWidgetsTagCloudScopePrivate *d;
};
