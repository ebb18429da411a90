#include "zebPluginGeneratorPage.h"
#include "ui_zebPluginGeneratorPage.h"

zebPluginGeneratorPage::zebPluginGeneratorPage(QWidget *parent)
    : QWizardPage(parent)
    , ui(new Ui_zebPluginGeneratorPage)
{
    ui->setupUi(this);
    registerField(QStringLiteral("plugin.prefix"), ui->m_prefix);
    registerField(QStringLiteral("plugin.suffix"), ui->m_suffix);
    registerField(QStringLiteral("plugin.name"), ui->m_name);
    connect(ui->m_prefix, SIGNAL(textChanged(QString)), this, SLOT(refresh()));
    connect(ui->m_suffix, SIGNAL(textChanged(QString)), this, SLOT(refresh()));
}

zebPluginGeneratorPage::~zebPluginGeneratorPage()
{
    delete ui;
}

void zebPluginGeneratorPage::initializePage()
{
    ui->m_prefix->setText(field(QStringLiteral("new.prefix")).toString());
    // The suffix is empty unless the wizard gave back what was typed before it sent the user to an earlier page.
    refresh();
}

void zebPluginGeneratorPage::refresh()
{
    ui->m_name->setText(ui->m_prefix->text() + field(QStringLiteral("new.name")).toString() + ui->m_suffix->text());
}
