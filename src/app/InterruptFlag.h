// Ctrl-C during `tabvault convert`: the first SIGINT only raises a flag, which
// the converter's event pump turns into a confirmed Cancel; the handler then
// steps aside, so that a second Ctrl-C ends a program stuck in a server call.
#pragma once

namespace InterruptFlag {

void install();
bool raised();

} // namespace InterruptFlag
