/*
 * Fills a table with a run's counts per source table and a line of totals, and writes the log and
 * the report to a text file the user picks. showReport and showLogOnly each replace all that a
 * save works from: the report, the flag that says whether there is one, the log and the proposed
 * name. The count columns are chosen anew for each report, and one list of them drives the
 * headings, the cells and the totals, so the three stay aligned. The table's height is fitted
 * after its rows are filled, since it is summed from them.
 */
#include "wizard/RunReportView.h"

#include "run/ConversionRun.h"
#include "wizard/WizardDialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The flags leave out Qt::ItemIsEditable, so the cell can be selected but not changed. The item
// has no owner until setItem hands it to the table.
QTableWidgetItem *cell(const QString &text, bool number)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A negative count stands for an unknown one and shows as "?"; 0 is a real count and shows as "0".
QString count(qint64 value)
{
    return value < 0 ? QStringLiteral("?") : QString::number(value);
}

} // namespace

RunReportView::RunReportView(WizardDialogs &dialogs, QWidget *parent) : QFrame(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("RunReportView"));
    setFrameShape(QFrame::NoFrame);

    TblReport = new QTableWidget(this);
    TblReport->setObjectName(QStringLiteral("TblReport"));
    TblReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TblReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    TblReport->verticalHeader()->hide();
    // Lines as tall as their text, so that a run's tables and their totals
    // are in view together on the page.
    TblReport->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With the Fixed mode above, rows do not grow with their content: each gets this height, the
    // font's and 6 pixels more.
    TblReport->verticalHeader()->setDefaultSectionSize(TblReport->fontMetrics().height() + 6);
    TblReport->horizontalHeader()->setStretchLastSection(true);
    TblReport->setAccessibleName(tr("Closing report"));

    LblFiles = new QLabel(this);
    LblFiles->setObjectName(QStringLiteral("LblFiles"));
    // File names and error messages are shown letter for letter, even where they hold characters
    // that rich text would take for markup.
    LblFiles->setTextFormat(Qt::PlainText);
    LblFiles->setWordWrap(true);
    LblFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);

    CmdSaveReport = new QPushButton(tr("&Save Log and Report..."), this);
    CmdSaveReport->setObjectName(QStringLiteral("CmdSaveReport"));
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then open
    // the save dialog.
    CmdSaveReport->setAutoDefault(false);

    auto *row = new QHBoxLayout;
    row->addWidget(LblFiles, 1);
    row->addWidget(CmdSaveReport, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TblReport, 1);
    layout->addLayout(row);

    connect(CmdSaveReport, &QPushButton::clicked, this, &RunReportView::saveLogAndReport);
}

bool RunReportView::hasContent() const
{
    // The rows are counted, not m_withReport: a report without tables, with an empty log, counts
    // as nothing to show.
    return !m_log.isEmpty() || TblReport->rowCount() > 0;
}

void RunReportView::showLogOnly(const QString &log, const QString &proposed)
{
    m_report = RunReport();
    m_withReport = false;
    m_log = log;
    m_proposed = proposed;
    // clear() empties the cells and headings but keeps the rows, so the row count is set to 0 as
    // well; hasContent would otherwise still see the old report.
    TblReport->clear();
    TblReport->setRowCount(0);
    TblReport->hide();
    LblFiles->clear();
}

namespace {

// A column of counts: its heading and the count it shows of a table.
struct CountColumn
{
    QString heading;
    std::function<qint64(const TableReport &)> count;
};

// The counts the report shows. Where a server was lost or undid rows, the
// rows whose fate is unknown (on their way then), those read but not sent
// and those undone are shown too, so that a table's counts add up to its
// rows in the source.
QList<CountColumn> countColumns(const QList<TableReport> &tables)
{
    // Takes a pointer to a member, so that one test serves each optional column: true as soon as
    // one table has a count other than 0 there.
    const auto any = [&tables](qint64 TableReport::*field) {
        return std::any_of(tables.begin(), tables.end(), [field](const TableReport &t) { return t.*field != 0; });
    };
    // Written, Refused and Not read are shown for every report. If one table has 3 rows in flight
    // and nothing was unsent or undone, the columns are Written, Refused, Unknown, Not read.
    QList<CountColumn> columns{{RunReportView::tr("Written"), [](const TableReport &t) { return t.rowsWritten; }},
                               {RunReportView::tr("Refused"), [](const TableReport &t) { return t.rowsRefused; }}};
    if (any(&TableReport::rowsInFlight))
        columns.append({RunReportView::tr("Unknown"), [](const TableReport &t) { return t.rowsInFlight; }});
    if (any(&TableReport::rowsNotSent))
        columns.append({RunReportView::tr("Not sent"), [](const TableReport &t) { return t.rowsNotSent; }});
    if (any(&TableReport::rowsLost))
        columns.append({RunReportView::tr("Undone"), [](const TableReport &t) { return t.rowsLost; }});
    columns.append({RunReportView::tr("Not read"), [](const TableReport &t) { return t.rowsNotRead; }});
    return columns;
}

} // namespace

