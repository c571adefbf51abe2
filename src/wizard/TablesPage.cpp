/*
 * Shows the source's tables with a check box each, next to the options of the run. FillTableList
 * gets the catalogue from the converter and splits each entry into a name, which goes into the
 * list, and a row count, which goes into a hash under that name. entries and rowCountOf answer
 * from these two without asking the converter again, so they are as fresh as the last fill.
 */
#include "wizard/TablesPage.h"

#include "converter/Converter.h"
#include "wizard/DestinationTexts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TablesPage::TablesPage(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fra_progress_2"));
    setFrameShape(QFrame::NoFrame);

    Label2 = new QLabel(DestinationTexts::tablesHeading(DestinationKind::SqlServer), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    LstTables = new QListWidget(this);
    LstTables->setObjectName(QStringLiteral("LstTables"));
    // The tables stay in the catalogue's order, which is also the order entries() gives them in.
    LstTables->setSortingEnabled(false);
    LstTables->setSelectionMode(QAbstractItemView::SingleSelection);
    Label2->setBuddy(LstTables);

    ChkNoData = new QCheckBox(tr("Copy Only Structure"), this);
    ChkNoData->setObjectName(QStringLiteral("ChkNoData"));
    ChkDropTables = new QCheckBox(tr("Drop Table(s)"), this);
    ChkDropTables->setObjectName(QStringLiteral("ChkDropTables"));
    ChkDropTables->setChecked(true);
    ChkVerify = new QCheckBox(tr("&Verify after conversion"), this);
    ChkVerify->setObjectName(QStringLiteral("ChkVerify"));
    ChkVerify->setChecked(true);
    ChkDesign = new QCheckBox(tr("Convert the design"), this);
    ChkDesign->setObjectName(QStringLiteral("ChkDesign"));
    ChkDesign->setToolTip(tr("AutoNumbers, required fields, defaults, validation rules and relationships"));
    ChkDesign->setChecked(true);
    ChkKeepCase = new QCheckBox(tr("Keep the names' case"), this);
    ChkKeepCase->setObjectName(QStringLiteral("ChkKeepCase"));
    ChkKeepCase->setToolTip(tr("Tables and columns named as in Access; unchecked, in lower case"));
    cmdSelect = new QPushButton(tr("Select &All"), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));

    // Two columns, so that the options fit a narrow window whole.
    auto *options = new QGridLayout;
    options->setContentsMargins(0, 0, 0, 0);
    options->setVerticalSpacing(2);
    options->addWidget(ChkNoData, 0, 0);
    options->addWidget(ChkDropTables, 0, 1);
    options->addWidget(ChkVerify, 1, 0);
    options->addWidget(ChkDesign, 1, 1);
    options->addWidget(ChkKeepCase, 2, 0);
    options->addWidget(cmdSelect, 2, 1, Qt::AlignRight);
    options->setColumnStretch(0, 1);
    options->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label2);
    layout->addWidget(LstTables, 1);
    layout->addLayout(options);

    connect(cmdSelect, &QPushButton::clicked, this, &TablesPage::selectAll);
}

// Without a converter the count is 0, and the list and the row counts are just emptied.
void TablesPage::FillTableList()
{
    QStringList catalogue;
    const qint32 n = m_converter ? m_converter->GetSourceTables(catalogue) : 0;
    LstTables->clear();
    // Emptied with the list, or a table of the same name in another source would keep the old
    // count.
    m_rowCounts.clear();
    // The catalogue is read from index 1; index 0 is skipped. Both bounds are needed: the count
    // returned may be past the end of the list, and with n = 3 and four strings the entries 1 to 3
    // are read.
    for (qint32 i = 1; i <= n && i < catalogue.size(); ++i) {
        const QString &entry = catalogue.at(i);
        if (entry.isEmpty())
            continue;
        const QString name = tableNameOf(entry);
        bool counted = false;
        // Skips the name and its colon: for "Orders:120" the name has 6 characters and the text
        // from 7 on is "120". An entry without a colon leaves an empty text, which is no number,
        // so no count is stored.
        const qint64 rows = entry.mid(name.size() + 1).toLongLong(&counted);
        if (counted)
            m_rowCounts.insert(name, rows);
        // Made with the list as its parent, the item is appended to it and owned by it.
        auto *item = new QListWidgetItem(name, LstTables);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Needed even for an unchecked entry: the view draws a check box only once the item has a
        // check state.
        item->setCheckState(Qt::Unchecked);
    }
}

void TablesPage::selectAll()
{
    for (int i = 0; i < LstTables->count(); ++i)
        LstTables->item(i)->setCheckState(Qt::Checked);
}

// Unchecked tables are in the result too, with false, so its positions match the lines of the
// list.
QList<RunTableEntry> TablesPage::entries() const
{
    QList<RunTableEntry> result;
    for (int i = 0; i < LstTables->count(); ++i) {
        const QListWidgetItem *item = LstTables->item(i);
        result.append({item->text(), item->checkState() == Qt::Checked});
    }
    return result;
}

qint64 TablesPage::rowCountOf(const QString &tableName) const
{
    // The -1 is given outright because the hash would answer 0 for a name it lacks, which reads as
    // an empty table.
    return m_rowCounts.value(tableName, -1);
}

void TablesPage::nameDestination(DestinationKind kind)
{
    Label2->setText(DestinationTexts::tablesHeading(kind));
}

QString TablesPage::tableNameOf(const QString &catalogueEntry)
{
    // "a:b:12" gives "a:b"; an entry without a colon is the name as it stands.
    const qsizetype colon = catalogueEntry.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? catalogueEntry : catalogueEntry.left(colon);
}
