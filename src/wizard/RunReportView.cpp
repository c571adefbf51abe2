#include "wizard/RunReportView.h"

#include "run/ConversionRun.h"
#include "wizard/WizardDialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QScrollBar>
#include <algorithm>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidgetItem *cell(const QString &text, bool number)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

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
    TblReport->verticalHeader()->setDefaultSectionSize(TblReport->fontMetrics().height() + 6);
    TblReport->horizontalHeader()->setStretchLastSection(true);
    TblReport->setAccessibleName(tr("Closing report"));

    LblFiles = new QLabel(this);
    LblFiles->setObjectName(QStringLiteral("LblFiles"));
    LblFiles->setTextFormat(Qt::PlainText);
    LblFiles->setWordWrap(true);
    LblFiles->setTextInteractionFlags(Qt::TextSelectableByMouse);

    CmdSaveReport = new QPushButton(tr("&Save Log and Report..."), this);
    CmdSaveReport->setObjectName(QStringLiteral("CmdSaveReport"));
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
    return !m_log.isEmpty() || TblReport->rowCount() > 0;
}

void RunReportView::showLogOnly(const QString &log, const QString &proposed)
{
    m_report = RunReport();
    m_withReport = false;
    m_log = log;
    m_proposed = proposed;
    TblReport->clear();
    TblReport->setRowCount(0);
    TblReport->hide();
    LblFiles->clear();
}

void RunReportView::showReport(const RunReport &report, const QString &log, const QString &proposed)
{
    m_report = report;
    m_withReport = true;
    m_log = log;
    m_proposed = proposed;
    TblReport->show();
    QStringList headers{tr("Table"), tr("Rows"), tr("Written"), tr("Refused"), tr("Not read"), tr("Status")};
    if (report.verifying)
        headers.append(tr("Verification"));
    TblReport->clear();
    TblReport->setColumnCount(int(headers.size()));
    TblReport->setHorizontalHeaderLabels(headers);
    const QList<TableReport> tables = report.failedFirst();
    // The tables, then their totals.
    TblReport->setRowCount(int(tables.size()) + (tables.isEmpty() ? 0 : 1));
    for (int i = 0; i < tables.size(); ++i) {
        const TableReport &table = tables.at(i);
        TblReport->setItem(i, 0, cell(table.name, false));
        TblReport->setItem(i, 1, cell(count(table.rowsInSource), true));
        TblReport->setItem(i, 2, cell(QString::number(table.rowsWritten), true));
        TblReport->setItem(i, 3, cell(QString::number(table.rowsRefused), true));
        TblReport->setItem(i, 4, cell(QString::number(table.rowsNotRead), true));
        QTableWidgetItem *status = cell(TableReport::statusWord(table.status), false);
        if (!table.failure.isEmpty())
            status->setToolTip(table.failure);
        TblReport->setItem(i, 5, status);
        if (report.verifying)
            TblReport->setItem(i, 6, cell(RunReport::verificationText(table.verification), false));
    }
    if (!tables.isEmpty())
        addTotals(tables);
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

void RunReportView::addTotals(const QList<TableReport> &tables)
{
    qint64 inSource = 0;
    qint64 written = 0;
    qint64 refused = 0;
    qint64 notRead = 0;
    bool sourceKnown = true;
    for (const TableReport &table : tables) {
        sourceKnown = sourceKnown && table.rowsInSource >= 0;
        inSource += std::max<qint64>(table.rowsInSource, 0);
        written += table.rowsWritten;
        refused += table.rowsRefused;
        notRead += table.rowsNotRead;
    }
    const int row = int(tables.size());
    QTableWidgetItem *name = cell(tr("Total (%n tables)", nullptr, int(tables.size())), false);
    QFont bold = name->font();
    bold.setBold(true);
    const QList<QTableWidgetItem *> items{name, cell(sourceKnown ? QString::number(inSource) : QStringLiteral("?"), true),
                                          cell(QString::number(written), true), cell(QString::number(refused), true),
                                          cell(QString::number(notRead), true)};
    for (int column = 0; column < items.size(); ++column) {
        items.at(column)->setFont(bold);
        TblReport->setItem(row, column, items.at(column));
    }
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
    const QByteArray text = (m_withReport ? m_log + lineEnd + lineEnd + m_report.text(lineEnd) : m_log + lineEnd).toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        m_dialogs.warning(tr("Could not save the log and the report to '%1': %2").arg(path, file.errorString()));
}
