#include "app/WizardStart.h"

#include "wizard/Frm_Conversion.h"
#include "wizard/SourcePage.h"

#include <QLineEdit>

std::unique_ptr<Frm_Conversion> openWizard(const QString &sourceFile, const WizardServices &services)
{
    auto window = std::make_unique<Frm_Conversion>(services);
    if (!sourceFile.isEmpty())
        window->sourcePage()->TxtSourceDB->setText(sourceFile);
    window->show();
    return window;
}
