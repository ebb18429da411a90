/*
 * Lays out the page and registers its four inputs as wizard fields, which the generator and the
 * plug-in page then read by name.
 */
#include "zebNewConceptPage.h"
#include "ui_zebNewConceptPage.h"

zebNewConceptPage::zebNewConceptPage(QWidget *parent)
    : QWizardPage(parent)
    , ui(new Ui_zebNewConceptPage)
{
    ui->setupUi(this);
    registerField(QStringLiteral("new.layer"), ui->m_layer);
    registerField(QStringLiteral("new.namespace"), ui->m_namespace);
    registerField(QStringLiteral("new.prefix"), ui->m_prefix);
    registerField(QStringLiteral("new.name"), ui->m_name);
}

zebNewConceptPage::~zebNewConceptPage()
{
    delete ui;
}
