#include "TdsLandedRows.h"

#include <QRegularExpression>

QList<qint64> TdsLandedRows::idsOf(const QString &insert)
{
    static const QRegularExpression rowStart(QStringLiteral(R"([(,]\('?(-?\d+)'?,)"));
    QList<qint64> ids;
    const QString values = QLatin1Char(',') + insert.mid(insert.indexOf(QLatin1String(" values")) + 7);
    for (auto match = rowStart.globalMatch(values); match.hasNext();)
        ids << match.next().captured(1).toLongLong();
    return ids;
}

TdsLandedRows TdsLandedRows::of(const QList<TdsTestServer::Statement> &statements)
{
    TdsLandedRows landed;
    QList<qint64> open;
    bool inTransaction = false;
    for (const TdsTestServer::Statement &statement : statements) {
        const bool ran = !statement.refusal && !statement.cancelled;
        if (statement.text == QLatin1String("BEGIN TRANSACTION;") && ran) {
            inTransaction = true;
        } else if (statement.text == QLatin1String("COMMIT TRANSACTION;") && ran) {
            landed.ids += open;
            open.clear();
            inTransaction = false;
        } else if (statement.text == QLatin1String("ROLLBACK TRANSACTION;")) {
            open.clear();
            inTransaction = false;
        } else if (statement.text.startsWith(QLatin1String("Insert into ")) && ran) {
            (inTransaction ? open : landed.ids) += idsOf(statement.text);
        }
    }
    landed.transactionLeftOpen = inTransaction;
    return landed;
}
