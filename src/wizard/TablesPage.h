// Page 2 of the wizard, the frame fra_progress(2): the user tables of the open
// source, each with a check box, and the options of the run. The list is
// rebuilt every time the wizard arrives here from the destination page.
#pragma once

#include "engine/core/DestinationKind.h"
#include "run/RunSettings.h"

#include <QFrame>
#include <QHash>

class Converter;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class TablesPage : public QFrame
{
    Q_OBJECT

public:
    explicit TablesPage(QWidget *parent = nullptr);

    void setConverter(Converter *converter) { m_converter = converter; }

    // Rebuilds LstTables from the source catalogue, every entry unchecked.
    void FillTableList();
    // Select All: checks every entry; never unchecks one.
    void selectAll();

    // The entries as the run reads them: the table name and its check, in list order.
    QList<RunTableEntry> entries() const;
    // The row count the catalogue gave for a listed table, for the progress
    // of the run; -1 when it gave none.
    qint64 rowCountOf(const QString &tableName) const;
    // The heading names the destination's kind.
    void nameDestination(DestinationKind kind);
    // The table name of a catalogue entry "name:count". The count follows the
    // last colon, so a name that holds colons of its own stays whole.
    static QString tableNameOf(const QString &catalogueEntry);

    QLabel *Label2;
    QListWidget *LstTables;
    QCheckBox *ChkNoData;
    QCheckBox *ChkDropTables;
    // "Verify after conversion": each loaded table read back and compared.
    QCheckBox *ChkVerify;
    // "Convert the design": AutoNumbers, required fields, defaults, rules
    // and relationships beyond the tables themselves.
    QCheckBox *ChkDesign;
    QCheckBox *ChkKeepCase;
    QPushButton *cmdSelect;

private:
    Converter *m_converter = nullptr;
    QHash<QString, qint64> m_rowCounts;
};
