#pragma once

#include "zebGuiExport.h"

#include <QWidget>

class zebSearchFieldPrivate;

// A one-line search entry. setText() is silent; typing reports the whole
// text through textChanged(); clear() always reports the empty text.
class ZEBGUI_EXPORT zebSearchField : public QWidget
{
    Q_OBJECT

public:
    explicit zebSearchField(QWidget *parent = nullptr);
    ~zebSearchField() override;

    void setText(const QString &text);
    void setPlaceholderText(const QString &text);
    void clear();
    QString text() const;

signals:
    void textChanged(const QString &text);
    void editingFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class zebSearchFieldPrivate;
    zebSearchFieldPrivate *d;
};
