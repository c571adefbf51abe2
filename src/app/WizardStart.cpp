#include "app/WizardStart.h"

#include "wizard/ConversionWizard.h"
#include "wizard/SourcePage.h"

#include <QLineEdit>

std::unique_ptr<ConversionWizard> openWizard(const QString &sourceFile, const WizardServices &services)
{
    auto window = std::make_unique<ConversionWizard>(services);
    if (!sourceFile.isEmpty())
        window->sourcePage()->TxtSourceDB->setText(sourceFile);
    window->show();
    return window;
}
