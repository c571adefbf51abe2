// Ctrl-C during `tabvault convert`: the first SIGINT only raises a flag, which
// the converter's event pump turns into a confirmed Cancel; the handler then
// steps aside, so that a second Ctrl-C ends a program stuck in a server call.
// SIGTERM and SIGHUP (a closed terminal) are taken the same way, as closing
// the wizard's window is, so the script is closed on a whole statement.
#pragma once

namespace InterruptFlag {

void install();
bool raised();

} // namespace InterruptFlag
