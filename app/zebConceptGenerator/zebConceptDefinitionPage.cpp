/*
 * Builds the wizard page from its form and publishes the inputs as named wizard fields.
 */
#include "zebConceptDefinitionPage.h"
#include "ui_zebConceptDefinitionPage.h"

zebConceptDefinitionPage::zebConceptDefinitionPage(QWidget *parent)
    : QWizardPage(parent)
    , ui(new Ui_zebConceptDefinitionPage)
{
    ui->setupUi(this);
    // setupUi() must have run, since it creates the widgets registered here.
    registerField(QStringLiteral("def.runnable"), ui->m_runnable);
    registerField(QStringLiteral("def.qObject"), ui->m_qObject);
    registerField(QStringLiteral("def.custom"), ui->m_custom);
    registerField(QStringLiteral("def.customName"), ui->m_customName);
    registerField(QStringLiteral("def.pluginSystem"), ui->m_pluginSystem);
}

zebConceptDefinitionPage::~zebConceptDefinitionPage()
{
    // The form object is no QObject, so no parent deletes it.
    delete ui;
}