void RunReportView::showReport(const RunReport &report, const QString &log, const QString &proposed)
{
    // Kept as a copy, because the text is made from it only when the user saves.
    m_report = report;
    m_withReport = true;
    m_log = log;
    m_proposed = proposed;
    TblReport->show();
    const QList<TableReport> tables = report.failedFirst();
    const QList<CountColumn> counts = countColumns(tables);
    QStringList headers{tr("Table"), tr("Rows")};
    for (const CountColumn &column : counts)
        headers.append(column.heading);
    headers.append(tr("Status"));
    if (report.verifying)
        headers.append(tr("Verification"));
    // The column count differs from report to report and has to be set before the headings: labels
    // past the last column are dropped.
    TblReport->clear();
    TblReport->setColumnCount(int(headers.size()));
    TblReport->setHorizontalHeaderLabels(headers);
    // The tables, then their totals.
    TblReport->setRowCount(int(tables.size()) + (tables.isEmpty() ? 0 : 1));
    // The table's name and its source rows take columns 0 and 1. With four count columns the
    // status is in column 6 and the verification, if there was one, in column 7.
    const int statusColumn = 2 + int(counts.size());
    for (int i = 0; i < tables.size(); ++i) {
        const TableReport &table = tables.at(i);
        TblReport->setItem(i, 0, cell(table.name, false));
        TblReport->setItem(i, 1, cell(count(table.rowsInSource), true));
        for (int c = 0; c < counts.size(); ++c)
            TblReport->setItem(i, 2 + c, cell(QString::number(counts.at(c).count(table)), true));
        QTableWidgetItem *status = cell(TableReport::statusWord(table.status), false);
        if (!table.failure.isEmpty())
            status->setToolTip(table.failure);
        TblReport->setItem(i, statusColumn, status);
        if (report.verifying)
            TblReport->setItem(i, statusColumn + 1, cell(RunReport::verificationText(table.verification), false));
    }
    if (!tables.isEmpty()) {
        // The totals, in bold.
        const int row = int(tables.size());
        bool sourceKnown = true;
        qint64 inSource = 0;
        for (const TableReport &table : tables) {
            // One unknown count makes the whole total unknown. Source counts of 10, -1 and 5 add
            // up to 15, as the -1 is taken as 0, but the total shows "?".
            sourceKnown = sourceKnown && table.rowsInSource >= 0;
            inSource += std::max<qint64>(table.rowsInSource, 0);
        }
        // This list ends with the last count column, so the totals line has no items under Status
        // and Verification.
        QList<QTableWidgetItem *> items{cell(tr("Total (%n tables)", nullptr, int(tables.size())), false),
                                        cell(sourceKnown ? QString::number(inSource) : QStringLiteral("?"), true)};
        for (const CountColumn &column : counts) {
            qint64 sum = 0;
            for (const TableReport &table : tables)
                sum += column.count(table);
            items.append(cell(QString::number(sum), true));
        }
        QFont bold = items.first()->font();
        bold.setBold(true);
        for (int column = 0; column < items.size(); ++column) {
            items.at(column)->setFont(bold);
            TblReport->setItem(row, column, items.at(column));
        }
    }
    // Done before fitRows, because the columns' widths decide whether a horizontal scroll bar is
    // needed, and its height is part of the sum there.
    TblReport->resizeColumnsToContents();
    fitRows();

    QStringList files;
    if (!report.dumpFile.isEmpty())
        files.append(tr("Dump file: %1").arg(report.dumpFile));
    if (!report.rejectsFile.isEmpty())
        files.append(tr("Refused rows (%1) kept in: %2").arg(report.rowsKept).arg(report.rejectsFile));
    if (!report.rejectsError.isEmpty())
        files.append(report.rejectsError);
    LblFiles->setText(files.join(QLatin1Char('\n')));
}

void RunReportView::fitRows()
{
    // Every line of the report in view where the page has room for it; the
    // log below takes what is left, and scrolls.
    int height = TblReport->horizontalHeader()->height() + 2 * TblReport->frameWidth();
    for (int row = 0; row < TblReport->rowCount(); ++row)
        height += TblReport->rowHeight(row);
    if (TblReport->horizontalScrollBar()->isVisible())
        height += TblReport->horizontalScrollBar()->height();
    // The minimum stops at maximumReportHeight while the maximum is the full height: lines that
    // need 300 pixels give a range of 220 to 300, lines that need 120 fix the table at 120.
    TblReport->setMinimumHeight(std::min(height, maximumReportHeight));
    TblReport->setMaximumHeight(height);
}

void RunReportView::saveLogAndReport()
{
    QString path = m_dialogs.saveFileName(tr("Save Log and Report"), tr("Text files (*.txt);;All files (*)"), m_proposed);
    if (path.isEmpty())
        return;
    // A name without an ending gets the one of the files offered.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    const QString &lineEnd = ConversionRun::lineEnd;
    // The first line end closes the log's last line and the second leaves an empty line before the
    // report. Without a report the log just gets its closing line end.
    const QByteArray text = (m_withReport ? m_log + lineEnd + lineEnd + m_report.text(lineEnd) : m_log + lineEnd).toUtf8();
    // QSaveFile writes to a temporary file and puts it in place of the target at commit, so a
    // failed save leaves an earlier file of that name as it was.
    QSaveFile file(path);
    // The order matters: commit is reached only after the file opened and took every byte. The
    // comparison is with the size of the UTF-8 bytes, not the number of characters.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        m_dialogs.warning(tr("Could not save the log and the report to '%1': %2").arg(path, file.errorString()));
}
