#pragma once

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>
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

protected:
    void initializePage(int id) override;
    void cleanupPage(int id) override;

private:
    void refuse(const zebConceptRefusal &refusal);
    void showMessage(int id, const QString &text);

    // The fields as they stood at a refused Finish, and the pages the user
    // was sent back from, which get them again when entered with Next.
    QHash<QString, QVariant> m_typed;
    QSet<int> m_givenBack;
};
