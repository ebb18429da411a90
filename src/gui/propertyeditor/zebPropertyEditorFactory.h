#pragma once

#include "zebGuiExport.h"

#include <QList>
#include <QObject>

class QWidget;
class zebPropertyEditor;
class zebPropertyEditorFactoryPrivate;

// Makes the editor that fits a property's type. Creators are recorded by
// type key: the property's user type id, negated for enumerations. The
// process-wide instance knows the editors of double, int, QString and of
// enumerations that are not types of their own.
class ZEBGUI_EXPORT zebPropertyEditorFactory : public QObject
{
    Q_OBJECT

public:
    typedef zebPropertyEditor *(*zebPropertyEditorCreator)(const QString &propertyName, QObject *object,
                                                           QWidget *parent);

    // A factory with an empty table; instance() adds the built-in creators.
    explicit zebPropertyEditorFactory(QObject *parent = nullptr);
    ~zebPropertyEditorFactory() override;

    // Must first be called from the GUI thread once the application exists.
    static zebPropertyEditorFactory *instance();

    // Refuses a key already in the table and keeps its creator.
    bool registerCreator(int type, zebPropertyEditorCreator creator);

    // The editor of one property, or null when no creator fits it.
    zebPropertyEditor *create(const QString &propertyName, QObject *object, QWidget *parent = nullptr);

    // One entry per property in the range the depth chooses, null where no
    // creator fits; the caller owns the editors. Depth 0 gives the
    // properties the object's own class declares, each step up the class
    // chain adds those of one base class; a negative depth gives them all.
    QList<QWidget *> createObjectProperties(QObject *object, int depth);

public slots:
    // Empties the creator table.
    void clear();

private:
    static zebPropertyEditorFactory *s_instance;
    zebPropertyEditorFactoryPrivate *d;
};
