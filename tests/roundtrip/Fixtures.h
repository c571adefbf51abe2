// The Access fixture files, what each needs to open, and the text forms in
// which a source value and a destination value are compared: exact decimal
// text, the bits of a double or single, every byte, dates to the millisecond,
// text as it is.
#pragma once

#include "engine/core/ConversionEvents.h"
#include "engine/core/EventPump.h"
#include "converter/MessagePresenter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>
#include <utility>
#include <vector>

class Field;

struct FixtureFile
{
    QString path;
    QString password;
    // libmdb cannot read it (an encrypted .accdb): opening must fail.
    bool unreadable = false;
};

namespace Fixtures {

QString folder();
// File names of the folder, sorted, then those of its encrypted/ folder
// (as "encrypted/NAME"); empty when the folder is absent.
std::vector<std::string> fileNames();
FixtureFile file(const std::string &fileName);
// A test name made of a file name.
std::string testName(const std::string &fileName);

// The user tables of the converter's open source, without their counts.
QStringList tableNames(const QStringList &entries);

// Null, and the compared text of a value given its source column's ADO type.
QString nullText();
QString sourceText(const Field &field);

} // namespace Fixtures

// A holder that shows nothing and collects what it is told.
class CollectingHolder : public ConversionEvents, public EventPump, public MessagePresenter
{
public:
    QStringList reported;
    QStringList messages;

    void Progress(qint32 &) override {}
    void ExecuteInfo(QString &StrSQL) override { reported << StrSQL; }
    void processPendingEvents() override {}
    void critical(const QString &text) override { messages << text; }
};
