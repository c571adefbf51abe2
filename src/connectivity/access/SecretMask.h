// Keeps a secret (a password) out of a text about to be shown or logged.
// The providers keep secrets out of their messages in the first place; this
// is the guard behind them, for a driver text that echoes what it was given.
//
// Only an occurrence that stands on its own is masked: one not joined to a
// letter or digit on either side. A short password that happens to be part
// of the message's words ("o" in "for") is left alone, since masking every
// such letter would spell out the secret across the message. Every masked
// occurrence becomes the same "****", whatever the secret's length.
#pragma once

#include <QString>

namespace SecretMask {

QString apply(QString text, const QString &secret);

} // namespace SecretMask
