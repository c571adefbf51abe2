// Keeps a password out of a driver's text that may quote the connection
// string the driver was given ("...;UID={sa};PWD={s3cret};..."). The value of
// each password key is masked where the connection string's own form puts it,
// found by its key and its quoting, never by searching the text for the
// password: a password that is also a piece of the server's own words
// ("password", "for", "o") would be given away by the very place it was
// masked, since a reader knows what the server's words are. Every masked
// value becomes the same "****", whatever its length, an empty one too.
//
// Texts that cannot hold the password are not passed through here at all:
// a driver that gets the password apart from any text (MySQL's client
// library) or quoted (libpq, as Qt's driver writes it) never echoes it.
#pragma once

#include <QString>

namespace SecretMask {

// The text with the value of every "PWD" and "Password" key (any case, the
// "=" with or without blanks around it) masked: a braced value up to its
// closing brace ("}}" inside it is a brace), a quoted one up to its closing
// quote (a backslash or a doubled quote inside it escapes), else a bare one
// up to ";" or the line's end. A value that begins with secret is masked at
// least that far, for a driver that would echo it without its quoting.
QString apply(QString text, const QString &secret);

} // namespace SecretMask
