// The providers the tabvault program ships: the Jet reader of Access files and
// the four destination kinds. Registered once, before any connection opens.
#pragma once

void registerStandardProviders();
