// A listener of the converter's events that takes the insert statement of a
// row as its UTF-8 bytes: the statements of a script-only run are built that
// way, without a QString, and raise this instead of ExecuteInfo. Whoever the
// listener passes a statement on to may still read its text, which is then
// built for it, the same text ExecuteInfo would have handed.
#pragma once

#include <QByteArrayView>
#include <QString>

class RowStatementSink
{
public:
    // Builds the text of the statement being reported.
    class Text
    {
    public:
        virtual QString text() const = 0;

    protected:
        ~Text() = default;
    };

    virtual ~RowStatementSink() = default;
    // One row's insert statement, ending in ");": its bytes are valid during
    // the call only.
    virtual void rowStatement(QByteArrayView utf8, const Text &text) = 0;
};
