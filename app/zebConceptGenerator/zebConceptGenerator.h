#pragma once

#include <QMap>
#include <QString>
#include <QWizard>

// The wizard that gathers a new concept's description on four pages and,
// on Finish, generates its abstraction, plug-in and node.
class zebConceptGenerator : public QWizard
{
    Q_OBJECT
public:
    zebConceptGenerator();

    // The placeholders and their values, as the fields stand now.
    QMap<QString, QString> placeholders() const;

    void accept() override;
};
