// The wizard's main window as the program opens it: shown, and with the
// source file already chosen when the program was given one, as though the
// user had picked it with Browse.
#pragma once

#include "wizard/WizardServices.h"

#include <QString>
#include <memory>

class ConversionWizard;

std::unique_ptr<ConversionWizard> openWizard(const QString &sourceFile, const WizardServices &services = {});
