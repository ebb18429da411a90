#pragma once

#include <QMap>
#include <QString>
#include <QWizard>

struct zebConceptRefusal;

// The wizard that gathers a new concept's description on four pages and,
// on Finish, generates its abstraction, plug-in and node. When the values
// cannot be generated, it stays open on the page where they are changed
// and says why there.
class zebConceptGenerator : public QWizard
{
    Q_OBJECT
public:
    zebConceptGenerator();

    // The placeholders and their values, as the fields stand now.
    QMap<QString, QString> placeholders() const;

    void accept() override;

private:
    void refuse(const zebConceptRefusal &refusal);
    void showMessage(int id, const QString &text);
};
